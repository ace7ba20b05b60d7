// ServerTest: a GoogleTest fixture with the real servers (GitServers) and
// the sample repositories in place; skips with the missing program's name
// when a server is not installed, and prints every server log when a test
// failed. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <iostream>

#include "transfer/testing/git_servers.h"
#include "transfer/testing/run_task.h"

namespace veltrin::testing {

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Before any coroutine starts: a task runs up to its first wait as
        // soon as it is called, and sockets need the application's loop.
        ensureQtApplication();
        if (const auto missing = GitServers::unavailable())
            GTEST_SKIP() << "server program not installed: " << *missing;
        makeSampleRepositories(servers.repositories());
    }
    void TearDown() override {
        if (HasFailure())
            std::cerr << servers.logs();
    }

    GitServers servers;
};

}  // namespace veltrin::testing
