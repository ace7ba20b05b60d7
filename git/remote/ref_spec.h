// RefSpec: a mapping from the remote's reference names to local ones, as
// in "+refs/heads/*:refs/remotes/origin/*".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

struct RefSpec {
    bool force = false;       // a leading "+"
    std::string source;       // the remote side
    std::string destination;  // the local side; "" without ":"

    // A leading "+" sets `force`; the rest splits at its first ":".
    static RefSpec parse(std::string_view text);
    // "+" when forced, source, ":", destination.
    std::string toString() const;
    // Both sides end in "*".
    bool isPattern() const;
    // The local name for the remote's `refName`: for a pattern, the
    // destination's prefix followed by what `refName` has after the
    // source's prefix; otherwise the destination when `refName` equals the
    // source. Nothing when it does not match.
    std::optional<std::string> map(std::string_view refName) const;

    friend bool operator==(const RefSpec&, const RefSpec&) = default;
};

}  // namespace veltrin
