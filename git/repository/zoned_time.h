// ZonedTime: a moment together with the time-zone offset it is seen in,
// the form in which commit and reflog identities record time.
#pragma once

#include <chrono>

namespace veltrin {

struct ZonedTime {
    std::chrono::sys_seconds instant;  // whole seconds since the Unix epoch
    std::chrono::minutes offset{0};    // east of UTC

    // The current time in the system's local time zone.
    static ZonedTime now();
    // `instant` in UTC (offset zero).
    static ZonedTime utc(std::chrono::sys_seconds instant) { return {instant, {}}; }
};

}  // namespace veltrin
