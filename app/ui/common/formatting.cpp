/*
 * Turns a time into a short relative text by whole-unit integer division of the elapsed
 * microseconds, and a byte count into B, kB or MB using 1024-based thresholds.
 */
#include "app/ui/common/formatting.h"

#include <QDateTime>

namespace veltrin::ui {

QString _when(std::chrono::system_clock::time_point time,
              std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto difference = duration_cast<microseconds>(now - time).count();
    if (difference < 0)
        return "just now";
    // Divisions truncate, so 25 hours is 1 day and 59 minutes is 0 hours; each unit is used once a
    // whole one has passed, day 60 still counts, and day 61 shows the date.
    const auto days = difference / 86400000000LL;
    if (days > 60) {
        const auto local = QDateTime::fromMSecsSinceEpoch(
            duration_cast<milliseconds>(time.time_since_epoch()).count());
        return local.date().toString("yyyy-MM-dd");
    }
    if (days > 0)
        return QString::number(days) + "d ago";
    const auto hours = difference / 3600000000LL;
    if (hours > 0)
        return QString::number(hours) + "h ago";
    const auto minutes = difference / 60000000LL;
    if (minutes < 1)
        return "just now";
    return QString::number(minutes) + "m ago";
}

QString _size(std::int64_t bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + " B";
    if (bytes >= 1048576)
        return QString::number(double(bytes) / 1048576.0, 'f', 1) + " MB";
    return QString::number(double(bytes) / 1024.0, 'f', 1) + " kB";
}

}  // namespace veltrin::ui
