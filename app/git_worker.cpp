#include "app/git_worker.h"

#include <variant>

namespace veltrin {

namespace {

// The dispatch table: one overload per request type that has a handler.
// Every other request type falls through to the last overload and is
// answered with no value.
struct Dispatch {
    GitWorker& worker;
    const ProgressCallback& onProgress;

    template <class Request>
    HandlerResult operator()(const Request&) const {
        return std::any();
    }
};

}  // namespace

HandlerResult GitWorker::handle(const GitRequest& request, const ProgressCallback& onProgress) {
    return std::visit(Dispatch{*this, onProgress}, request);
}

}  // namespace veltrin
