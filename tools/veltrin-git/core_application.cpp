/*
 * Makes a QCoreApplication only when none exists yet; the statics keep it and its arguments alive
 * until exit.
 */
#include "tools/veltrin-git/core_application.h"

#include <QCoreApplication>

namespace veltrin::tool {

void ensureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "veltrin-git";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

}  // namespace veltrin::tool
