/*
 * Checks short branch names, and deletes, renames or sets the upstream of branches. Each change
 * goes through the reference store from Repository::refs and through the "branch" sections of the
 * config file under commonDir. After that, reloadConfig refreshes the repository's cached
 * configuration. Short names become full refs/heads/<name> names at one place. headPointsTo
 * compares that full name with HEAD's current branch to protect the checked-out branch. Rename
 * works in a fixed order: it copies the reflog text, deletes the old ref, writes the reflog and
 * the new ref (putting the old ref back on failure), and then moves HEAD and the config sections.
 */
#include "git/repository/branches.h"

#include "git/base/errors.h"
#include "git/config/config_file_edit.h"
#include "git/fs/git_fs.h"
#include "git/refs/ref_name.h"
#include "git/repository/repository.h"

namespace veltrin {
namespace {

// Nothing is checked here; of the callers, only renameBranch runs branchNameProblem on a name
// first.
std::string branchRef(std::string_view name) {
    return "refs/heads/" + std::string(name);
}

// A detached HEAD gives no current branch, which compares unequal to any ref, so this answers
// false.
bool headPointsTo(const Repository& repository, std::string_view ref) {
    return repository.refs().currentBranch() == ref;
}

}  // namespace

// The first failing check answers, so the order decides the message. For example, "a:b c" holds
// both ':' and a space, but the byte loop reaches ':' first and answers the ~ ^ message.
std::optional<std::string> branchNameProblem(std::string_view name) {
    if (name.empty())
        return "a name is required";
    if (name.starts_with("-"))
        return "it cannot start with a dash";
    if (name.starts_with("/") || name.ends_with("/"))
        return "it cannot start or end with a slash";
    // Only the end of the whole name is checked here; ".lock" or "." inside a component is left to
    // isSafeRefName below.
    if (name.ends_with(".") || name.ends_with(".lock"))
        return "it cannot end with a dot or with .lock";
    if (name.find("..") != std::string_view::npos)
        return "it cannot contain two dots";
    if (name.find("//") != std::string_view::npos)
        return "it cannot contain two slashes";
    if (name == "@")
        return "@ on its own is not a name";
    if (name.find("@{") != std::string_view::npos)
        return "it cannot contain @{";
    // Bytes of multi-byte UTF-8 sequences are all 0x80 or above, so checking
    // bytes finds exactly the code points below.
    for (const unsigned char c : name) {
        // Bytes below 33 are the space (32) and the control characters 0 to 31; 127 is DEL.
        if (c < 33 || c == 127)
            return "it cannot contain spaces or control characters";
        if (c == '~' || c == '^' || c == ':' || c == '?' || c == '*' || c == '[' || c == '\\')
            return "it cannot contain ~ ^ : ? * [ or a backslash";
    }
    // What the checks above leave through but a reference file cannot be.
    if (!isSafeRefName(branchRef(name)))
        return "it is not a valid reference name";
    return std::nullopt;
}

// HEAD is checked before existence, so the checked-out branch gets its own message even though it
// resolves.
void deleteBranch(Repository& repository, std::string_view name) {
    const auto ref = branchRef(name);
    if (headPointsTo(repository, ref))
        throw StateError("cannot delete the branch that is checked out");
    if (!repository.refs().resolve(ref))
        throw StateError("no branch named " + std::string(name));
    repository.refs().deleteRef(ref);
    // Section names are matched exactly, so "branch.sidecar" survives deleting "side".
    removeConfigSections(repository.commonDir() / "config", "branch", name);
    // Without the reload, repository.config() would still show the removed sections.
    repository.reloadConfig();
}

void renameBranch(Repository& repository, std::string_view from, std::string_view to) {
    // The target is checked first, so a bad name gets ArgumentError even when `from` does not
    // exist.
    if (const auto problem = branchNameProblem(to))
        throw ArgumentError("to", *problem, std::string(to));
    auto& refs = repository.refs();
    const auto oldRef = branchRef(from);
    const auto newRef = branchRef(to);
    // The id is kept to write the new ref, and to write the old one back if that fails.
    const auto id = refs.resolve(oldRef);
    if (!id)
        throw StateError("no branch named " + std::string(from));
    // This comes after the lookup, so renaming a missing branch to itself still throws. It also
    // comes before the existence check below, which would otherwise find the branch colliding with
    // itself.
    if (from == to)
        return;
    if (refs.read(newRef))
        throw StateError("a branch named " + std::string(to) + " already exists");

    // HEAD is read before any ref changes.
    const bool wasCurrent = headPointsTo(repository, oldRef);
    auto& fs = GitFs::instance();
    // The old reflog's text is copied before deleteRef, so the history survives under the new
    // name.
    const auto oldLog = fs.file(Reflog::pathOf(repository.commonDir(), oldRef));
    const auto reflogText =
        oldLog.exists() ? std::optional(oldLog.readAsString()) : std::optional<std::string>();
    refs.deleteRef(oldRef);
    const auto message = "branch: renamed " + std::string(from) + " to " + std::string(to);
    try {
        if (reflogText) {
            const auto newLog = fs.file(Reflog::pathOf(repository.commonDir(), newRef));
            // Names with slashes need their directories; for example, "feature/x" needs
            // logs/refs/heads/feature.
            fs.directory(newLog.path().parent_path()).create();
            newLog.writeAsString(*reflogText);
        }
        // No expected id, as commitTree uses for a root commit, so nothing may exist under the new
        // name when it is written.
        refs.write(newRef, *id, message, RefExpectation{std::nullopt});
    } catch (...) {
        // The old ref is written back with the same id but with no reflog message, and the
        // original exception is rethrown unchanged.
        refs.write(oldRef, *id);
        throw;
    }
    // The message also lands in HEAD's reflog, as the tests read back.
    if (wasCurrent)
        refs.writeSymbolic(newRef, message);
    renameConfigSections(repository.commonDir() / "config", "branch", from, to);
    repository.reloadConfig();
}

// There is no name check here. Both keys lose every earlier value, so calling this twice leaves
// only the second pair.
void setUpstream(Repository& repository, std::string_view branch, std::string_view remote,
                 std::string_view merge) {
    replaceConfigValues(repository.commonDir() / "config", "branch", branch,
                        {{"remote", std::string(remote)}, {"merge", std::string(merge)}});
    repository.reloadConfig();
}

}  // namespace veltrin
