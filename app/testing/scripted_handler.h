// ScriptedHandler: a request handler for tests that stands in for the real
// handlers, with fixed behaviour per request type. Test-only.
//
// - LoadHistory (the long operation): posts three progress lines
//   "<repository>: 1/3" .. "3/3", each followed by the record
//   {"Counting", n, 3, 100 * n}, then waits, like a transfer waiting for the
//   network, until a Refresh of the same repository opens its gate; ends with
//   OperationCancelled when its token was cancelled meanwhile, else answers
//   one commit whose summary is "history of <repository>".
// - Refresh: opens the gate of its repository; answers nothing.
// - CountTracked: answers the length of the path, at once.
// - OpenRepository: an empty name is refused with "a name is required"; the
//   name "damaged" fails with FormatError "object is damaged"; the name
//   "mistyped" is answered with a std::string (a reply of the wrong type);
//   otherwise answers a summary under that name.
// - LoadStaging: tells the test it has been reached, then blocks the worker
//   until the test lets it proceed; answers an empty staging area.
// - LoadSettings: counts itself in `Probe::settingsHandled`; answers no
//   values.
// - anything else: answers an empty value of the request's reply type.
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
    std::atomic<int> settingsHandled{0};
};

class ScriptedHandler : public RequestHandler {
public:
    // `probe` must outlive the handler.
    explicit ScriptedHandler(Probe& probe) : probe_(probe) {}
    ~ScriptedHandler() override;

    HandlerResult handle(const GitRequest& request, const RequestContext& context) override;

private:
    std::shared_ptr<Completion<bool>> gate(const std::string& repository);

    Probe& probe_;
    std::map<std::string, std::shared_ptr<Completion<bool>>> gates_;
};

}  // namespace veltrin::testing
