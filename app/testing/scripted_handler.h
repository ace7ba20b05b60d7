// ScriptedHandler: a request handler for tests that stands in for the real
// handlers, with fixed behaviour per request type. Test-only.
//
// - FetchRemote: posts three progress lines "<remote>: 1/3", "<remote>: 2/3",
//   "<remote>: 3/3", then waits, like a transfer waiting for the network,
//   until a Refresh of the same repository opens its gate; answers
//   std::string "fetched <remote>".
// - Refresh: opens the gate of its repository; answers nothing.
// - CountTracked: answers the length of the path, as int, at once.
// - OpenRepository: an empty name is refused with "a name is required"; the
//   name "damaged" fails with FormatError "object is damaged"; otherwise
//   answers the name as std::string.
// - LoadStaging: tells the test it has been reached, then blocks the worker
//   until the test lets it proceed; answers nothing.
// - LoadRemotes: counts itself in `Probe::remotesHandled`; answers nothing.
// - anything else: answers nothing.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <semaphore>
#include <string>

#include "app/worker/completion.h"
#include "app/worker/request_handler.h"

namespace veltrin::testing {

// What the test and the worker thread share.
struct Probe {
    std::binary_semaphore reached{0};      // LoadStaging has been reached
    std::binary_semaphore proceed{0};      // LoadStaging may return
    std::binary_semaphore handlerGone{0};  // the handler has been destroyed
    std::atomic<int> remotesHandled{0};
};

class ScriptedHandler : public RequestHandler {
public:
    // `probe` must outlive the handler.
    explicit ScriptedHandler(Probe& probe) : probe_(probe) {}
    ~ScriptedHandler() override;

    HandlerResult handle(const GitRequest& request, const ProgressCallback& onProgress) override;

private:
    std::shared_ptr<Completion<bool>> gate(const std::string& repository);

    Probe& probe_;
    std::map<std::string, std::shared_ptr<Completion<bool>>> gates_;
};

}  // namespace veltrin::testing
