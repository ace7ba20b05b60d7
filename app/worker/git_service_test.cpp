/*
 * Tests GitService end to end: gitWorkerMain runs behind an IsolateWorkerTransport with a
 * ScriptedHandler sharing probe_ with the fixture, and the tests check typed replies, progress
 * forwarding, worker failures passed through and mistyped replies.
 */
#include "app/worker/git_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/testing/event_loop.h"
#include "app/testing/scripted_handler.h"
#include "app/worker/git_worker_main.h"

namespace veltrin {
namespace {

using testing::await;
using testing::Probe;
using testing::ScriptedHandler;

class GitServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = std::make_unique<GitService>(
            std::make_unique<IsolateWorkerTransport>([this](UserInterfaceChannel toUserInterface) {
                gitWorkerMain(std::move(toUserInterface),
                              [this] { return std::make_unique<ScriptedHandler>(probe_); });
            }));
        // Start completes before any test sends a request.
        await(service_->start());
    }
    // Dispose stops the worker, so a request left pending never completes.
    void TearDown() override { service_->dispose(); }

    Probe probe_;
    std::unique_ptr<GitService> service_;
};

TEST_F(GitServiceTest, AskAnswersTheRequestsReplyType) {
    // Compile-time checks that ask answers ReplyOf of the request.
    static_assert(std::is_same_v<decltype(service_->ask(CountTracked{})), QCoro::Task<int>>);
    static_assert(std::is_same_v<decltype(service_->ask(IgnorePath{})),
                                 QCoro::Task<std::optional<std::string>>>);
    // The values expected are those the ScriptedHandler gives for these requests.
    EXPECT_EQ(await(service_->ask(CountTracked{"/r", "abc"})), 3);
    EXPECT_EQ(await(service_->ask(OpenRepository{"/r", "name"})).name, "name");
    await(service_->ask(Refresh{"/r"}));
    EXPECT_EQ(await(service_->ask(IgnorePath{"/r", "x"})), std::nullopt);
    EXPECT_EQ(await(service_->open("/r", "opened")).name, "opened");
}

TEST_F(GitServiceTest, AskPassesProgressOn) {
    std::vector<std::string> lines;
    std::vector<Progress> records;
    // History is watched rather than awaited so the refresh can run while it is still pending.
    auto history = testing::watch(service_->ask(
        LoadHistory{"/r"}, {.onProgress = [&lines](std::string text) { lines.push_back(text); },
                            .onRecord = [&records](const Progress& p) { records.push_back(p); }}));
    await(service_->refresh("/r"));
    // runUntil spins the event loop until the history task is done.
    ASSERT_TRUE(testing::runUntil([&] { return history->done; }));
    EXPECT_EQ(history->value->at(0).summary, "history of /r");
    // Each of the three progress steps reaches both callbacks: text to onProgress and the record
    // to onRecord.
    EXPECT_EQ(lines, (std::vector<std::string>{"/r: 1/3", "/r: 2/3", "/r: 3/3"}));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(GitServiceTest, AskPassesTheWorkersFailureOnUnchanged) {
    try {
        // An empty name makes the worker fail; the message arrives with its "Bad state: " prefix
        // intact.
        await(service_->open("/r", ""));
        FAIL() << "no failure";
    } catch (const GitWorkerException& error) {
        EXPECT_EQ(error.message(), "Bad state: a name is required");
    }
}

TEST_F(GitServiceTest, AReplyOfAnotherTypeIsAProgrammingError) {
    // The name "mistyped" is expected to draw a reply of another type, which replyAs turns into
    // std::logic_error.
    EXPECT_THROW(await(service_->open("/r", "mistyped")), std::logic_error);
}

}  // namespace
}  // namespace veltrin
