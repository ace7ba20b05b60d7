// Repository: the facade through which every feature reaches one Git
// repository on disk.
//
// A repository has three directories: `gitDir` (its own Git directory, where
// HEAD, the index and per-worktree references live), `commonDir` (shared by
// all worktrees: objects, refs, packed-refs, config; equal to gitDir unless
// gitDir holds a "commondir" file) and `workTree` (absent when bare).
//
// The object store and the reference store are opened with the repository;
// configuration, attributes and the commit graph are read on first use and
// kept (configuration and attributes until `reloadConfig`). Everything else
// is read afresh by each operation, so changes by other programs are seen;
// packs written by other programs are seen only after reopening.
//
// Movable, not copyable; used from one thread at a time; holds no lock.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "git/config/config_locations.h"
#include "git/config/git_config.h"
#include "git/diff/text_diff.h"
#include "git/diff/tree_diff.h"
#include "git/graph/commit_log.h"
#include "git/graph/divergence.h"
#include "git/index/git_index.h"
#include "git/objects/git_object.h"
#include "git/objects/identity.h"
#include "git/refs/ref_store.h"
#include "git/repository/zoned_time.h"
#include "git/storage/object_store.h"

namespace veltrin {

class Attributes;
class CommitGraph;
class Mailmap;
struct RepositoryStatus;

class Repository {
public:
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
    // The id HEAD finally points to; nothing when HEAD is unborn.
    std::optional<ObjectId> headId() const;
    // The commit at `headId`; nothing when unborn. FormatError when HEAD
    // names something other than a commit, MissingObjectException when the
    // object is not here.
    std::optional<Commit> headCommit() const;
    // Attribute rules and line-ending settings. For a bare repository: no
    // rules, core.autocrlf "false", core.eol "native". Kept until
    // `reloadConfig`.
    const Attributes& attributes();
    // <commonDir>/objects/info/commit-graph, looked up once: nullptr when the
    // file is missing or not a commit-graph this program reads.
    const CommitGraph* commitGraph() const;

    // Forgets the cached configuration and attributes.
    void reloadConfig();
    // user.name and user.email with the time `at` (now, in the local time
    // zone, when absent); nothing when either is unset or empty.
    std::optional<Identity> identityFromConfig(std::optional<ZonedTime> at = std::nullopt);

    // ---- Revisions and trees (revision_resolver.cpp) ----
    // The id an expression names (grammar in revision_resolver.h); nothing
    // when it names nothing. Fails only on damaged data.
    std::optional<ObjectId> resolve(std::string_view expression) const;
    // The object at `id` with tags followed; MissingObjectException when it
    // or a tag's target is missing.
    std::unique_ptr<GitObject> peel(const ObjectId& id) const;
    // A tree itself or a commit's tree (tags peeled); nothing for a blob.
    std::optional<Tree> treeOf(const ObjectId& id) const;
    // The entry at the "/"-separated `path` below `tree`; nothing when absent.
    std::optional<TreeEntry> lookup(const Tree& tree, std::string_view path) const;
    // The bytes of the file at `path` in `revision`; nothing when the
    // revision, its tree or the file is missing, or the path is a folder.
    std::optional<Bytes> readFile(std::string_view path, std::string_view revision) const;
    // `name` or "refs/heads/<name>", the first under refs/heads/ that exists.
    std::optional<std::string> branchNamed(std::string_view name) const;
    // The current branch's short name, else HEAD's hex, else "an unborn branch".
    std::string describeHeadPosition() const;

    // ---- Status (git/worktree/status.cpp, library veltrin::git_status) ----
    // statusOf(*this) with untracked paths: HEAD tree, index and work tree
    // compared. StateError for a bare repository.
    RepositoryStatus status();

    // Closes every open pack file of the object store and its alternates.
    void close();

    // ---- History and differences (history.cpp, blame.cpp) ----
    // The paths that differ between the trees of `oldId` and `newId`
    // (treeOf; absent `oldId`: no old tree) with renames paired.
    TreeDiff diff(const std::optional<ObjectId>& oldId, const ObjectId& newId,
                  const RenameOptions& renames = {}) const;
    // The changes of the commit `id` names (tags peeled) against its first
    // parent (everything added for a root commit); empty for a non-commit.
    TreeDiff changesIn(const ObjectId& id, const RenameOptions& renames = {}) const;
    // The text diff of two blobs; an absent id stands for empty content.
    TextDiff diffBlobs(const std::optional<ObjectId>& oldId,
                       const std::optional<ObjectId>& newId) const;
    // The commits reachable from HEAD, newest committer time first, read
    // lazily; empty when HEAD is unborn. Must not outlive the repository.
    CommitLog log(std::optional<std::size_t> limit = std::nullopt) const;
    // Commits reachable from `a` and not `b` (ahead) and the reverse: over
    // the commit graph when there is a commit-graph file, else by full
    // ancestor sets, abandoned (nothing) beyond 250000 ids per side.
    std::optional<AheadBehind> countAheadBehind(const ObjectId& a, const ObjectId& b);
    // The mailmap of .mailmap, else mailmap.file, else mailmap.blob; read on
    // first use and kept.
    const Mailmap& mailmap();
    // The ids of <commonDir>/shallow (malformed lines ignored); empty when
    // there is no such file.
    std::set<ObjectId> shallowCommits() const;
    // Writes the ids sorted, one per line; an empty set deletes the file.
    void writeShallowCommits(const std::set<ObjectId>& ids);
    // The first line of `message` that is not blank, untrimmed, cut to 120
    // characters; "" when there is none.
    static std::string _summaryOf(std::string_view message);

    // ---- Staging (index_operations.cpp) ----
    // Each reads <gitDir>/index afresh (absent = empty), changes a copy and
    // writes it back under "index.lock" (IndexLockedException when held).
    // Paths are "/"-separated and relative to the work tree; "" is its top.

    // Stages the file at `path`, or every file below the folder at `path`
    // that is not ignored. A path with neither file nor link loses its
    // entries. Blobs are converted to LF as the attributes say. StateError
    // for a bare repository; ArgumentError for a path with "..", "." or
    // ".git" components; GitFsException for an unreadable file (the index
    // is then unchanged). Files are hashed and written on several threads.
    void stage(std::string_view path);
    // Resets `path` to its entry in HEAD's tree (zeroed stat data) or drops
    // it when HEAD has no file there.
    void unstage(std::string_view path);
    // Drops every entry at or below `path` (all stages); writes nothing
    // when there is no index file.
    void removeFromIndex(std::string_view path);
    // Index paths at or below `path`, one per entry, in index order; empty
    // for "" or without an index file.
    std::vector<std::string> trackedUnder(std::string_view path) const;
    // The files and links at or below `path` in `workTree` that are not
    // ignored, skipping .git folders; links are not followed. Nested
    // .gitignore files apply to their folders.
    std::vector<std::string> pathsUnder(const std::filesystem::path& workTree,
                                        std::string_view path);
    // Appends "/<path>" (+"/" for a folder) to the top-level .gitignore;
    // nothing when the rule is already there. StateError for a bare
    // repository.
    std::optional<std::string> addIgnoreRule(std::string_view path, bool isDirectory);

    // ---- Commits (commit_creation.cpp) ----
    // Writes the trees of the index's entries; answers the root tree's id.
    // StateError without an index file or with conflicts.
    ObjectId writeTreeFromIndex();
    // Commits the index on HEAD (and MERGE_HEAD during a merge, whose
    // message stands in for a blank `message`); clears the merge state.
    // StateError when nothing is staged, on conflicts, without a message or
    // without a configured identity.
    ObjectId commitIndex(std::string_view message);
    // Writes a commit (a final line feed added to `message`) and moves the
    // current branch, or HEAD when detached, to it with the reflog message
    // "<reflogAction>: <summary>".
    ObjectId commitTree(const Identity& author, std::string_view message,
                        std::vector<ObjectId> parents, std::string_view reflogAction,
                        const ObjectId& tree,
                        const std::optional<Identity>& committer = std::nullopt);
    // The first word of MERGE_HEAD; nothing when missing or blank.
    // FormatError when that word is not an id.
    std::optional<ObjectId> mergeHead() const;
    // The whole of MERGE_MSG; nothing when missing.
    std::optional<std::string> mergeMessage() const;
    // Deletes MERGE_HEAD, MERGE_MSG and MERGE_MODE where they exist.
    void clearMergeState();

private:
    struct State;
    explicit Repository(std::unique_ptr<State> state);

    std::unique_ptr<State> state_;
};

}  // namespace veltrin
