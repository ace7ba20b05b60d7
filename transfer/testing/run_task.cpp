/*
 * Creates one process-wide QCoreApplication on the first call, unless an application already
 * exists; later calls do nothing.
 */
#include "transfer/testing/run_task.h"

#include <QCoreApplication>

namespace veltrin::testing {

void ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "veltrin-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

}  // namespace veltrin::testing
