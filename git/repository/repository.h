// Repository: the handle through which every operation reaches one Git
// repository on disk. It holds the paths, the stores and what is read once
// and kept; the operations themselves are free functions in the library of
// their area (revision_resolver.h, history.h, commit_creation.h, blame.h
// here; status and staging in git/worktree/), each taking the repository by
// reference.
//
// A repository has three directories: `gitDir` (its own Git directory, where
// HEAD, the index and per-worktree references live), `commonDir` (shared by
// all worktrees: objects, refs, packed-refs, config; equal to gitDir unless
// gitDir holds a "commondir" file) and `workTree` (absent when bare).
//
// The object store and the reference store are opened with the repository;
// configuration, attributes, the commit graph and the mailmap are read on
// first use and kept (configuration and attributes until `reloadConfig`).
// Everything else is read afresh by each operation, so changes by other
// programs are seen; packs written by other programs are seen only after
// reopening.
//
// Movable, not copyable; used from one thread at a time; holds no lock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "git/config/config_locations.h"
#include "git/config/git_config.h"
#include "git/index/git_index.h"
#include "git/refs/ref_store.h"
#include "git/storage/object_store.h"

namespace veltrin {

class Attributes;
class CommitGraph;
class Mailmap;

class Repository {
public:
    // No object larger than this is read into memory: a few kilobytes of
    // pack can describe gigabytes of content.
    static constexpr std::uint64_t kObjectSizeLimit = 512u << 20;

    // The repository that holds `path` (searched upwards from it), or
    // nothing when there is none up to the root of the file system.
    static std::optional<Repository> discover(
        const std::filesystem::path& path,
        const ConfigEnvironment& env = ConfigEnvironment::process());
    // Opens a repository whose Git directory is known; `workTree` is absent
    // for a bare repository. Opens the object store (with every pack and
    // alternate) at once.
    static Repository at(const std::filesystem::path& gitDir,
                         const std::optional<std::filesystem::path>& workTree,
                         const ConfigEnvironment& env = ConfigEnvironment::process());
    // Creates a repository in the folder `path`: the .git directory with
    // objects/{info,pack} and refs/{heads,tags}, HEAD naming the unborn
    // branch `defaultBranch`, and a four-line config. FormatError before
    // anything is created when refs/heads/<defaultBranch> is not a safe
    // reference name.
    static Repository init(const std::filesystem::path& path,
                           std::string_view defaultBranch = "main",
                           const ConfigEnvironment& env = ConfigEnvironment::process());

    Repository(Repository&&) noexcept;
    Repository& operator=(Repository&&) noexcept;
    ~Repository();

    const std::filesystem::path& gitDir() const;
    const std::filesystem::path& commonDir() const;
    const std::optional<std::filesystem::path>& workTree() const;
    bool isBare() const { return !workTree().has_value(); }

    ObjectStore& objects();
    const ObjectStore& objects() const;
    RefStore& refs();
    const RefStore& refs() const;

    // System, global, repository and worktree configuration merged; read on
    // first use and kept until `reloadConfig`.
    const GitConfig& config();
    // <gitDir>/index read afresh on every call; nothing when there is none.
    std::optional<GitIndex> index() const;
    // Attribute rules and line-ending settings. For a bare repository: no
    // rules, core.autocrlf "false", core.eol "native". Kept until
    // `reloadConfig`.
    const Attributes& attributes();
    // <commonDir>/objects/info/commit-graph, looked up once: nullptr when the
    // file is missing or not a commit-graph this program reads.
    const CommitGraph* commitGraph() const;

    // The mailmap of .mailmap, else mailmap.file, else mailmap.blob; read on
    // first use and kept.
    const Mailmap& mailmap();

    // Forgets the cached configuration and attributes.
    void reloadConfig();
    // Closes every open pack file of the object store and its alternates.
    void close();

private:
    struct State;
    explicit Repository(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace veltrin
