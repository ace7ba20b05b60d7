/*
 * Turns the worker's structured progress records and free text into the single readable line that
 * TransferProgress keeps. progressText joins the phase, a percentage or a bare count, and a byte
 * size into one line, in that order.
 */
#include "app/state/transfer_progress.h"

#include <cstdio>

namespace veltrin {

std::string byteCountText(std::uint64_t bytes) {
    char text[32];
    // Thresholds are powers of 1024 with one decimal, for example 1536 gives "1.5 kB" and 3145728
    // gives "3.0 MB".
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f kB", double(bytes) / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024 * 1024));
    return text;
}

std::string progressText(const Progress& record) {
    std::string text = record.phase;
    std::string counts;
    if (record.total && *record.total > 0) {
        // Capped at 100 when done exceeds total, and floored by integer division: 450 of 1000
        // gives 45. A total of 0 takes the next branch, so there is no division by zero.
        const auto percent = record.done >= *record.total ? 100 : record.done * 100 / *record.total;
        counts = std::to_string(percent) + "% (" + std::to_string(record.done) + "/" +
                 std::to_string(*record.total) + ")";
    } else if (record.done > 0) {
        counts = std::to_string(record.done);
    }
    if (record.bytes > 0)
        counts += (counts.empty() ? "" : ", ") + byteCountText(record.bytes);
    if (!counts.empty())
        text += (text.empty() ? "" : ": ") + counts;
    return text;
}

void TransferProgress::onText(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text that is all blanks leaves the previous line in place.
    if (first == std::string::npos)
        return;
    const auto last = text.find_last_not_of(" \t\r\n");
    line_ = text.substr(first, last - first + 1);
}

}  // namespace veltrin
