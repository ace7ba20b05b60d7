// The request records the user interface sends to the worker: one plain value
// type per kind of request, each naming the type of its reply (`Reply`,
// read through ReplyOf), and `GitRequest`, the closed set of them that
// travels inside a `WorkerEnvelope`. A request joins GitRequest together
// with its handler: GitWorker must answer every alternative.
//
// "repository" is always the path of the repository folder as the user saved
// it; the worker keeps the repository open under that key. Paths inside a
// repository are relative to the top of the working tree, "/" between
// components, "" for the root. Records own all their data, so a copy shares
// nothing with the original.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/worker/browsing_records.h"
#include "app/worker/change_records.h"
#include "app/worker/entry_kind.h"
#include "app/worker/history_records.h"
#include "app/worker/pull_records.h"
#include "app/worker/push_outcome.h"
#include "app/worker/remote_records.h"
#include "app/worker/revision.h"
#include "app/worker/submodule_records.h"

namespace veltrin {

// The reply type of `Request`; void for a request answered with nothing.
template <class Request>
using ReplyOf = typename Request::Reply;

struct OpenRepository {
    using Reply = RepositorySummary;
    std::string path;
    std::string name;
    friend bool operator==(const OpenRepository&, const OpenRepository&) = default;
};

// Closes the cached repository; answered with nothing.
struct Refresh {
    using Reply = void;
    std::string repository;
    friend bool operator==(const Refresh&, const Refresh&) = default;
};

struct LoadDirectory {
    using Reply = std::vector<EntryData>;
    std::string repository;
    Revision revision;
    std::string directory;
    friend bool operator==(const LoadDirectory&, const LoadDirectory&) = default;
};

struct LoadFile {
    using Reply = FileContent;
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadFile&, const LoadFile&) = default;
};

struct LoadStaging {
    using Reply = StagingArea;
    std::string repository;
    friend bool operator==(const LoadStaging&, const LoadStaging&) = default;
};

struct CountTracked {
    using Reply = int;
    std::string repository;
    std::string path;
    friend bool operator==(const CountTracked&, const CountTracked&) = default;
};

// The expected size and modification time are those of the file when it
// was read, when known. Answered with the written file's entry.
struct WriteFile {
    using Reply = EntryData;
    std::string repository;
    std::string path;
    std::string text;
    std::optional<std::int64_t> expectedSize;
    std::optional<std::chrono::system_clock::time_point> expectedModified;
    friend bool operator==(const WriteFile&, const WriteFile&) = default;
};

// kind is `file` or `directory`.
struct CreateEntry {
    using Reply = EntryData;
    std::string repository;
    std::string path;
    EntryKind kind = EntryKind::file;
    friend bool operator==(const CreateEntry&, const CreateEntry&) = default;
};

struct InitialiseRepository {
    using Reply = RepositorySummary;
    std::string path;
    std::string name;
    friend bool operator==(const InitialiseRepository&, const InitialiseRepository&) = default;
};

// true stages, false unstages.
struct SetStaged {
    using Reply = StagingArea;
    std::string repository;
    std::string path;
    bool staged = false;
    friend bool operator==(const SetStaged&, const SetStaged&) = default;
};

struct CommitStaged {
    using Reply = CommitData;
    std::string repository;
    std::string message;
    friend bool operator==(const CommitStaged&, const CommitStaged&) = default;
};

// directory: the path is a directory; untrack: remove it from the index
// first. Answered with the rule added, or none when it was there already.
struct IgnorePath {
    using Reply = std::optional<std::string>;
    std::string repository;
    std::string path;
    bool directory = false;
    bool untrack = false;
    friend bool operator==(const IgnorePath&, const IgnorePath&) = default;
};

struct LoadSettings {
    using Reply = std::vector<SettingValue>;
    std::string repository;
    std::vector<std::string> keys;
    friend bool operator==(const LoadSettings&, const LoadSettings&) = default;
};

// value none or "" removes the key. scope: 0 system, 1 global, 2 the
// repository's own file.
struct WriteSetting {
    using Reply = std::vector<SettingValue>;
    std::string repository;
    std::string key;
    std::optional<std::string> value;
    int scope = 2;
    friend bool operator==(const WriteSetting&, const WriteSetting&) = default;
};

struct LoadHistory {
    using Reply = std::vector<CommitData>;
    std::string repository;
    int limit = 200;
    friend bool operator==(const LoadHistory&, const LoadHistory&) = default;
};

// commit is a revision expression; answered with the commit and its changes.
struct LoadCommit {
    using Reply = CommitDetails;
    std::string repository;
    std::string commit;
    friend bool operator==(const LoadCommit&, const LoadCommit&) = default;
};

struct LoadCommitDiff {
    using Reply = FileDiff;
    std::string repository;
    std::string commit;
    std::string path;
    friend bool operator==(const LoadCommitDiff&, const LoadCommitDiff&) = default;
};

struct LoadFileDiff {
    using Reply = FileDiff;
    std::string repository;
    std::string path;
    friend bool operator==(const LoadFileDiff&, const LoadFileDiff&) = default;
};

struct LoadBlame {
    using Reply = BlameData;
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadBlame&, const LoadBlame&) = default;
};

// branch is a short name. Answered with the repository's summary.
struct DeleteBranch {
    using Reply = RepositorySummary;
    std::string repository;
    std::string branch;
    friend bool operator==(const DeleteBranch&, const DeleteBranch&) = default;
};

// from and to are short names. Answered with the repository's summary.
struct RenameBranch {
    using Reply = RepositorySummary;
    std::string repository;
    std::string from;
    std::string to;
    friend bool operator==(const RenameBranch&, const RenameBranch&) = default;
};

struct LoadRemotes {
    using Reply = std::vector<RemoteData>;
    std::string repository;
    friend bool operator==(const LoadRemotes&, const LoadRemotes&) = default;
};

// Answered with every remote afterwards.
struct AddRemote {
    using Reply = std::vector<RemoteData>;
    std::string repository;
    std::string name;
    std::string url;
    friend bool operator==(const AddRemote&, const AddRemote&) = default;
};

// Answered with every remote afterwards.
struct RemoveRemote {
    using Reply = std::vector<RemoteData>;
    std::string repository;
    std::string name;
    friend bool operator==(const RemoveRemote&, const RemoveRemote&) = default;
};

// remote is the remote's name; the credentials are those the user typed,
// if any, and whether to keep them. Answered after the network waits.
struct FetchRemote {
    using Reply = FetchOutcome;
    std::string repository;
    std::string remote;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const FetchRemote&, const FetchRemote&) = default;
};

// Clones `url` into the folder `destination` (new, or empty); the
// credentials are those the user typed, if any, and whether to keep them.
// Answered after the network waits.
struct CloneRepository {
    using Reply = CloneOutcome;
    std::string url;
    std::string destination;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const CloneRepository&, const CloneRepository&) = default;
};

// Fetches the remote as FetchRemote does, then merges its copy of the
// current branch. Answered after the network waits.
struct PullRemote {
    using Reply = PullOutcome;
    std::string repository;
    std::string remote;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const PullRemote&, const PullRemote&) = default;
};

// Pushes the current branch to the remote named `remote`, forced or not;
// the credentials are those the user typed, if any, and whether to keep
// them. Answered after the network waits.
struct PushRemote {
    using Reply = PushOutcome;
    std::string repository;
    std::string remote;
    bool force = false;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const PushRemote&, const PushRemote&) = default;
};

// ---- Submodules ----

// path: the submodule's path in the tree of the revision.
struct LoadSubmodule {
    using Reply = SubmoduleData;
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadSubmodule&, const LoadSubmodule&) = default;
};

// Any one request; the worker tells them apart by their type.
using GitRequest =
    std::variant<OpenRepository, Refresh, LoadDirectory, LoadFile, LoadStaging, CountTracked,
                 WriteFile, CreateEntry, InitialiseRepository, SetStaged, CommitStaged, IgnorePath,
                 LoadSettings, WriteSetting, LoadHistory, LoadCommit, LoadCommitDiff, LoadFileDiff,
                 LoadBlame, DeleteBranch, RenameBranch, LoadRemotes, AddRemote, RemoveRemote,
                 FetchRemote, CloneRepository, PullRemote, PushRemote, LoadSubmodule>;

}  // namespace veltrin
