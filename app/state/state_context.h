// StateContext: what the slices of VeltrinState share: the service they ask,
// the one current error the views show, and the notification the views
// redraw on. Lives on the user-interface thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/worker/git_service.h"

namespace veltrin {

struct StateContext {
    GitService& service;
    std::function<void()> notify;
    std::optional<std::string> error;

    // Shows the failure's text as the current error.
    void show(const WorkerError& failure) { error = failure.message; }
};

}  // namespace veltrin
