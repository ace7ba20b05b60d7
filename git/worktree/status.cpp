#include "git/worktree/status.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/fs/git_fs_exception.h"
#include "git/index/git_index.h"
#include "git/objects/git_object.h"
#include "git/objects/sha1.h"
#include "git/repository/repository.h"
#include "git/repository/repository_layout.h"
#include "git/repository/revision_resolver.h"
#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

RepositoryStatus computeStatus(Repository& repository, bool includeUntracked, int depth);

[[noreturn]] void failWith(int error, const std::string& path) {
    throw GitFsException(std::strerror(error), path);
}

// ---- File access ----
//
// Status makes one metadata call per tracked file and lists every folder of
// the work tree, so it talks to the system directly with plain C strings
// instead of building a path object per call. Failures surface as
// GitFsException like every other file access.

enum class PathKind { missing, regular, link, directory, other };

struct PathStat {
    PathKind kind = PathKind::missing;
    std::int64_t mtimeSeconds = 0;
    std::uint64_t size = 0;
};

PathStat fromStat(const struct stat& st) {
    PathStat out;
    out.mtimeSeconds = st.st_mtim.tv_sec;
    out.size = static_cast<std::uint64_t>(st.st_size);
    if (S_ISREG(st.st_mode))
        out.kind = PathKind::regular;
    else if (S_ISLNK(st.st_mode))
        out.kind = PathKind::link;
    else if (S_ISDIR(st.st_mode))
        out.kind = PathKind::directory;
    else
        out.kind = PathKind::other;
    return out;
}

PathStat statPath(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failWith(errno, path);
    }
    return fromStat(st);
}

// Reads a whole file; `sizeHint` (its size when last seen, 0 when not
// known) sizes the buffer so that the usual case takes one read into place
// and one more that finds the end.
Bytes readRegularFile(const std::string& path, std::uint64_t sizeHint = 0) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failWith(errno, path);
    Bytes out(static_cast<std::size_t>(sizeHint > 0 ? sizeHint + 1 : 4096), '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == out.size())
            out.resize(out.size() * 2);
        const auto n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            failWith(error, path);
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(used);
    return out;
}

// A link's content is its target text, as git stores it.
Bytes readLinkTarget(const std::string& path, std::uint64_t sizeHint) {
    std::string out(std::max<std::uint64_t>(sizeHint, 64) + 1, '\0');
    for (;;) {
        const auto n = ::readlink(path.c_str(), out.data(), out.size());
        if (n < 0)
            failWith(errno, path);
        if (static_cast<std::size_t>(n) < out.size()) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        out.resize(out.size() * 2);
    }
}

struct DirEntry {
    std::string name;
    PathKind kind;
};

// A file descriptor, closed when this goes away.
struct FolderHandle {
    int fd = -1;
    FolderHandle() = default;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle() { close(); }
    void close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// The entries of the folder `name`, looked up from the folder `parentFd`
// (AT_FDCWD for a path from the current folder), in the order the system
// gives them; nothing when it does not exist. `diskPath` names the folder
// in errors. The folder stays open in `folder`, so that its subfolders can
// be opened by their names alone. The entries are read in blocks into
// `buffer` with no further calls per folder.
std::vector<DirEntry> listFolder(int parentFd, const char* name, const std::string& diskPath,
                                 FolderHandle& folder, std::vector<char>& buffer) {
    std::vector<DirEntry> out;
    folder.fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return out;
        failWith(errno, diskPath);
    }
    buffer.resize(32768);
    for (;;) {
        const auto n = ::getdents64(folder.fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWith(errno, diskPath);
        }
        if (n == 0)
            return out;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(n);) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + offset);
            offset += entry->d_reclen;
            const char* entryName = entry->d_name;
            if (entryName[0] == '.' &&
                (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
                continue;
            PathKind kind;
            switch (entry->d_type) {
                case DT_REG:
                    kind = PathKind::regular;
                    break;
                case DT_LNK:
                    kind = PathKind::link;
                    break;
                case DT_DIR:
                    kind = PathKind::directory;
                    break;
                case DT_UNKNOWN: {
                    struct stat st;
                    if (::fstatat(folder.fd, entryName, &st, AT_SYMLINK_NOFOLLOW) == 0)
                        kind = fromStat(st).kind;
                    else if (errno == ENOENT || errno == ENOTDIR)
                        kind = PathKind::missing;
                    else
                        failWith(errno, diskPath + "/" + entryName);
                    break;
                }
                default:
                    kind = PathKind::other;
                    break;
            }
            out.push_back({entryName, kind});
        }
    }
}

// ---- Comparing HEAD with the index ----

struct FlatEntry {
    std::string path;
    FileMode mode;
    ObjectId id;
};

// The trees the stage-0 entries would make, by folder ("" for the top),
// with each folder's range of entries. A HEAD subtree with the same id
// holds exactly those entries, so neither side needs to be looked at.
struct IndexTrees {
    struct Folder {
        ObjectId id;
        std::size_t begin;
        std::size_t end;
    };
    std::unordered_map<std::string, Folder> folders;
};

// Builds the tree of entries[begin, end), all below `folder` (whose path
// with "/" is `prefixLength` bytes); false when an entry cannot be put in
// a tree (a mode outside the table).
bool buildIndexTree(const std::vector<const IndexEntry*>& entries, std::size_t begin,
                    std::size_t end, std::size_t prefixLength, const std::string& folder,
                    IndexTrees& out, ObjectId& id) {
    std::vector<TreeEntry> items;
    for (std::size_t i = begin; i < end;) {
        const std::string_view rest = std::string_view(entries[i]->path).substr(prefixLength);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
            FileMode mode;
            if (rest.empty() || !fileModeFromNumeric(entries[i]->mode, mode) ||
                mode == FileMode::tree)
                return false;
            items.push_back({mode, std::string(rest), entries[i]->id});
            ++i;
            continue;
        }
        if (slash == 0)
            return false;
        const auto withSlash = rest.substr(0, slash + 1);
        std::size_t j = i + 1;
        while (j < end &&
               std::string_view(entries[j]->path).substr(prefixLength, slash + 1) == withSlash)
            ++j;
        const std::string name(rest.substr(0, slash));
        ObjectId subtree;
        if (!buildIndexTree(entries, i, j, prefixLength + slash + 1,
                            folder.empty() ? name : folder + "/" + name, out, subtree))
            return false;
        items.push_back({FileMode::tree, name, subtree});
        i = j;
    }
    id = hashObject(ObjectKind::tree, Tree::build(std::move(items)).content());
    out.folders[folder] = {id, begin, end};
    return true;
}

// HEAD's entries below `tree` as paths. Subtrees equal to the index's own
// tree for that folder are not read; their index entries are marked settled.
void flatten(const Repository& repository, const Tree& tree, const std::string& prefix,
             std::vector<FlatEntry>& out, const IndexTrees* indexTrees,
             std::vector<char>& settled) {
    for (const auto& entry : tree.entries) {
        std::string path = prefix + decodeUtf8Lossy(entry.name);
        if (entry.mode == FileMode::tree) {
            if (indexTrees) {
                const auto found = indexTrees->folders.find(path);
                if (found != indexTrees->folders.end() && found->second.id == entry.id) {
                    std::fill(settled.begin() + static_cast<std::ptrdiff_t>(found->second.begin),
                              settled.begin() + static_cast<std::ptrdiff_t>(found->second.end), 1);
                    continue;
                }
            }
            const auto subtree = repository.objects().readTyped<Tree>(entry.id);
            flatten(repository, subtree, path + "/", out, indexTrees, settled);
        } else {
            out.push_back({std::move(path), entry.mode, entry.id});
        }
    }
}

std::string octal(std::uint32_t mode) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%o", mode);
    return buffer;
}

// ---- Comparing the index with the work tree ----

// Splits [0, count) into contiguous chunks, one per thread, and calls
// body(begin, end) for each; with one thread the caller does it all. Every
// thread is joined before this returns; the failure of the earliest chunk
// is rethrown. A thread that cannot be started leaves its chunk to the
// caller.
template <class Body>
void forChunks(std::size_t count, unsigned threads, const Body& body) {
    if (threads <= 1 || count < 2) {
        body(std::size_t{0}, count);
        return;
    }
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    const std::size_t chunk = (count + threads - 1) / threads;
    auto run = [&](unsigned t, std::size_t begin, std::size_t end) {
        try {
            body(begin, end);
        } catch (...) {
            errors[t] = std::current_exception();
        }
    };
    // Chunk 0 runs on the caller once the others are started.
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t begin = t * chunk;
        const std::size_t end = std::min(count, begin + chunk);
        if (begin >= end)
            break;
        try {
            pool.emplace_back(run, t, begin, end);
        } catch (const std::system_error&) {
            run(t, begin, end);
        }
    }
    run(0, 0, std::min(count, chunk));
    for (auto& thread : pool)
        thread.join();
    for (const auto& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// Threads for `count` items of which each thread should get at least
// `perThread`: at most one per core and at most 8.
unsigned threadsFor(std::size_t count, std::size_t perThread) {
    const unsigned cores = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<unsigned>(std::clamp<std::size_t>(count / perThread, 1, cores));
}

// Whether `path` names a file right inside the folder `parent`.
bool directlyIn(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() + 1 && path[parent.size()] == '/' &&
           path.compare(0, parent.size(), parent) == 0 &&
           path.find('/', parent.size() + 1) == std::string_view::npos;
}

// Metadata of paths[begin, end), relative to `top`. Lookups start at the
// work tree's folder, so the system does not resolve its path again for
// every file. The files of one folder sit together in index order; where
// many follow one another, their folder is opened once and each is looked
// up by its name alone (for a few files the two extra calls cost more than
// they save). Paths of unusual shape (a leading or trailing "/") are
// looked up whole.
void statRange(const std::string& top, const std::vector<std::string_view>& paths,
               std::size_t begin, std::size_t end, std::vector<PathStat>& out) {
    constexpr std::size_t kFolderRun = 16;
    FolderHandle topFolder;
    topFolder.fd = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (topFolder.fd < 0)
        failWith(errno, top);
    FolderHandle folder;
    std::string_view folderPath;
    bool folderSeen = false;
    int folderError = 0;
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view path = paths[i];
        const auto slash = path.rfind('/');
        int base = topFolder.fd;
        std::string_view leaf = path;
        if (slash != std::string_view::npos && slash > 0 && slash + 1 < path.size()) {
            const auto parent = path.substr(0, slash);
            if (!folderSeen || parent != folderPath) {
                folder.close();
                folderPath = parent;
                folderSeen = true;
                folderError = 0;
                std::size_t run = 1;
                while (run < kFolderRun && i + run < end && directlyIn(paths[i + run], parent))
                    ++run;
                if (run == kFolderRun) {
                    name.assign(parent);
                    folder.fd =
                        ::openat(topFolder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                    folderError = folder.fd < 0 ? errno : 0;
                }
            }
            if (folderError != 0) {
                // The same answer a lookup of the whole path gets.
                if (folderError == ENOENT || folderError == ENOTDIR) {
                    out[i] = {};
                    continue;
                }
                failWith(folderError, top + "/" + std::string(path));
            }
            if (folder.fd >= 0) {
                base = folder.fd;
                leaf = path.substr(slash + 1);
            }
        }
        name.assign(leaf);
        struct stat st;
        if (::fstatat(base, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                out[i] = {};
                continue;
            }
            failWith(errno, top + "/" + std::string(path));
        }
        out[i] = fromStat(st);
    }
}

// Metadata of every path, on a few threads for large indexes. Each thread
// writes only its own slots.
std::vector<PathStat> statAll(const std::string& top, const std::vector<std::string_view>& paths) {
    std::vector<PathStat> out(paths.size());
    const unsigned threads = paths.size() < 4096 ? 1 : threadsFor(paths.size(), 1);
    forChunks(paths.size(), threads,
              [&](std::size_t begin, std::size_t end) { statRange(top, paths, begin, end, out); });
    return out;
}

// The Git directory a submodule folder's ".git" names, if any.
std::optional<fs::path> submoduleGitDir(const fs::path& folder) {
    const auto dotGit = folder / ".git";
    const auto kind = statPath(dotGit.string()).kind;
    if (kind == PathKind::directory)
        return dotGit;
    if (kind != PathKind::regular)
        return std::nullopt;
    auto text = readRegularFile(dotGit.string());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.rfind("gitdir:", 0) != 0)
        return std::nullopt;
    std::string target = text.substr(7);
    target.erase(0, target.find_first_not_of(" \t\r\n"));
    fs::path path(target);
    return path.is_absolute() ? path : folder / path;
}

// A checked-out submodule differs when its HEAD is not the recorded commit
// or its own status is not empty; an empty or uninitialised folder does
// not differ.
bool submoduleDiffers(const fs::path& folder, const ObjectId& recorded, int depth) {
    const auto gitDir = submoduleGitDir(folder);
    if (!gitDir || !looksLikeGitDirectory(*gitDir))
        return false;
    auto sub = Repository::at(*gitDir, folder);
    const auto head = headId(sub);
    if (!head || *head != recorded)
        return true;
    if (depth > 8)
        return false;
    return !computeStatus(sub, true, depth + 1).entries.empty();
}

// ---- Walking the work tree for untracked paths ----

// An index path as the walk sees it. Every stage counts as tracked, so a
// path whose entries are all conflict stages is not also untracked.
struct TrackedPath {
    std::string_view path;
    bool gitlink;  // mode 160000: a submodule
};

// Index paths in byte order (index order; sorted here when a hand-made
// index is not), so that the paths below one folder form one range.
std::vector<TrackedPath> trackedPathsOf(const GitIndex& index) {
    std::vector<TrackedPath> out;
    out.reserve(index.entries.size());
    for (const auto& entry : index.entries)
        out.push_back({entry.path, entry.mode == 0160000});
    auto less = [](const TrackedPath& a, const TrackedPath& b) { return a.path < b.path; };
    if (!std::is_sorted(out.begin(), out.end(), less))
        std::stable_sort(out.begin(), out.end(), less);
    return out;
}

class Walker {
public:
    // Folders this deep and deeper are closed once listed and their
    // subfolders opened by path, which bounds the open folders.
    static constexpr int kOpenFolderDepth = 64;

    Walker(std::string top, const std::vector<TrackedPath>& tracked)
        : top_(std::move(top)), tracked_(tracked) {}

    // Appends the untracked paths of the work tree to `out`.
    void walkTop(const IgnoreRules& rules, std::vector<std::string>& out) {
        walk("", AT_FDCWD, top_.c_str(), 0, tracked_.size(), rules, out, false, 0);
    }

private:
    // Appends the untracked paths below `directory` ("" or ending in "/")
    // to `out`; with `firstOnly`, stops after the first one. The folder is
    // `name` looked up from `parentFd`; tracked_[first, last) are the
    // tracked paths below it. Answers true, adding nothing, when the
    // folder (not the top) holds a ".git" entry: it is a nested repository.
    bool walk(const std::string& directory, int parentFd, const char* name, std::size_t first,
              std::size_t last, const IgnoreRules& rules, std::vector<std::string>& out,
              bool firstOnly, int depth) {
        const std::string diskPath = directory.empty() ? top_ : top_ + "/" + directory;
        FolderHandle folder;
        auto entries = listFolder(parentFd, name, diskPath, folder, buffer_);
        if (depth >= kOpenFolderDepth)
            folder.close();
        if (!directory.empty()) {
            for (const auto& entry : entries) {
                if (entry.name == ".git")
                    return true;
            }
        }
        const IgnoreRules* active = &rules;
        std::optional<IgnoreRules> nested;
        if (!directory.empty()) {
            for (const auto& entry : entries) {
                if (entry.name == ".gitignore" &&
                    (entry.kind == PathKind::regular || entry.kind == PathKind::link)) {
                    nested = rules;
                    nested->addFile(diskPath + "/.gitignore",
                                    directory.substr(0, directory.size() - 1));
                    active = &*nested;
                    break;
                }
            }
        }
        const std::size_t prefix = directory.size();
        std::string path = directory;
        std::string key;
        for (const auto& entry : entries) {
            if (directory.empty() && entry.name == ".git")
                continue;
            // The first tracked path at or after this name in the folder.
            const std::size_t at = lowerBound(first, last, prefix, entry.name);
            auto sameName = [&](std::size_t i) {
                return i < last && tracked_[i].path.size() == prefix + entry.name.size() &&
                       tracked_[i].path.compare(prefix, entry.name.size(), entry.name) == 0;
            };
            if (entry.kind != PathKind::directory) {
                if (sameName(at))
                    continue;
                path.resize(prefix);
                path += entry.name;
                if (active->decide(path, false) != true) {
                    out.push_back(path);
                    if (firstOnly)
                        return false;
                }
                continue;
            }
            // A submodule's folder: its content is its own.
            bool submodule = false;
            for (std::size_t i = at; sameName(i) && !submodule; ++i)
                submodule = tracked_[i].gitlink;
            if (submodule)
                continue;
            path.resize(prefix);
            path += entry.name;
            if (active->decide(path, true) == true)
                continue;
            // The tracked paths below this folder: those that continue the
            // name with "/".
            key.assign(entry.name);
            key += '/';
            const std::size_t below = lowerBound(at, last, prefix, key);
            const std::size_t belowEnd =
                std::partition_point(tracked_.begin() + static_cast<std::ptrdiff_t>(below),
                                     tracked_.begin() + static_cast<std::ptrdiff_t>(last),
                                     [&](const TrackedPath& t) {
                                         return t.path.compare(prefix, key.size(), key) == 0;
                                     }) -
                tracked_.begin();
            const std::string subdirectory = path + "/";
            const bool open = folder.fd >= 0;
            const int childParent = open ? folder.fd : AT_FDCWD;
            const std::string childDiskPath = open ? std::string() : top_ + "/" + subdirectory;
            const char* childName = open ? entry.name.c_str() : childDiskPath.c_str();
            // A nested repository, or a folder without tracked content, is
            // reported as a whole (the latter only when it holds something
            // untracked); other folders are walked into.
            bool report;
            if (below < belowEnd) {
                const auto before = out.size();
                report = walk(subdirectory, childParent, childName, below, belowEnd, *active, out,
                              firstOnly, depth + 1);
                if (firstOnly && out.size() > before)
                    return false;
            } else {
                std::vector<std::string> found;
                report = walk(subdirectory, childParent, childName, below, below, *active, found,
                              true, depth + 1) ||
                         !found.empty();
            }
            if (report) {
                out.push_back(subdirectory);
                if (firstOnly)
                    return false;
            }
        }
        return false;
    }

    // The first of tracked_[first, last), all of which begin with the same
    // `prefix` bytes, whose rest is not less than `key`.
    std::size_t lowerBound(std::size_t first, std::size_t last, std::size_t prefix,
                           std::string_view key) const {
        return std::partition_point(tracked_.begin() + static_cast<std::ptrdiff_t>(first),
                                    tracked_.begin() + static_cast<std::ptrdiff_t>(last),
                                    [&](const TrackedPath& t) {
                                        return t.path.compare(prefix, std::string_view::npos, key) <
                                               0;
                                    }) -
               tracked_.begin();
    }

    std::string top_;
    const std::vector<TrackedPath>& tracked_;
    std::vector<char> buffer_;  // listing blocks, reused folder after folder
};

char letter(const std::optional<ChangeKind>& change) {
    if (!change)
        return ' ';
    switch (*change) {
        case ChangeKind::added:
            return 'A';
        case ChangeKind::deleted:
            return 'D';
        case ChangeKind::modified:
            return 'M';
        case ChangeKind::typeChanged:
            return 'T';
        case ChangeKind::renamed:
            return 'R';
    }
    return ' ';
}

}  // namespace

bool utf16PathLess(std::string_view a, std::string_view b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Lead bytes of U+E000..U+FFFF against those of the supplementary
        // planes (surrogate pairs, which sort lower in UTF-16).
        const bool xHighBmp = x == 0xEE || x == 0xEF;
        const bool yHighBmp = y == 0xEE || y == 0xEF;
        const bool xSupplementary = x >= 0xF0 && x <= 0xF4;
        const bool ySupplementary = y >= 0xF0 && y <= 0xF4;
        if (xHighBmp && ySupplementary)
            return false;
        if (xSupplementary && yHighBmp)
            return true;
        return x < y;
    }
    return a.size() < b.size();
}

std::string StatusEntry::code() const {
    if (conflicted)
        return "UU";
    if (untracked)
        return "??";
    return {letter(staged), letter(unstaged)};
}

std::string StatusEntry::toString() const {
    return code() + " " + path;
}

FileState StatusEntry::fileState() const {
    if (conflicted)
        return FileState::conflicted;
    if (untracked)
        return FileState::untracked;
    if (unstaged)
        return fileStateOf(unstaged);
    return fileStateOf(staged);
}

std::vector<StatusEntry> RepositoryStatus::untracked() const {
    std::vector<StatusEntry> out;
    for (const auto& entry : entries) {
        if (entry.untracked)
            out.push_back(entry);
    }
    return out;
}

std::string RepositoryStatus::toString() const {
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty())
            out += '\n';
        out += entry.toString();
    }
    return out;
}

namespace {

RepositoryStatus computeStatus(Repository& repository, bool includeUntracked, int depth) {
    if (!repository.workTree())
        throw StateError("a bare repository has no working tree to compare");
    const std::string top = repository.workTree()->string();

    // 1. The index and the second it was written in.
    const auto indexFile = (repository.gitDir() / "index").string();
    const auto indexStat = statPath(indexFile);
    std::optional<std::int64_t> indexTime;
    GitIndex index;
    if (indexStat.kind != PathKind::missing) {
        indexTime = indexStat.mtimeSeconds;
        if (auto opened = repository.index())
            index = std::move(*opened);
    }

    // The untracked walk needs only the index and the ignore rules, so it
    // runs on its own thread while HEAD, the index and the stat data are
    // compared here; it is joined before anything is returned.
    std::vector<std::string> untracked;
    std::vector<TrackedPath> tracked;
    std::optional<IgnoreRules> rules;
    std::exception_ptr walkError;
    std::thread walker;
    struct JoinOnExit {
        std::thread& thread;
        ~JoinOnExit() {
            if (thread.joinable())
                thread.join();
        }
    } joinOnExit{walker};
    if (includeUntracked) {
        rules = loadIgnoreRules(*repository.workTree(), repository.gitDir(), repository.config());
        walker = std::thread([&] {
            try {
                tracked = trackedPathsOf(index);
                Walker(top, tracked).walkTop(*rules, untracked);
            } catch (...) {
                walkError = std::current_exception();
            }
        });
    }

    // 3. Conflicted paths and stage-0 entries.
    std::unordered_set<std::string_view> conflicted;
    std::vector<const IndexEntry*> ordinary;
    ordinary.reserve(index.entries.size());
    for (const auto& entry : index.entries) {
        if (entry.stage != MergeStage::ordinary)
            conflicted.insert(entry.path);
        else
            ordinary.push_back(&entry);
    }
    auto isConflicted = [&](std::string_view path) {
        return !conflicted.empty() && conflicted.count(path) > 0;
    };

    struct Change {
        std::optional<ChangeKind> staged;
        std::optional<ChangeKind> unstaged;
    };
    std::unordered_map<std::string_view, Change> changes;

    // 2. HEAD's tree, flattened, leaving out the folders whose tree equals
    // the one the index would write for them (nothing differs there).
    std::vector<const IndexEntry*> indexSide = ordinary;
    auto pathLess = [](const IndexEntry* a, const IndexEntry* b) { return a->path < b->path; };
    const bool indexInOrder = std::is_sorted(indexSide.begin(), indexSide.end(), pathLess);
    std::vector<char> settled(indexSide.size(), 0);
    std::vector<FlatEntry> head;
    if (const auto headId = repository.refs().resolve("HEAD")) {
        if (const auto tree = treeOfObject(repository, *headId)) {
            IndexTrees indexTrees;
            ObjectId rootId;
            const bool haveTrees = indexInOrder && buildIndexTree(indexSide, 0, indexSide.size(), 0,
                                                                  "", indexTrees, rootId);
            if (haveTrees && rootId == tree->id())
                std::fill(settled.begin(), settled.end(), 1);
            else
                flatten(repository, *tree, "", head, haveTrees ? &indexTrees : nullptr, settled);
        }
    }

    // 4. Staged pass, as one merge of two path-ordered lists. Tree order
    // is byte order of the full paths, and so is index order; a list that
    // is not in order (replaced name bytes, a hand-made index) is sorted.
    {
        if (!indexInOrder)
            std::sort(indexSide.begin(), indexSide.end(), pathLess);
        auto flatLess = [](const FlatEntry& a, const FlatEntry& b) { return a.path < b.path; };
        if (!std::is_sorted(head.begin(), head.end(), flatLess))
            std::sort(head.begin(), head.end(), flatLess);
        std::size_t h = 0, x = 0;
        for (;;) {
            while (x < indexSide.size() && settled[x])
                ++x;
            if (h == head.size() && x == indexSide.size())
                break;
            int order;
            if (h == head.size())
                order = 1;
            else if (x == indexSide.size())
                order = -1;
            else
                order = head[h].path.compare(indexSide[x]->path);
            if (order < 0) {
                const auto& flat = head[h++];
                if (!isConflicted(flat.path))
                    changes[flat.path].staged = ChangeKind::deleted;
            } else if (order > 0) {
                const IndexEntry& entry = *indexSide[x++];
                // An intent-to-add entry records no content yet: it shows
                // in the work-tree column only.
                if (!isConflicted(entry.path) && !entry.intentToAdd)
                    changes[entry.path].staged = ChangeKind::added;
            } else {
                const auto& flat = head[h++];
                const IndexEntry& entry = *indexSide[x++];
                if (isConflicted(flat.path) || entry.intentToAdd)
                    continue;
                if (entry.id != flat.id) {
                    changes[flat.path].staged = ChangeKind::modified;
                } else if (modeText(flat.mode) != modeText(parseFileMode(octal(entry.mode)))) {
                    changes[flat.path].staged = ChangeKind::typeChanged;
                }
            }
        }
    }

    // 5. Work-tree pass.
    std::vector<const IndexEntry*> candidates;
    std::vector<std::string_view> relativePaths;
    candidates.reserve(ordinary.size());
    relativePaths.reserve(ordinary.size());
    for (const IndexEntry* entry : ordinary) {
        if (entry->skipWorktree || isConflicted(entry->path))
            continue;
        candidates.push_back(entry);
        relativePaths.push_back(entry->path);
    }
    const auto stats = statAll(top, relativePaths);

    // What the metadata alone says of each candidate; the contents of the
    // files it cannot settle are read and hashed on a few threads.
    enum class Check : char { clean, deleted, added, submodule, content };
    std::vector<Check> checks(candidates.size(), Check::clean);
    std::vector<std::size_t> toHash;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const IndexEntry& entry = *candidates[i];
        const PathStat& st = stats[i];
        if (entry.mode == 0160000 && st.kind == PathKind::directory) {
            if (!entry.intentToAdd)
                checks[i] = Check::submodule;
        } else if (st.kind != PathKind::regular && st.kind != PathKind::link) {
            checks[i] = Check::deleted;
        } else if (entry.intentToAdd) {
            checks[i] = Check::added;
        } else {
            const bool racy = indexTime && std::int64_t(entry.mtimeSeconds) >= *indexTime;
            if (racy || st.mtimeSeconds != std::int64_t(entry.mtimeSeconds) ||
                st.size != entry.size) {
                checks[i] = Check::content;
                toHash.push_back(i);
            }
        }
    }
    // Each hashed file's verdict, or the failure met reading it; both are
    // taken below in index order, so the failure raised is the first in
    // index order, as when the files are read one after another.
    std::vector<char> differs(toHash.size(), 0);
    std::vector<std::exception_ptr> hashErrors(toHash.size());
    if (!toHash.empty()) {
        // Loaded here, once, before the threads read them.
        const Attributes* attributes = nullptr;
        std::exception_ptr attributesError;
        try {
            attributes = &repository.attributes();
        } catch (...) {
            attributesError = std::current_exception();
        }
        forChunks(
            toHash.size(), threadsFor(toHash.size(), 32), [&](std::size_t begin, std::size_t end) {
                for (std::size_t k = begin; k < end; ++k) {
                    if (attributesError) {
                        hashErrors[k] = attributesError;
                        continue;
                    }
                    const IndexEntry& entry = *candidates[toHash[k]];
                    const PathStat& st = stats[toHash[k]];
                    try {
                        const std::string diskPath = top + "/" + entry.path;
                        Bytes content;
                        if (st.kind == PathKind::link) {
                            content = readLinkTarget(diskPath, st.size);
                        } else {
                            content = readRegularFile(diskPath, st.size);
                            const auto conversion = attributes->conversionFor(entry.path, content);
                            if (conversion != EolConversion::none)
                                content = toStorage(content, conversion);
                        }
                        differs[k] = hashObject(ObjectKind::blob, content) != entry.id;
                    } catch (...) {
                        hashErrors[k] = std::current_exception();
                    }
                }
            });
    }
    for (std::size_t i = 0, k = 0; i < candidates.size(); ++i) {
        const IndexEntry& entry = *candidates[i];
        std::optional<ChangeKind> change;
        switch (checks[i]) {
            case Check::clean:
                break;
            case Check::deleted:
                change = ChangeKind::deleted;
                break;
            case Check::added:
                change = ChangeKind::added;
                break;
            case Check::submodule:
                if (submoduleDiffers(top + "/" + entry.path, entry.id, depth))
                    change = ChangeKind::modified;
                break;
            case Check::content:
                if (hashErrors[k])
                    std::rethrow_exception(hashErrors[k]);
                if (differs[k])
                    change = ChangeKind::modified;
                ++k;
                break;
        }
        if (change)
            changes[entry.path].unstaged = change;
    }

    // 6. The untracked walk, started earlier, ends here.
    if (walker.joinable())
        walker.join();
    if (walkError)
        std::rethrow_exception(walkError);

    // 7. Assemble and sort.
    RepositoryStatus status;
    status.entries.reserve(changes.size() + conflicted.size() + untracked.size());
    for (const auto& [path, change] : changes) {
        StatusEntry entry;
        entry.path = std::string(path);
        entry.conflicted = isConflicted(path);
        if (!entry.conflicted) {
            entry.staged = change.staged;
            entry.unstaged = change.unstaged;
        }
        status.entries.push_back(std::move(entry));
    }
    for (const auto& path : conflicted) {
        if (changes.count(path))
            continue;
        StatusEntry entry;
        entry.path = std::string(path);
        entry.conflicted = true;
        status.entries.push_back(std::move(entry));
    }
    for (auto& path : untracked) {
        StatusEntry entry;
        entry.path = std::move(path);
        entry.untracked = true;
        status.entries.push_back(std::move(entry));
    }
    // Stable: a path deleted from the index and present on disk keeps its
    // change entry before its untracked entry.
    std::stable_sort(
        status.entries.begin(), status.entries.end(),
        [](const StatusEntry& a, const StatusEntry& b) { return utf16PathLess(a.path, b.path); });
    return status;
}

}  // namespace

RepositoryStatus statusOf(Repository& repository, bool includeUntracked) {
    return computeStatus(repository, includeUntracked, 0);
}

}  // namespace veltrin
