/*
 * Wraps the system calls the work-tree scan uses. It turns lstat or fstatat answers into PathStat,
 * reads whole files and link targets into buffers that grow as needed, and lists a folder through
 * getdents64. Every error becomes a GitFsException through failWith, except ENOENT and ENOTDIR,
 * which give a missing stat or an empty listing. listFolder leaves the folder's descriptor open in
 * the caller's FolderHandle, which closes it when it goes away, and it reuses the caller's buffer
 * between calls.
 */
#include "git/worktree/work_tree_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "git/fs/git_fs_exception.h"

namespace veltrin {

[[noreturn]] void failWith(int error, const std::string& path) {
    throw GitFsException(std::strerror(error), path);
}

PathStat fromStat(const struct stat& st) {
    PathStat out;
    out.mtimeSeconds = st.st_mtim.tv_sec;
    out.size = static_cast<std::uint64_t>(st.st_size);
    if (S_ISREG(st.st_mode)) {
        out.kind = PathKind::regular;
        // Only the owner's execute bit counts here; group and other execute bits are ignored.
        out.executable = st.st_mode & S_IXUSR;
    } else if (S_ISLNK(st.st_mode))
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
        // ENOTDIR comes up when a folder on the way is a file, as in "top.txt/x", and gives the
        // default PathStat, whose kind is missing.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failWith(errno, path);
    }
    return fromStat(st);
}

Bytes readRegularFile(const std::string& path, std::uint64_t sizeHint) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failWith(errno, path);
    // The extra byte lets the final read find the end without a resize. With a hint of 5, the
    // buffer holds 6 bytes, the first read fills 5, and the next read into the spare byte returns
    // 0.
    Bytes out(static_cast<std::size_t>(sizeHint > 0 ? sizeHint + 1 : 4096), '\0');
    std::size_t used = 0;
    for (;;) {
        // This only happens when the file grew past its hint, or has no hint; each time, the
        // buffer doubles.
        if (used == out.size())
            out.resize(out.size() * 2);
        const auto n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // errno is saved first because close may overwrite it.
            const int error = errno;
            ::close(fd);
            failWith(error, path);
        }
        if (n == 0)
            break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the unused slack, including the spare byte.
    out.resize(used);
    return out;
}

Bytes readLinkTarget(const std::string& path, std::uint64_t sizeHint) {
    // readlink neither ends the text with NUL nor reports truncation. The buffer is at least 65
    // bytes, and an answer that fills it completely is treated as possibly cut off.
    std::string out(std::max<std::uint64_t>(sizeHint, 64) + 1, '\0');
    for (;;) {
        const auto n = ::readlink(path.c_str(), out.data(), out.size());
        if (n < 0)
            failWith(errno, path);
        // A result shorter than the buffer proves the whole target fit.
        if (static_cast<std::size_t>(n) < out.size()) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        out.resize(out.size() * 2);
    }
}

void FolderHandle::close() {
    if (fd >= 0)
        ::close(fd);
    // Resetting to -1 stops a second close, or the destructor, from closing the descriptor again.
    fd = -1;
}

std::vector<DirEntry> listFolder(int parentFd, const char* name, const std::string& diskPath,
                                 FolderHandle& folder, std::vector<char>& buffer) {
    std::vector<DirEntry> out;
    folder.fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return out;
        failWith(errno, diskPath);
    }
    // One getdents64 call fills this buffer with as many variable-length records as fit.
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
            // Records differ in length, so d_reclen is the only way to reach the next one.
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
                // Some file systems give no type. fstatat relative to the open folder, without
                // following links, supplies it; an entry removed since the listing counts as
                // missing.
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
                // Sockets, FIFOs and devices all land here.
                default:
                    kind = PathKind::other;
                    break;
            }
            out.push_back({entryName, kind});
        }
    }
}

}  // namespace veltrin
