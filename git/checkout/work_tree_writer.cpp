/*
 * Writes and removes files, links and folders under a work tree through descriptors opened one
 * folder at a time below the top folder with O_NOFOLLOW, so a link inside the tree is never
 * followed as a folder. The writer keeps the chain of folders opened for the last path, and
 * parentOf reuses its shared leading part, so neighbouring paths reopen only the folders that
 * differ. Whatever is in the way of a file, link or folder being written is removed first. Errors
 * go to failWith with the full disk path.
 */
#include "git/checkout/work_tree_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace veltrin {

namespace {

// The folder components of `path` and its last name.
std::vector<std::string_view> splitPath(std::string_view path, std::string_view& leaf) {
    // "a/b/c" gives the parts {"a", "b"} and the leaf "c", while "c" gives no parts. The views
    // point into `path`, which must outlive them.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (auto slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', start)) {
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    leaf = path.substr(start);
    return parts;
}

int openFolderAt(int parent, const std::string& name) {
    int fd;
    do {
        // With O_DIRECTORY and O_NOFOLLOW, a link fails with ELOOP and a file fails with ENOTDIR,
        // which parentOf tells apart from ENOENT.
        fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

WorkTreeWriter::WorkTreeWriter(std::string top) : top_(std::move(top)) {
    topFd_ = ::open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd_ < 0)
        failWith(errno, top_);
}

WorkTreeWriter::~WorkTreeWriter() {
    // The cached folders are closed before the top folder they were opened from.
    closeFrom(0);
    ::close(topFd_);
}

// Closes cached folders deeper than `depth`, innermost first, keeping names and descriptors in
// step.
void WorkTreeWriter::closeFrom(std::size_t depth) {
    while (openFds_.size() > depth) {
        ::close(openFds_.back());
        openFds_.pop_back();
        openNames_.pop_back();
    }
}

int WorkTreeWriter::parentOf(std::string_view path, bool create) {
    std::string_view leaf;
    const auto parts = splitPath(path, leaf);
    // With "a", "b" cached and the path "a/c/x", same is 1: "b" is closed and "c" is opened from
    // "a".
    std::size_t same = 0;
    while (same < openNames_.size() && same < parts.size() && openNames_[same] == parts[same])
        ++same;
    closeFrom(same);
    for (std::size_t i = same; i < parts.size(); ++i) {
        const int base = openFds_.empty() ? topFd_ : openFds_.back();
        const std::string name(parts[i]);
        int fd = openFolderAt(base, name);
        if (fd < 0) {
            const int error = errno;
            // The disk path runs up to this component, found by its offset inside `path`.
            const std::string diskPath =
                top_ + "/" +
                std::string(
                    path.substr(0, std::size_t(parts[i].data() - path.data()) + parts[i].size()));
            // ENOTDIR or ELOOP: a file or a link where a folder belongs.
            const bool inTheWay = error == ENOTDIR || error == ELOOP;
            if (error != ENOENT && !inTheWay)
                failWith(error, diskPath);
            // Without create, a missing or blocked folder means the path cannot exist. The folders
            // opened so far stay cached.
            if (!create)
                return -1;
            // The file or link blocking the folder is unlinked. ENOENT is accepted because it may
            // already be gone.
            if (inTheWay && ::unlinkat(base, name.c_str(), 0) != 0 && errno != ENOENT)
                failWith(errno, diskPath);
            if (::mkdirat(base, name.c_str(), 0777) != 0 && errno != EEXIST)
                failWith(errno, diskPath);
            fd = openFolderAt(base, name);
            if (fd < 0)
                failWith(errno, diskPath);
        }
        openNames_.push_back(name);
        openFds_.push_back(fd);
    }
    // A path with no folder parts lives directly in the top folder.
    return openFds_.empty() ? topFd_ : openFds_.back();
}

void WorkTreeWriter::writeFile(std::string_view path, BytesView bytes, bool executable) {
    const int parent = parentOf(path, true);
    // With no "/", rfind gives npos and npos + 1 wraps to 0, so the leaf is the whole path.
    const std::string leaf(path.substr(path.rfind('/') + 1));
    const std::string diskPath = top_ + "/" + std::string(path);
    // Removing whatever stands there, even a whole folder, lets O_EXCL below succeed and keeps the
    // write from ever going through an existing link.
    removeEntry(parent, leaf, diskPath);
    // Created anew, so the umask applies to the mode as for any new file.
    int fd;
    do {
        fd = ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      executable ? 0777 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        failWith(errno, diskPath);
    std::size_t done = 0;
    // Loops over short writes and retries on EINTR.
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            failWith(error, diskPath);
        }
        done += std::size_t(n);
    }
    // Errors from close are reported because a failed write can surface only there.
    if (::close(fd) != 0)
        failWith(errno, diskPath);
}

bool WorkTreeWriter::writeLink(std::string_view path, std::string_view target) {
    const int parent = parentOf(path, true);
    const std::string leaf(path.substr(path.rfind('/') + 1));
    const std::string diskPath = top_ + "/" + std::string(path);
    removeEntry(parent, leaf, diskPath);
    if (::symlinkat(std::string(target).c_str(), parent, leaf.c_str()) == 0)
        return true;
    // When links are not supported here, false is returned so the caller can choose another way.
    if (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)
        return false;
    failWith(errno, diskPath);
}

void WorkTreeWriter::makeFolder(std::string_view path) {
    const int parent = parentOf(path, true);
    const std::string leaf(path.substr(path.rfind('/') + 1));
    // An existing entry at the leaf is accepted as it is.
    if (::mkdirat(parent, leaf.c_str(), 0777) != 0 && errno != EEXIST)
        failWith(errno, top_ + "/" + std::string(path));
}

// True only when a non-folder entry was unlinked. A missing entry, a folder, or a parent that
// cannot be reached gives false.
bool WorkTreeWriter::remove(std::string_view path) {
    const int parent = parentOf(path, false);
    if (parent < 0)
        return false;
    const std::string leaf(path.substr(path.rfind('/') + 1));
    if (::unlinkat(parent, leaf.c_str(), 0) == 0)
        return true;
    if (errno == ENOENT || errno == EISDIR || errno == ENOTDIR)
        return false;
    failWith(errno, top_ + "/" + std::string(path));
}

void WorkTreeWriter::removeEmptyFolder(std::string_view path) {
    const int parent = parentOf(path, false);
    if (parent < 0)
        return;
    const std::string leaf(path.substr(path.rfind('/') + 1));
    // Missing, non-empty and non-folder entries are left without error. Some systems report a
    // non-empty folder as EEXIST.
    if (::unlinkat(parent, leaf.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT &&
        errno != ENOTEMPTY && errno != EEXIST && errno != ENOTDIR)
        failWith(errno, top_ + "/" + std::string(path));
}

// Gathers every ancestor folder of the removed paths and tries them deepest first, so emptying a
// child can let its parent go too. For "a/b/c" that is "a/b" and then "a". Folders still holding
// entries stay.
void WorkTreeWriter::removeEmptiedFolders(const std::vector<std::string>& removed) {
    std::set<std::string> emptied;
    for (const auto& path : removed) {
        for (auto slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            emptied.insert(path.substr(0, slash));
    }
    const auto depthOf = [](const std::string& path) {
        return std::count(path.begin(), path.end(), '/');
    };
    std::vector<std::string> folders(emptied.begin(), emptied.end());
    // A stable sort keeps the set's sorted order among folders of equal depth.
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const auto& a, const auto& b) { return depthOf(a) > depthOf(b); });
    for (const auto& folder : folders)
        removeEmptyFolder(folder);
}

void WorkTreeWriter::removeAll(std::string_view path) {
    const int parent = parentOf(path, false);
    if (parent >= 0)
        removeEntry(parent, std::string(path.substr(path.rfind('/') + 1)),
                    top_ + "/" + std::string(path));
}

void WorkTreeWriter::removeEntry(int folder, const std::string& name, const std::string& diskPath) {
    // Unlinking is tried first. EISDIR or EPERM mark a folder, which is then emptied recursively.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
        return;
    if (errno != EISDIR && errno != EPERM)
        failWith(errno, diskPath);
    FolderHandle inner;
    inner.fd = openFolderAt(folder, name);
    if (inner.fd < 0)
        failWith(errno, diskPath);
    FolderHandle listed;
    std::vector<char> buffer;
    // Each entry is removed through the folder's own descriptor before the folder itself goes.
    for (const auto& entry : listFolder(inner.fd, ".", diskPath, listed, buffer))
        removeEntry(inner.fd, entry.name, diskPath + "/" + entry.name);
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        failWith(errno, diskPath);
}

PathStat WorkTreeWriter::stat(std::string_view path) {
    const int parent = parentOf(path, false);
    if (parent < 0)
        return {};
    const std::string leaf(path.substr(path.rfind('/') + 1));
    struct stat st;
    // AT_SYMLINK_NOFOLLOW reports a link as itself. ENOENT or ENOTDIR give an empty PathStat.
    if (::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failWith(errno, top_ + "/" + std::string(path));
    }
    return fromStat(st);
}

}  // namespace veltrin
