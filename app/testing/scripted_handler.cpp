#include "app/testing/scripted_handler.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin::testing {

namespace {

QCoro::Task<std::any> fetch(FetchRemote request, ProgressCallback onProgress,
                            std::shared_ptr<Completion<bool>> gate) {
    for (int line = 1; line <= 3; ++line) {
        onProgress(request.remote + ": " + std::to_string(line) + "/3");
    }
    co_await *gate;
    co_return std::any(std::string("fetched " + request.remote));
}

}  // namespace

ScriptedHandler::~ScriptedHandler() {
    probe_.handlerGone.release();
}

std::shared_ptr<Completion<bool>> ScriptedHandler::gate(const std::string& repository) {
    auto& gate = gates_[repository];
    if (!gate) {
        gate = std::make_shared<Completion<bool>>();
    }
    return gate;
}

HandlerResult ScriptedHandler::handle(const GitRequest& request,
                                      const ProgressCallback& onProgress) {
    if (auto* fetchRemote = std::get_if<FetchRemote>(&request)) {
        return fetch(*fetchRemote, onProgress, gate(fetchRemote->repository));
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
        return std::any(open->name);
    }
    if (std::holds_alternative<LoadStaging>(request)) {
        probe_.reached.release();
        probe_.proceed.acquire();
        return std::any();
    }
    if (std::holds_alternative<LoadRemotes>(request)) {
        ++probe_.remotesHandled;
        return std::any();
    }
    return std::any();
}

}  // namespace veltrin::testing
