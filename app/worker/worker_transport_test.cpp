#include "app/worker/worker_transport.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <chrono>
#include <string>
#include <vector>

#include "app/testing/event_loop.h"
#include "app/testing/scripted_handler.h"
#include "app/worker/git_worker_main.h"

namespace veltrin {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::Probe;
using testing::runFor;
using testing::runUntil;
using testing::ScriptedHandler;
using testing::watch;

// A transport whose worker runs gitWorkerMain with a ScriptedHandler.
std::unique_ptr<IsolateWorkerTransport> scriptedTransport(Probe& probe) {
    return std::make_unique<IsolateWorkerTransport>([&probe](UserInterfaceChannel toUserInterface) {
        gitWorkerMain(std::move(toUserInterface),
                      [&probe] { return std::make_unique<ScriptedHandler>(probe); });
    });
}

// A bare worker that speaks the message protocol directly. It holds the
// envelopes until it has `batch` of them, then answers them in reverse
// order, each with its own id as the value; before that it posts a reply and
// a progress line for an id nobody waits for, and after each reply a second
// reply with the same id and the value -1.
void reversingWorker(UserInterfaceChannel toUserInterface, std::size_t batch) {
    QEventLoop loop;
    std::vector<std::int64_t> held;
    Channel<WorkerEnvelope> inbox([&](WorkerEnvelope envelope) {
        held.push_back(envelope.id);
        if (held.size() < batch) {
            return;
        }
        toUserInterface.post(WorkerProgress{999, "nobody listens"});
        toUserInterface.post(WorkerReply{999, std::any(std::int64_t{-2}), std::nullopt});
        for (auto id = held.rbegin(); id != held.rend(); ++id) {
            toUserInterface.post(WorkerReply{*id, std::any(*id), std::nullopt});
            toUserInterface.post(WorkerReply{*id, std::any(std::int64_t{-1}), std::nullopt});
        }
        held.clear();
    });
    toUserInterface.post(inbox.sender());
    loop.exec();
}

using Answered = std::vector<std::pair<std::string, std::int64_t>>;

// Notes who got which value, in the order the replies came.
QCoro::Task<> recordReply(std::string caller, QCoro::Task<std::any> reply, Answered* answered) {
    const std::any value = co_await reply;
    answered->emplace_back(caller, std::any_cast<std::int64_t>(value));
}

TEST(WorkerTransportTest, IdsCountUpFromZeroAndRepliesFindTheirCallerOutOfOrder) {
    IsolateWorkerTransport transport([](UserInterfaceChannel toUserInterface) {
        reversingWorker(std::move(toUserInterface), 3);
    });
    await(transport.start());

    Answered answered;
    recordReply("a", transport.send(Refresh{"/a"}), &answered);
    recordReply("b", transport.send(Refresh{"/b"}), &answered);
    recordReply("c", transport.send(Refresh{"/c"}), &answered);
    ASSERT_TRUE(runUntil([&] { return answered.size() == 3; }));
    EXPECT_EQ(answered, (Answered{{"c", 2}, {"b", 1}, {"a", 0}}));

    // Ids already answered are not given out again; a second reply to an
    // answered id and a reply to an unknown id reach nobody.
    answered.clear();
    recordReply("d", transport.send(Refresh{"/d"}), &answered);
    recordReply("e", transport.send(Refresh{"/e"}), &answered);
    recordReply("f", transport.send(Refresh{"/f"}), &answered);
    ASSERT_TRUE(runUntil([&] { return answered.size() == 3; }));
    runFor(50ms);
    EXPECT_EQ(answered, (Answered{{"f", 5}, {"e", 4}, {"d", 3}}));
}

class ScriptedTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        transport_ = scriptedTransport(probe_);
        await(transport_->start());
    }

    Probe probe_;
    std::unique_ptr<IsolateWorkerTransport> transport_;
};

TEST_F(ScriptedTransportTest, FailuresReachTheCallerAsTheirTextAndKind) {
    struct Case {
        std::string name;
        std::string text;
    };
    for (const Case& c :
         {Case{"", "Bad state: a name is required"}, Case{"damaged", "object is damaged"}}) {
        SCOPED_TRACE(c.name);
        try {
            await(transport_->send(OpenRepository{"/r", c.name}));
            ADD_FAILURE() << "no failure";
        } catch (const GitWorkerException& error) {
            EXPECT_EQ(error.message(), c.text);
            EXPECT_STREQ(error.what(), c.text.c_str());
            EXPECT_EQ(error.kind(), WorkerErrorKind::failed);
        }
    }
    // The worker goes on with the next message.
    EXPECT_EQ(
        std::any_cast<RepositorySummary>(await(transport_->send(OpenRepository{"/r", "r"}))).name,
        "r");
}

// The summary of the scripted history's one commit.
std::string historySummary(const std::any& value) {
    return std::any_cast<std::vector<CommitData>>(value).at(0).summary;
}

TEST_F(ScriptedTransportTest, ProgressArrivesInOrderBeforeTheReplyWhileOthersAreAnswered) {
    std::vector<std::string> log;
    std::vector<Progress> records;
    auto history = watch(transport_->send(
        LoadHistory{"/r"}, {.onProgress = [&log](std::string text) { log.push_back(text); },
                            .onRecord = [&records](const Progress& p) { records.push_back(p); }}));

    // The long request waits; a later request is answered meanwhile.
    EXPECT_EQ(std::any_cast<int>(await(transport_->send(CountTracked{"/r", "src/a.c"}))), 7);
    EXPECT_FALSE(history->done);
    EXPECT_EQ(log, (std::vector<std::string>{"/r: 1/3", "/r: 2/3", "/r: 3/3"}));
    EXPECT_EQ(records,
              (std::vector<Progress>{
                  {"Counting", 1, 3, 100}, {"Counting", 2, 3, 200}, {"Counting", 3, 3, 300}}));

    EXPECT_FALSE(await(transport_->send(Refresh{"/r"})).has_value());
    ASSERT_TRUE(runUntil([&] { return history->done; }));
    EXPECT_EQ(historySummary(*history->value), "history of /r");
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ScriptedTransportTest, ProgressOfARequestWithoutCallbackIsDropped) {
    std::vector<std::string> log;
    auto quiet = watch(transport_->send(LoadHistory{"/q"}));
    auto loud = watch(transport_->send(
        LoadHistory{"/l"}, {.onProgress = [&log](std::string text) { log.push_back(text); }}));
    await(transport_->send(Refresh{"/q"}));
    await(transport_->send(Refresh{"/l"}));
    ASSERT_TRUE(runUntil([&] { return quiet->done && loud->done; }));
    EXPECT_EQ(historySummary(*quiet->value), "history of /q");
    EXPECT_EQ(log, (std::vector<std::string>{"/l: 1/3", "/l: 2/3", "/l: 3/3"}));
}

// Cancelling reaches the caller as the kind `cancelled`: a request cancelled
// before the worker takes it is not run, a running one ends at its next check.
TEST_F(ScriptedTransportTest, ACancelledRequestFailsAsCancelled) {
    const auto expectCancelled = [](const std::shared_ptr<testing::Outcome<std::any>>& outcome) {
        ASSERT_TRUE(runUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->failure);
        try {
            std::rethrow_exception(outcome->failure);
        } catch (const GitWorkerException& error) {
            EXPECT_EQ(error.kind(), WorkerErrorKind::cancelled);
            EXPECT_EQ(error.message(), "the operation was cancelled");
        }
    };

    // Blocks the worker, so the next request is cancelled while it waits.
    auto blocking = watch(transport_->send(LoadStaging{"/r"}));
    ASSERT_TRUE(probe_.reached.try_acquire_for(10s));
    CancellationToken early;
    auto settings = watch(transport_->send(LoadSettings{"/r", {}}, {.cancellation = early}));
    early.cancel();
    probe_.proceed.release();
    expectCancelled(settings);
    EXPECT_EQ(probe_.settingsHandled, 0);
    EXPECT_TRUE(blocking->done);

    CancellationToken running;
    auto history = watch(transport_->send(LoadHistory{"/r"}, {.cancellation = running}));
    EXPECT_EQ(std::any_cast<int>(await(transport_->send(CountTracked{"/r", "a"}))), 1);
    running.cancel();
    await(transport_->send(Refresh{"/r"}));
    expectCancelled(history);
}

TEST_F(ScriptedTransportTest, AfterDisposeNothingCompletesAndTheWorkerStops) {
    int progressLines = 0;
    auto history = watch(
        transport_->send(LoadHistory{"/r"}, {.onProgress = [&](std::string) { ++progressLines; }}));
    auto refresh = watch(transport_->send(Refresh{"/r"}));  // lets the history answer
    auto count = watch(transport_->send(CountTracked{"/r", "x"}));
    auto blocking = watch(transport_->send(LoadStaging{"/r"}));
    auto late = watch(transport_->send(LoadSettings{"/r", {}}));

    // Once the worker is inside LoadStaging, the replies to the history, the
    // refresh and the count and the history's progress lines are all posted,
    // and none has been delivered: this thread has not run its loop.
    ASSERT_TRUE(probe_.reached.try_acquire_for(10s));
    transport_->dispose();
    probe_.proceed.release();

    // The worker's loop ends without taking LoadSettings.
    ASSERT_TRUE(probe_.handlerGone.try_acquire_for(10s));
    runFor(100ms);
    EXPECT_FALSE(history->done);
    EXPECT_FALSE(refresh->done);
    EXPECT_FALSE(count->done);
    EXPECT_FALSE(blocking->done);
    EXPECT_FALSE(late->done);
    EXPECT_EQ(progressLines, 0);
    EXPECT_EQ(probe_.settingsHandled, 0);
}

TEST(WorkerTransportTest, SendingBeforeStartIsAProgrammingError) {
    Probe probe;
    auto transport = scriptedTransport(probe);
    EXPECT_THROW(await(transport->send(Refresh{"/r"})), std::logic_error);
}

}  // namespace
}  // namespace veltrin
