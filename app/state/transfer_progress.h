// TransferProgress: the one line a running fetch, pull, push or clone shows.
// The worker reports both text lines (its own steps and what the server
// says) and structured records (objects counted, bytes received); this
// keeps the latest of either as a line a person can read, such as
// "Receiving objects: 2.4 MB" or "Resolving deltas: 45% (450/1000)".
#pragma once

#include <optional>
#include <string>

#include "git/base/progress.h"

namespace veltrin {

// "Resolving deltas: 45% (450/1000)", "Receiving objects: 2.4 MB", or the
// phase with whatever of these it knows.
std::string progressText(const Progress& record);

// "512 B", "12.5 kB", "3.0 MB".
std::string byteCountText(std::uint64_t bytes);

class TransferProgress {
public:
    const std::optional<std::string>& line() const { return line_; }
    // A text line from the worker or the server, trimmed of blanks.
    void onText(const std::string& text);
    void onRecord(const Progress& record) { line_ = progressText(record); }
    void clear() { line_.reset(); }

private:
    std::optional<std::string> line_;
};

}  // namespace veltrin
