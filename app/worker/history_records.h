// The reply records of the worker's history requests: CommitData,
// ChangeData, FileDiff with DiffHunkData and DiffLineData, CommitDetails
// (the reply of LoadCommit) and BlameData with BlameLineData. Plain values
// that own all their data and cross between the threads by copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/worktree/file_state.h"

namespace veltrin {

struct CommitData {
    std::string id;                    // 40 hex digits
    std::string summary;               // the message up to its first line feed
    std::string message;               // the whole message, decoded with replacement
    std::string author;                // the author's name as recorded
    std::chrono::sys_seconds time;     // the author's time stamp, UTC
    std::vector<std::string> parents;  // hex ids, in order
    friend bool operator==(const CommitData&, const CommitData&) = default;
};

// One changed path of a commit: its new path (old path for a deletion).
struct ChangeData {
    std::string path;
    FileState state = FileState::clean;
    friend bool operator==(const ChangeData&, const ChangeData&) = default;
};

struct DiffLineData {
    std::string kind;  // "+" inserted, "-" deleted, " " context
    std::string text;
    std::optional<std::int64_t> oldNumber;
    std::optional<std::int64_t> newNumber;
    friend bool operator==(const DiffLineData&, const DiffLineData&) = default;
};

struct DiffHunkData {
    std::string header;  // "@@ -a,b +c,d @@"
    std::vector<DiffLineData> lines;
    friend bool operator==(const DiffHunkData&, const DiffHunkData&) = default;
};

struct FileDiff {
    std::string path;
    std::vector<DiffHunkData> hunks;
    std::int64_t insertions = 0;
    std::int64_t deletions = 0;
    bool binary = false;
    std::string between;  // "HEAD and the working tree" or "its first parent"

    bool isEmpty() const { return hunks.empty() && !binary; }
    friend bool operator==(const FileDiff&, const FileDiff&) = default;
};

// The reply of LoadCommit.
struct CommitDetails {
    std::vector<ChangeData> changes;
    CommitData commit;
    // Too many files changed for the rename search by similarity (the rename
    // limit): renamed files with edits may be listed as deleted and added.
    bool renamePassSkipped = false;
    friend bool operator==(const CommitDetails&, const CommitDetails&) = default;
};

struct BlameLineData {
    std::int64_t number = 0;  // 1-based
    std::string text;
    std::string commit;             // 40 hex digits
    std::string author;             // through the mailmap
    std::chrono::sys_seconds time;  // the author's time stamp, UTC
    friend bool operator==(const BlameLineData&, const BlameLineData&) = default;
};

struct BlameData {
    std::string path;
    std::vector<BlameLineData> lines;  // empty when error is set
    std::optional<std::string> error;
    friend bool operator==(const BlameData&, const BlameData&) = default;
};

}  // namespace veltrin
