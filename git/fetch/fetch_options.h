// FetchOptions: how a caller follows and stops a fetch: progress as text
// lines and as structured records, and a cancellation token checked
// between chunks, objects and steps.
#pragma once

#include <functional>
#include <string>

#include "git/base/cancellation.h"
#include "git/base/progress.h"

namespace veltrin {

struct FetchOptions {
    // One short text per step ("contacting <url>", "indexing", the
    // server's progress lines, ...). May be empty.
    std::function<void(const std::string&)> progress;
    // Counts of the running step: "Receiving objects" (bytes), "Resolving
    // deltas", "Copying objects". May be empty.
    ProgressSink record;
    CancellationToken cancellation;

    void say(const std::string& text) const {
        if (progress)
            progress(text);
    }
    void report(const Progress& step) const {
        if (record)
            record(step);
    }
};

}  // namespace veltrin
