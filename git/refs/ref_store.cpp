#include "git/refs/ref_store.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/fs/git_fs.h"
#include "git/refs/ref_locked_exception.h"
#include "git/refs/ref_name.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// Appends each "/"-separated component as its own path element: "refs/heads/main" under root gives
// root/refs/heads/main.
fs::path joinName(fs::path root, std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        root /= std::string(name.substr(start, end - start));
        start = end + 1;
    }
    return root;
}

RefTarget parseLoose(std::string_view name, std::string_view content) {
    const auto text = trim(content);
    // "ref: refs/heads/main\n" becomes SymbolicRef{"refs/heads/main"}; anything else is read as an
    // id.
    if (text.starts_with("ref:")) {
        std::string target(trim(text.substr(4)));
        // "ref: hooks/post-checkout" would make the next update of the
        // branch write a file outside the references.
        if (!isUpdatableRefName(target)) {
            throw FormatError("the symbolic ref " + std::string(name) +
                              " points outside refs/: " + target);
        }
        return SymbolicRef{std::move(target)};
    }
    // The id ends at the first ASCII space, so any text after it is ignored.
    auto end = std::find_if(text.begin(), text.end(), isAsciiSpace);
    return DirectRef{ObjectId::fromHex(text.substr(0, std::size_t(end - text.begin())))};
}

// A packed-refs line "<40 hex> <name>": the id and the trimmed name, or
// nothing for any other line.
std::optional<std::pair<ObjectId, std::string_view>> packedEntry(std::string_view line) {
    // "#" lines are header comments and "^" lines peel the entry above; neither carries a name.
    if (line.empty() || line.front() == '#' || line.front() == '^')
        return std::nullopt;
    // The first space must fall right after the hex id, or the line is not an entry.
    if (line.find(' ') != ObjectId::kHexSize)
        return std::nullopt;
    auto id = ObjectId::tryFromHex(line.substr(0, ObjectId::kHexSize));
    if (!id)
        return std::nullopt;
    return std::pair{*id, trim(line.substr(ObjectId::kHexSize + 1))};
}

// True when `dir` lies strictly inside `root` (compared as written).
bool strictlyInside(const fs::path& dir, const fs::path& root) {
    const auto relative = dir.lexically_normal().lexically_relative(root.lexically_normal());
    // Equal paths give "." and unrelated roots give an empty path, and both count as outside.
    // "/g/refs/heads" under "/g/refs" gives "heads", which is inside.
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Removes `dir` and its parents while they are empty and strictly inside
// `root`.
void pruneEmptyDirectories(fs::path dir, const fs::path& root) {
    auto& gitFs = GitFs::instance();
    // Stops at the first directory that is missing or not empty, and never removes root itself.
    while (strictlyInside(dir, root)) {
        const auto directory = gitFs.directory(dir);
        if (!directory.exists() || !directory.list().empty())
            return;
        directory.remove();
        dir = dir.parent_path();
    }
}

// A message that cannot break the one-line-per-entry reflog format.
std::string oneLine(std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::replace(message.begin(), message.end(), '\r', ' ');
    return message;
}

void appendLine(const fs::path& path, std::string_view line) {
    auto& gitFs = GitFs::instance();
    gitFs.directory(path.parent_path()).create();
    // Opens in append mode with flush requested, leaving earlier entries in place.
    gitFs.file(path).writeAsString(line, /*append=*/true, /*flush=*/true);
}

// Removes a lock file on the way out unless released.
class LockGuard {
public:
    explicit LockGuard(fs::path lock) : lock_(std::move(lock)) {}
    // Errors while removing the lock are swallowed, since this may run while another exception
    // unwinds and throwing then would end the program.
    ~LockGuard() {
        if (!held_)
            return;
        try {
            const auto file = GitFs::instance().file(lock_);
            if (file.exists())
                file.remove();
        } catch (const GitFsException&) {
        }
    }
    // Called once the lock has been renamed over its file, so there is nothing left to remove.
    void release() { held_ = false; }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    fs::path lock_;
    bool held_ = true;
};

fs::path lockPathOf(const fs::path& file) {
    auto lock = file;
    // "main" becomes "main.lock": += extends the last element instead of adding a new one.
    lock += ".lock";
    return lock;
}

}  // namespace

RefStore::RefStore(fs::path gitDir, fs::path commonDir, IdentitySource identity)
    : gitDir_(std::move(gitDir)),
      commonDir_(std::move(commonDir)),
      identity_(std::move(identity)) {}

bool RefStore::isPerWorktree(std::string_view name) {
    static constexpr std::string_view kHeads[] = {"HEAD",        "ORIG_HEAD",        "FETCH_HEAD",
                                                  "MERGE_HEAD",  "CHERRY_PICK_HEAD", "REVERT_HEAD",
                                                  "REBASE_HEAD", "BISECT_HEAD"};
    // These heads, and names under refs/bisect/, refs/worktree/ and refs/rewritten/, belong to the
    // worktree's own gitDir_; everything else is shared through commonDir_.
    if (std::find(std::begin(kHeads), std::end(kHeads), name) != std::end(kHeads))
        return true;
    return name.starts_with("refs/bisect/") || name.starts_with("refs/worktree/") ||
           name.starts_with("refs/rewritten/");
}

const fs::path& RefStore::rootFor(std::string_view name) const {
    return isPerWorktree(name) ? gitDir_ : commonDir_;
}

fs::path RefStore::pathOf(std::string_view name) const {
    return joinName(rootFor(name), name);
}

std::optional<Ref> RefStore::read(std::string_view name) const {
    // Unsafe names read as absent instead of throwing, so they never reach pathOf.
    if (!isSafeRefName(name))
        return std::nullopt;
    const auto loose = GitFs::instance().file(pathOf(name));
    // A loose file shadows any packed entry of the same name.
    if (loose.exists())
        return Ref{std::string(name), parseLoose(name, loose.readAsString())};
    const auto packed = readPackedRefs();
    const auto it = packed.find(std::string(name));
    if (it == packed.end())
        return std::nullopt;
    return Ref{it->first, DirectRef{it->second}};
}

std::optional<ObjectId> RefStore::resolve(std::string_view name) const {
    std::string current(name);
    // Follows symbolic targets: HEAD to refs/heads/main to an id takes two reads. A chain still
    // unresolved after ten reads is reported as endless.
    for (int reads = 0; reads < 10; ++reads) {
        const auto ref = read(current);
        if (!ref)
            return std::nullopt;
        if (const auto* id = ref->id())
            return *id;
        current = *ref->symbolicTarget();
    }
    throw FormatError("symbolic ref chain from " + std::string(name) + " does not end");
}

std::map<std::string, ObjectId> RefStore::readPackedRefs() const {
    std::map<std::string, ObjectId> refs;
    const auto file = GitFs::instance().file(commonDir_ / "packed-refs");
    if (!file.exists())
        return refs;
    for (const auto& line : file.readAsLines()) {
        const auto entry = packedEntry(line);
        // Packed names that fail the safe-name check are dropped instead of failing the whole
        // read.
        if (!entry || !isSafeRefName(entry->second))
            continue;
        // A later line for the same name overrides an earlier one.
        refs.insert_or_assign(std::string(entry->second), entry->first);
    }
    return refs;
}

std::vector<Ref> RefStore::list(std::string_view prefix) const {
    std::map<std::string, Ref> found;
    // Packed entries go in first so loose files read below replace them by name; the map also
    // returns the refs sorted by name.
    for (auto& [name, id] : readPackedRefs()) {
        if (name.starts_with(prefix))
            found.insert_or_assign(name, Ref{name, DirectRef{id}});
    }
    const auto refsDir = GitFs::instance().directory(commonDir_ / "refs");
    if (refsDir.exists()) {
        for (const auto& entity : refsDir.list(/*recursive=*/true)) {
            if (entity.kind != GitFsEntityKind::file)
                continue;
            auto name = entity.path.lexically_relative(commonDir_).generic_string();
            // Names use "/" whatever the platform separator, so they match the prefix and the
            // packed names.
            std::replace(name.begin(), name.end(), '\\', '/');
            if (!name.starts_with(prefix) || !isSafeRefName(name))
                continue;
            if (auto ref = read(name))
                found.insert_or_assign(name, std::move(*ref));
        }
    }
    std::vector<Ref> refs;
    refs.reserve(found.size());
    for (auto& [name, ref] : found)
        refs.push_back(std::move(ref));
    return refs;
}

std::optional<std::string> RefStore::currentBranch() const {
    const auto ref = head();
    if (!ref || !ref->isSymbolic())
        return std::nullopt;
    return *ref->symbolicTarget();
}

bool RefStore::isDetached() const {
    const auto ref = head();
    return ref && !ref->isSymbolic();
}

Reflog RefStore::reflogFor(std::string_view name) const {
    return Reflog::read(rootFor(name), name);
}

void RefStore::write(std::string_view name, const ObjectId& id,
                     const std::optional<std::string>& reflogMessage,
                     const std::optional<RefExpectation>& expected) {
    requireUpdatableRefName(name);
    std::optional<ObjectId> old;
    // Read under the lock: a value read before it was taken may be stale
    // by now, and writing over it would lose another program's update.
    replaceThroughLock(pathOf(name), id.hex() + "\n", [&] {
        old = currentValueOf(name);
        // A mismatch throws inside the callback, before the lock is written, so the guard removes
        // the lock and the reference stays as it was.
        if (expected && old != expected->id) {
            const auto text = [](const std::optional<ObjectId>& value) {
                return value ? value->hex() : std::string("nothing");
            };
            throw StateError(std::string(name) + " moved to " + text(old) + " while it was at " +
                             text(expected->id) + " here; it was left unchanged");
        }
    });
    // Runs only after the rename succeeded; log returns early when no message was given.
    log(name, old, id, reflogMessage);
}

void RefStore::writeSymbolic(std::string_view target,
                             const std::optional<std::string>& reflogMessage) {
    requireUpdatableRefName(target);
    // A damaged HEAD only loses its reflog's old value: writing a sound
    // one is how it is repaired.
    std::optional<ObjectId> old;
    try {
        old = resolve("HEAD");
    } catch (const FormatError&) {
    }
    writeAtomically("HEAD", "ref: " + std::string(target) + "\n");
    // An unborn target resolves to nothing, so switching to a branch that does not exist yet
    // writes no reflog line.
    if (const auto now = resolve("HEAD"))
        log("HEAD", old, *now, reflogMessage);
}

void RefStore::writeAtomically(std::string_view name, std::string_view text) {
    // Checks only safety, not updatability, unlike write and writeSymbolic.
    requireSafeRefName(name);
    replaceThroughLock(pathOf(name), text);
}

void RefStore::replaceThroughLock(const fs::path& file, std::string_view text,
                                  const std::function<void()>& underLock) const {
    auto& gitFs = GitFs::instance();
    // Creates the parent directories first, so a new nested reference has a place for its lock.
    gitFs.directory(file.parent_path()).create();
    const auto lock = gitFs.file(lockPathOf(file));
    try {
        lock.create();
    } catch (const GitFsException& e) {
        // Only an existing lock means someone else holds it; any other
        // failure is reported as what it is. The creation's own answer
        // decides: the holder may have renamed its lock away since.
        if (e.alreadyExists())
            throw RefLockedException(displayPath(file));
        throw;
    }
    // From here on, any exception, including one from underLock, removes the lock through the
    // guard.
    LockGuard guard(lock.path());
    if (underLock)
        underLock();
    lock.writeAsString(text);
    // Renaming the finished lock over the file is the only step that changes the reference.
    lock.rename(file);
    guard.release();
}

std::string RefStore::displayPath(const fs::path& file) const {
    // With commonDir_ "/r/.git", "/r/.git/refs/heads/main" is shown as "refs/heads/main"; other
    // files are shown relative to gitDir_.
    const auto& base = strictlyInside(file, commonDir_) ? commonDir_ : gitDir_;
    return file.lexically_normal().lexically_relative(base.lexically_normal()).string();
}

void RefStore::log(std::string_view name, const std::optional<ObjectId>& oldId,
                   const ObjectId& newId, const std::optional<std::string>& message) {
    if (!message)
        return;
    requireSafeRefName(name);
    const auto path = Reflog::pathOf(rootFor(name), name);
    // HEAD, heads, remote-tracking refs and notes always get a log; other names only when their
    // log already exists.
    const bool logged = name == "HEAD" || name.starts_with("refs/heads/") ||
                        name.starts_with("refs/remotes/") || name.starts_with("refs/notes/") ||
                        GitFs::instance().file(path).exists();
    // Without an identity source, or when it yields nothing, the update stays unlogged.
    if (!logged || !identity_)
        return;
    const auto who = identity_();
    if (!who)
        return;
    // A reference that had no value is logged as moving from the zero id.
    const ReflogEntry entry{oldId.value_or(ObjectId::zero()), newId, *who, oneLine(*message)};
    const auto line = entry.line();
    appendLine(path, line);
    // Updating the checked-out branch also appends the same line to HEAD's log.
    if (name != "HEAD" && currentBranch() == name) {
        appendLine(Reflog::pathOf(rootFor("HEAD"), "HEAD"), line);
    }
}

bool RefStore::deleteRef(std::string_view name) {
    requireSafeRefName(name);
    auto& gitFs = GitFs::instance();
    const auto packedPath = commonDir_ / "packed-refs";
    const auto packedFile = gitFs.file(packedPath);

    // Rebuilds packed-refs without `name`; nothing when it holds no entry.
    const auto without = [&]() -> std::optional<std::string> {
        if (!packedFile.exists())
            return std::nullopt;
        std::string kept;
        bool dropped = false, droppedPrevious = false;
        for (const auto& line : packedFile.readAsLines()) {
            // A "^" line belongs to the entry above it, so it is dropped with that entry and kept
            // otherwise.
            const bool peeled = !line.empty() && line.front() == '^';
            const bool drop = (peeled && droppedPrevious) ||
                              (line.find(' ') == ObjectId::kHexSize &&
                               trim(std::string_view(line).substr(ObjectId::kHexSize + 1)) == name);
            // Only a dropped named entry lets the next peel line be dropped.
            droppedPrevious = drop && !peeled;
            if (drop) {
                dropped = true;
                continue;
            }
            kept += line;
            kept += '\n';
        }
        if (!dropped)
            return std::nullopt;
        return kept;
    };

    // The packed-refs lock is taken before anything changes, so a refused
    // deletion leaves the reference, its loose file and its reflog as they
    // were.
    std::optional<LockGuard> guard;
    std::optional<std::string> rewritten;
    // The first pass only decides whether packed-refs needs its lock; a reference found only as a
    // loose file takes no packed lock.
    if (without()) {
        const auto lock = gitFs.file(lockPathOf(packedPath));
        try {
            lock.create();
        } catch (const GitFsException& e) {
            if (e.alreadyExists())
                throw RefLockedException(displayPath(packedPath));
            throw;
        }
        guard.emplace(lock.path());
        // Computed again under the lock, since packed-refs may have changed between the first read
        // and the lock's creation.
        rewritten = without();
    }
    // The reflog and loose file go first and packed-refs is replaced last; if either removal
    // throws, the guard removes the packed lock.
    deleteReflog(name);
    const bool looseExisted = deleteLoose(name);
    if (rewritten) {
        const auto lock = gitFs.file(lockPathOf(packedPath));
        lock.writeAsString(*rewritten);
        lock.rename(packedPath);
        guard->release();
    }
    // True when anything was removed: a loose file, a packed entry, or both.
    return looseExisted || rewritten.has_value();
}

bool RefStore::deleteLoose(std::string_view name) {
    requireSafeRefName(name);
    const auto path = pathOf(name);
    const auto file = GitFs::instance().file(path);
    // A missing file returns false, so deleteRef can tell whether anything loose was there.
    if (!file.exists())
        return false;
    file.remove();
    // Emptied folders are removed up to, but not including, commonDir_/refs.
    pruneEmptyDirectories(path.parent_path(), commonDir_ / "refs");
    return true;
}

void RefStore::deleteReflog(std::string_view name) {
    requireSafeRefName(name);
    const auto& root = rootFor(name);
    const auto path = Reflog::pathOf(root, name);
    const auto file = GitFs::instance().file(path);
    if (!file.exists())
        return;
    file.remove();
    // Emptied log folders would stand in the way of a later reference whose
    // name is one of those folders.
    pruneEmptyDirectories(path.parent_path(), root / "logs" / "refs");
}

}  // namespace veltrin
