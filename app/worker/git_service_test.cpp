#include "app/worker/git_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/worker/git_worker_main.h"
#include "app/testing/event_loop.h"
#include "app/testing/scripted_handler.h"

namespace veltrin {
namespace {

using testing::await;
using testing::Probe;
using testing::ScriptedHandler;

// Opens up _ask, which only the operations use.
class TestService : public GitService {
public:
    using GitService::_ask;
    using GitService::GitService;
};

class GitServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = std::make_unique<TestService>(
            std::make_unique<IsolateWorkerTransport>([this](UserInterfaceChannel toUserInterface) {
                gitWorkerMain(std::move(toUserInterface),
                              [this] { return std::make_unique<ScriptedHandler>(probe_); });
            }));
        await(service_->start());
    }
    void TearDown() override { service_->dispose(); }

    Probe probe_;
    std::unique_ptr<TestService> service_;
};

TEST_F(GitServiceTest, AskAnswersTheReplyTyped) {
    EXPECT_EQ(await(service_->_ask<int>(CountTracked{"/r", "abc"})), 3);
    EXPECT_EQ(await(service_->_ask<std::string>(OpenRepository{"/r", "name"})), "name");
    await(service_->_ask<void>(Refresh{"/r"}));
    EXPECT_EQ(await(service_->_ask<std::optional<std::string>>(LoadRemotes{"/r"})), std::nullopt);
    EXPECT_EQ(await(service_->_ask<std::optional<std::string>>(OpenRepository{"/r", "n"})), "n");
}

TEST_F(GitServiceTest, AskGivesTheValueToBeforePersistFirst) {
    std::vector<std::string> seen;
    const std::string name = await(service_->_ask<std::string>(
        OpenRepository{"/r", "kept"},
        {.beforePersist = [&seen](const std::string& value) { seen.push_back(value); }}));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(seen, (std::vector<std::string>{"kept"}));
}

TEST_F(GitServiceTest, AskPassesProgressLinesOn) {
    std::vector<std::string> lines;
    auto fetch = testing::watch(service_->_ask<std::string>(
        FetchRemote{"/r", "up", {}, {}, false},
        {.onProgress = [&lines](std::string text) { lines.push_back(text); }}));
    await(service_->_ask<void>(Refresh{"/r"}));
    ASSERT_TRUE(testing::runUntil([&] { return fetch->done; }));
    EXPECT_EQ(*fetch->value, "fetched up");
    EXPECT_EQ(lines, (std::vector<std::string>{"up: 1/3", "up: 2/3", "up: 3/3"}));
}

TEST_F(GitServiceTest, AskPassesTheWorkersFailureOnUnchanged) {
    try {
        await(service_->_ask<std::string>(OpenRepository{"/r", ""}));
        FAIL() << "no failure";
    } catch (const GitWorkerException& error) {
        EXPECT_EQ(error.message(), "Bad state: a name is required");
    }
}

TEST_F(GitServiceTest, AReplyOfAnotherTypeIsAProgrammingError) {
    EXPECT_THROW(await(service_->_ask<int>(OpenRepository{"/r", "name"})), std::logic_error);
    EXPECT_THROW(await(service_->_ask<void>(CountTracked{"/r", "abc"})), std::logic_error);
}

// The application's own worker answers requests that have no handler yet with
// no value.
TEST(GitServiceWithGitWorkerTest, RequestsWithoutHandlerAreAnsweredWithNoValue) {
    TestService service(newWorkerTransport());
    await(service.start());
    await(service._ask<void>(Refresh{"/r"}));
    await(service._ask<void>(LoadRemotes{"/r"}));
    service.dispose();
}

}  // namespace
}  // namespace veltrin
