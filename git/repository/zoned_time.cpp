/*
 * Reads the current time floored to whole seconds and the local zone offset in minutes, leaving
 * the offset zero when the local conversion fails.
 */
#include "git/repository/zoned_time.h"

#include <ctime>

namespace veltrin {

ZonedTime ZonedTime::now() {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::chrono::minutes offset{0};
#ifdef _WIN32
    std::tm local{};
    if (localtime_s(&local, &t) == 0) {
        offset = std::chrono::duration_cast<std::chrono::minutes>(
            std::chrono::seconds(_mkgmtime(&local) - t));
    }
#else
    std::tm local{};
    if (localtime_r(&t, &local)) {
        offset =
            std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
    }
#endif
    return {std::chrono::sys_seconds(seconds.time_since_epoch()), offset};
}

}  // namespace veltrin
