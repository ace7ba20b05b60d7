// The reply records of the worker's browsing requests: RepositorySummary
// (with UnavailableReason), EntryData, FileContent, StatusRow and
// StagingArea. Plain values that own all their data; they hold nothing of
// the Git library and cross between the threads by copy.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/worker/entry_kind.h"
#include "git/worktree/file_state.h"

namespace veltrin {

// Why a saved folder cannot be shown as a repository.
enum class UnavailableReason { missing, notARepository, unreadable };

// "the folder is not there", "the folder holds no repository yet", "the
// repository could not be read".
std::string_view description(UnavailableReason reason);
// Whether the folder can be initialised as a new repository
// (notARepository only).
bool canInitialise(UnavailableReason reason);

struct RepositorySummary {
    std::string path;  // the repository path as saved
    std::string name;  // shown in the tree
    bool available = false;
    std::optional<UnavailableReason> reason;  // set when not available
    std::optional<std::string> detail;        // for unreadable: the failure's text
    std::optional<std::string> branch;        // short name; none when detached or unnamed
    bool detached = false;
    std::optional<std::string> headId;       // 40 hex digits; none before the first commit
    std::optional<std::string> headSummary;  // first line of the HEAD commit's message
    std::optional<std::chrono::sys_seconds> headTime;  // committer time, UTC
    std::optional<std::string> headAuthor;
    int changed = 0;                    // status entries that are not untracked
    int untracked = 0;                  // untracked status entries
    std::vector<std::string> branches;  // short names, in reference-store order
    std::vector<std::string> tags;

    // A summary for a folder that cannot be shown: path and name kept, every
    // other field empty.
    RepositorySummary unavailable(UnavailableReason why,
                                  std::optional<std::string> failure = std::nullopt) const;

    friend bool operator==(const RepositorySummary&, const RepositorySummary&) = default;
};

// One entry of a directory listing.
struct EntryData {
    std::string name;  // last path component
    std::string path;  // relative to the top of the working tree, "/" separated
    EntryKind kind = EntryKind::file;
    FileState state = FileState::clean;
    friend bool operator==(const EntryData&, const EntryData&) = default;
};

// What the file view shows for one file.
struct FileContent {
    std::string path;
    std::int64_t size = 0;  // bytes of content; 0 when there is none
    bool binary = false;
    // For a file read from disk: its modification time when read.
    std::optional<std::chrono::system_clock::time_point> modified;
    std::optional<std::string> text;     // decoded UTF-8; none when not shown
    std::optional<std::string> message;  // why no text is shown
    friend bool operator==(const FileContent&, const FileContent&) = default;
};

// One path of the staging area.
struct StatusRow {
    std::string path;
    std::optional<FileState> staged;    // HEAD -> index
    std::optional<FileState> unstaged;  // index -> working tree
    bool untracked = false;
    bool conflicted = false;
    friend bool operator==(const StatusRow&, const StatusRow&) = default;
};

struct StagingArea {
    std::vector<StatusRow> rows;          // in status order
    std::optional<std::string> identity;  // "<name> <<email>>" of the committer

    // Rows with a staged change.
    std::vector<StatusRow> staged() const;
    // Rows with a working-tree change, untracked or conflicted.
    std::vector<StatusRow> notStaged() const;
    bool hasConflicts() const;
    bool isEmpty() const { return rows.empty(); }

    friend bool operator==(const StagingArea&, const StagingArea&) = default;
};

}  // namespace veltrin
