// Runs a coroutine to its end from a test (runBlocking), creating the
// process's QCoreApplication on first use. Test-only.
#pragma once

#include "transfer/run_blocking.h"

namespace veltrin::testing {

// Makes sure a QCoreApplication exists. Call it before calling a coroutine
// that opens a channel: the coroutine starts at once, and a socket made
// before the application exists never hears from its connection.
void ensureQtApplication();

template <class T>
T runTask(QCoro::Task<T>&& task) {
    ensureQtApplication();
    return runBlocking(std::move(task));
}

}  // namespace veltrin::testing
