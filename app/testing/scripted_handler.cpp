/*
 * Answers each GitRequest alternative with a fixed scripted reply. A map of per-repository
 * Completion gates lets a LoadHistory wait until a Refresh of the same repository completes its
 * gate. The shared Probe's semaphores pause LoadStaging on the worker and report the handler's
 * destruction.
 */
#include "app/testing/scripted_handler.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin::testing {

namespace {

QCoro::Task<std::any> loadHistory(LoadHistory request, RequestContext context,
                                  std::shared_ptr<Completion<bool>> gate) {
    // All three progress lines and records are posted before the coroutine suspends, so a test
    // sees them while the gate is still shut; step 2 posts "<repository>: 2/3" and the record
    // {"Counting", 2, 3, 200}.
    for (std::uint64_t step = 1; step <= 3; ++step) {
        context.onProgress(request.repository + ": " + std::to_string(step) + "/3");
        context.onRecord(Progress{"Counting", step, 3, 100 * step});
    }
    co_await *gate;
    // The cancellation check comes after the gate opens, so a cancel made during the wait only
    // takes effect once a Refresh releases it.
    context.cancellation.throwIfCancelled();
    CommitData commit;
    commit.summary = "history of " + request.repository;
    co_return std::any(std::vector<CommitData>{commit});
}

}  // namespace

// Lets a test blocked on handlerGone learn that the handler has been destroyed.
ScriptedHandler::~ScriptedHandler() {
    probe_.handlerGone.release();
}

std::shared_ptr<Completion<bool>> ScriptedHandler::gate(const std::string& repository) {
    // operator[] makes an empty entry on first use, so a LoadHistory and a Refresh of one
    // repository share one Completion whichever arrives first.
    auto& gate = gates_[repository];
    if (!gate) {
        gate = std::make_shared<Completion<bool>>();
    }
    return gate;
}

HandlerResult ScriptedHandler::handle(const GitRequest& request, const RequestContext& context) {
    if (auto* history = std::get_if<LoadHistory>(&request)) {
        return loadHistory(*history, context, gate(history->repository));
    }
    if (auto* refresh = std::get_if<Refresh>(&request)) {
        gate(refresh->repository)->complete(true);
        return std::any();
    }
    if (auto* count = std::get_if<CountTracked>(&request)) {
        return std::any(static_cast<int>(count->path.size()));
    }
    if (auto* open = std::get_if<OpenRepository>(&request)) {
        if (open->name.empty()) {
            throw StateError("a name is required");
        }
        if (open->name == "damaged") {
            throw FormatError("object is damaged");
        }
        if (open->name == "mistyped") {
            return std::any(open->name);
        }
        RepositorySummary summary;
        summary.path = open->path;
        summary.name = open->name;
        return std::any(summary);
    }
    if (std::holds_alternative<LoadStaging>(request)) {
        // reached is released before proceed is acquired, so the test knows the worker is inside
        // this call; the worker then blocks here until the test releases proceed.
        probe_.reached.release();
        probe_.proceed.acquire();
        return std::any(StagingArea{});
    }
    if (std::holds_alternative<LoadSettings>(request)) {
        ++probe_.settingsHandled;
        return std::any(std::vector<SettingValue>{});
    }
    // ReplyOf gives each remaining request's reply type; void replies become an empty std::any,
    // others a default-constructed reply.
    return std::visit(
        [](const auto& other) -> std::any {
            using Reply = ReplyOf<std::decay_t<decltype(other)>>;
            if constexpr (std::is_void_v<Reply>) {
                return std::any();
            } else {
                return std::any(Reply{});
            }
        },
        request);
}

}  // namespace veltrin::testing
