// RefStore: a repository's references — HEAD and the other per-worktree
// heads, loose files under refs/, the packed-refs file — and their reflogs.
//
// Every call reads what it needs from disk; nothing is cached. Every update
// of a reference file goes through "<file>.lock": created exclusively,
// written, renamed over the file, so a reader sees the old or the new
// content and never a mix. An existing lock is reported as
// RefLockedException and never taken over; a failed update leaves the old
// reference and no lock behind.
//
// Names that are not safe reference names (see ref_name.h) never become
// paths: reads find nothing for them, listings skip them, writes refuse
// them with FormatError.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/identity.h"
#include "git/objects/object_id.h"
#include "git/refs/ref.h"
#include "git/refs/reflog.h"

namespace veltrin {

// The value a compare-and-swap update expects a reference to hold: `id`,
// or no value at all (the reference must not exist yet).
struct RefExpectation {
    std::optional<ObjectId> id;
};

class RefStore {
public:
    // Gives the identity (with the current time) recorded in reflog entries,
    // or nothing when none is configured.
    using IdentitySource = std::function<std::optional<Identity>()>;

    RefStore(std::filesystem::path gitDir, std::filesystem::path commonDir,
             IdentitySource identity = {});

    const std::filesystem::path& gitDir() const { return gitDir_; }
    const std::filesystem::path& commonDir() const { return commonDir_; }
    void setIdentitySource(IdentitySource identity) { identity_ = std::move(identity); }

    // HEAD, ORIG_HEAD, FETCH_HEAD, MERGE_HEAD, CHERRY_PICK_HEAD, REVERT_HEAD,
    // REBASE_HEAD, BISECT_HEAD and names under refs/bisect/, refs/worktree/,
    // refs/rewritten/ belong to one worktree.
    static bool isPerWorktree(std::string_view name);
    // gitDir for per-worktree names, commonDir for the others.
    const std::filesystem::path& rootFor(std::string_view name) const;
    // The loose file of `name`. The caller checks that the name is safe.
    std::filesystem::path pathOf(std::string_view name) const;

    // ---- Reading ----

    // The loose file of `name` when it is a file, else its packed-refs entry
    // as a DirectRef, else nothing. FormatError for a loose file that holds
    // neither "ref: <name>" nor a valid id.
    std::optional<Ref> read(std::string_view name) const;
    // A loose file "ref: <target>" whose target is not a name under refs/
    // (or HEAD) fails with FormatError "the symbolic ref <name> points
    // outside refs/: <target>".
    // Follows symbolic references to an id; nothing when a reference on the
    // way is missing. FormatError "symbolic ref chain from <name> does not
    // end" after ten reads that all gave symbolic references.
    std::optional<ObjectId> resolve(std::string_view name) const;
    // Every packed-refs entry; empty when the file does not exist.
    std::map<std::string, ObjectId> readPackedRefs() const;
    // The references under <commonDir> whose names start with `prefix`,
    // loose ones replacing packed ones, sorted by name (bytes compared).
    std::vector<Ref> list(std::string_view prefix = "refs/") const;
    std::vector<Ref> branches() const { return list("refs/heads/"); }
    std::vector<Ref> tags() const { return list("refs/tags/"); }
    std::optional<Ref> head() const { return read("HEAD"); }
    // The name HEAD points to when it is symbolic (the branch may be
    // unborn); nothing when HEAD is direct or missing.
    std::optional<std::string> currentBranch() const;
    // True when HEAD holds an id.
    bool isDetached() const;
    std::optional<ObjectId> currentValueOf(std::string_view name) const { return resolve(name); }
    Reflog reflogFor(std::string_view name) const;

    // ---- Writing ----

    // Points `name` at `id` (writing "HEAD" detaches it) and records a
    // reflog entry when `reflogMessage` is given. With `expected`, a
    // compare-and-swap: the value is read again under the lock and, unless
    // it is still the expected one, nothing is written and a StateError
    // "<name> moved to <hex> while it was at <hex> here; it was left
    // unchanged" reports it. Names outside refs/ other than the per-worktree
    // heads (HEAD, ORIG_HEAD, ...) fail with a FormatError.
    void write(std::string_view name, const ObjectId& id,
               const std::optional<std::string>& reflogMessage = std::nullopt,
               const std::optional<RefExpectation>& expected = std::nullopt);
    // Makes HEAD point to `target` (a name under refs/); records a HEAD
    // reflog entry when a message is given and the new HEAD resolves.
    void writeSymbolic(std::string_view target,
                       const std::optional<std::string>& reflogMessage = std::nullopt);
    // Replaces the loose file of `name` with `text` through the lock, with no
    // reflog entry.
    void writeAtomically(std::string_view name, std::string_view text);
    // Appends a reflog entry for `name` (and for HEAD when `name` is the
    // current branch). Nothing is written without a message, for a name
    // that is not logged (HEAD, refs/heads/, refs/remotes/, refs/notes/ are;
    // others only when their reflog exists), or without an identity.
    void log(std::string_view name, const std::optional<ObjectId>& oldId, const ObjectId& newId,
             const std::optional<std::string>& message);
    // Removes the reflog, the loose file (pruning emptied directories below
    // refs/) and the packed entry of `name`; true when the loose file or the
    // packed entry existed. Writes no reflog entry and does not look at HEAD.
    bool deleteRef(std::string_view name);
    // Removes the loose file of `name` and prunes emptied directories
    // strictly inside <commonDir>/refs; true when the file existed.
    bool deleteLoose(std::string_view name);
    // Removes the reflog file of `name` when it exists.
    void deleteReflog(std::string_view name);

private:
    // Creates "<file>.lock" exclusively, runs `underLock` (which may refuse
    // by throwing), writes `text`, renames it over `file`; on failure
    // removes the lock and rethrows.
    void replaceThroughLock(const std::filesystem::path& file, std::string_view text,
                            const std::function<void()>& underLock = {}) const;
    std::string displayPath(const std::filesystem::path& file) const;

    std::filesystem::path gitDir_;
    std::filesystem::path commonDir_;
    IdentitySource identity_;
};

}  // namespace veltrin
