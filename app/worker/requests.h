// The request records the user interface sends to the worker: one plain value
// type per kind of request, and `GitRequest`, the closed set of them that
// travels inside a `WorkerEnvelope`.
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

#include "app/worker/entry_kind.h"
#include "app/worker/revision.h"

namespace veltrin {

// Answered with a RepositorySummary.
struct OpenRepository {
    std::string path;
    std::string name;
    friend bool operator==(const OpenRepository&, const OpenRepository&) = default;
};

// Closes the cached repository; answered with nothing.
struct Refresh {
    std::string repository;
    friend bool operator==(const Refresh&, const Refresh&) = default;
};

// Answered with a list of EntryData.
struct LoadDirectory {
    std::string repository;
    Revision revision;
    std::string directory;
    friend bool operator==(const LoadDirectory&, const LoadDirectory&) = default;
};

// Answered with a FileContent.
struct LoadFile {
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadFile&, const LoadFile&) = default;
};

// Answered with a StagingArea.
struct LoadStaging {
    std::string repository;
    friend bool operator==(const LoadStaging&, const LoadStaging&) = default;
};

// Answered with an integer.
struct CountTracked {
    std::string repository;
    std::string path;
    friend bool operator==(const CountTracked&, const CountTracked&) = default;
};

// Answered with an EntryData. The expected size and modification time are
// those of the file when it was read, when known.
struct WriteFile {
    std::string repository;
    std::string path;
    std::string text;
    std::optional<std::int64_t> expectedSize;
    std::optional<std::chrono::system_clock::time_point> expectedModified;
    friend bool operator==(const WriteFile&, const WriteFile&) = default;
};

// Answered with an EntryData. kind is `file` or `directory`.
struct CreateEntry {
    std::string repository;
    std::string path;
    EntryKind kind = EntryKind::file;
    friend bool operator==(const CreateEntry&, const CreateEntry&) = default;
};

// Answered with a RepositorySummary.
struct InitialiseRepository {
    std::string path;
    std::string name;
    friend bool operator==(const InitialiseRepository&, const InitialiseRepository&) = default;
};

// true stages, false unstages. Answered with a StagingArea.
struct SetStaged {
    std::string repository;
    std::string path;
    bool staged = false;
    friend bool operator==(const SetStaged&, const SetStaged&) = default;
};

// Answered with a CommitData.
struct CommitStaged {
    std::string repository;
    std::string message;
    friend bool operator==(const CommitStaged&, const CommitStaged&) = default;
};

// directory: the path is a directory; untrack: remove it from the index
// first. Answered with the rule added, or none when it was there already.
struct IgnorePath {
    std::string repository;
    std::string path;
    bool directory = false;
    bool untrack = false;
    friend bool operator==(const IgnorePath&, const IgnorePath&) = default;
};

// Answered with a list of SettingValue.
struct LoadSettings {
    std::string repository;
    std::vector<std::string> keys;
    friend bool operator==(const LoadSettings&, const LoadSettings&) = default;
};

// value none or "" removes the key. scope: 0 system, 1 global, 2 the
// repository's own file. Answered with a list of SettingValue.
struct WriteSetting {
    std::string repository;
    std::string key;
    std::optional<std::string> value;
    int scope = 2;
    friend bool operator==(const WriteSetting&, const WriteSetting&) = default;
};

// Answered with a list of CommitData.
struct LoadHistory {
    std::string repository;
    int limit = 200;
    friend bool operator==(const LoadHistory&, const LoadHistory&) = default;
};

// commit is a revision expression. Answered with the pair (changes, commit).
struct LoadCommit {
    std::string repository;
    std::string commit;
    friend bool operator==(const LoadCommit&, const LoadCommit&) = default;
};

// Answered with a FileDiff.
struct LoadCommitDiff {
    std::string repository;
    std::string commit;
    std::string path;
    friend bool operator==(const LoadCommitDiff&, const LoadCommitDiff&) = default;
};

// Answered with a FileDiff.
struct LoadFileDiff {
    std::string repository;
    std::string path;
    friend bool operator==(const LoadFileDiff&, const LoadFileDiff&) = default;
};

// Answered with a BlameData.
struct LoadBlame {
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadBlame&, const LoadBlame&) = default;
};

// Answered with a SubmoduleData.
struct LoadSubmodule {
    std::string repository;
    Revision revision;
    std::string path;
    friend bool operator==(const LoadSubmodule&, const LoadSubmodule&) = default;
};

// branch is a short name. Answered with a RepositorySummary.
struct DeleteBranch {
    std::string repository;
    std::string branch;
    friend bool operator==(const DeleteBranch&, const DeleteBranch&) = default;
};

// from and to are short names. Answered with a RepositorySummary.
struct RenameBranch {
    std::string repository;
    std::string from;
    std::string to;
    friend bool operator==(const RenameBranch&, const RenameBranch&) = default;
};

// Answered with a list of RemoteData.
struct LoadRemotes {
    std::string repository;
    friend bool operator==(const LoadRemotes&, const LoadRemotes&) = default;
};

// Answered with a list of RemoteData.
struct AddRemote {
    std::string repository;
    std::string name;
    std::string url;
    friend bool operator==(const AddRemote&, const AddRemote&) = default;
};

// Answered with a list of RemoteData.
struct RemoveRemote {
    std::string repository;
    std::string name;
    friend bool operator==(const RemoveRemote&, const RemoveRemote&) = default;
};

// The transfer requests below carry the credentials the user typed, if any,
// and whether to keep them; the handlers decide what to do with them.

// remote is the remote's name. Answered with a FetchOutcome.
struct FetchRemote {
    std::string repository;
    std::string remote;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const FetchRemote&, const FetchRemote&) = default;
};

// Answered with a PullOutcome.
struct PullRemote {
    std::string repository;
    std::string remote;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const PullRemote&, const PullRemote&) = default;
};

// Answered with a PushOutcome.
struct PushRemote {
    std::string repository;
    std::string remote;
    bool force = false;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const PushRemote&, const PushRemote&) = default;
};

// destination is the folder to create. Answered with a CloneOutcome.
struct CloneRepository {
    std::string url;
    std::string destination;
    std::optional<std::string> username;
    std::optional<std::string> password;
    bool remember = false;
    friend bool operator==(const CloneRepository&, const CloneRepository&) = default;
};

// Any one request; the worker tells them apart by their type.
using GitRequest =
    std::variant<OpenRepository, Refresh, LoadDirectory, LoadFile, LoadStaging, CountTracked,
                 WriteFile, CreateEntry, InitialiseRepository, SetStaged, CommitStaged, IgnorePath,
                 LoadSettings, WriteSetting, LoadHistory, LoadCommit, LoadCommitDiff, LoadFileDiff,
                 LoadBlame, LoadSubmodule, DeleteBranch, RenameBranch, LoadRemotes, AddRemote,
                 RemoveRemote, FetchRemote, PullRemote, PushRemote, CloneRepository>;

static_assert(std::variant_size_v<GitRequest> == 29);

}  // namespace veltrin
