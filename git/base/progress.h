// Progress: one structured report of a long operation, for a progress bar
// beside the operation's text lines. ProgressSink receives them.
//
// `phase` names the step in the operation's own words ("Receiving objects",
// "Resolving deltas", "Checking out files"); `done` counts the step's units
// so far, `total` is their number when known, `bytes` the bytes moved so
// far (0 when the step moves none).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace veltrin {

struct Progress {
    std::string phase;
    std::uint64_t done = 0;
    std::optional<std::uint64_t> total;
    std::uint64_t bytes = 0;
    friend bool operator==(const Progress&, const Progress&) = default;
};

// Called on the operation's thread; must not throw.
using ProgressSink = std::function<void(const Progress&)>;

}  // namespace veltrin
