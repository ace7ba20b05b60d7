/*
 * Fills a new objects folder from a repository's folder, walking it depth first with an explicit
 * stack. Files are hard-linked until a link fails for any reason other than the file vanishing;
 * from then on they are copied, with copy_file_range first and read/write when that is
 * unsupported. info/alternates is rewritten with absolute paths, symbolic links and special files
 * stop the copy, and cancellation is checked before each entry. The result counts links, copies
 * and loose objects.
 */
#include "transfer/object_folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/fs/git_fs_exception.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// Only lower-case digits count, so an upper-case name is never taken for a loose object.
bool isHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "ab/cdef..." below the objects folder.
bool isLooseObject(const fs::path& relative) {
    // Example: "ab/" + 38 hex digits, 40 in all, the length of a SHA-1 object id.
    const auto folder = relative.parent_path().string();
    const auto name = relative.filename().string();
    return folder.size() == 2 && name.size() == 38 && isHex(folder) && isHex(name);
}

// Closes the descriptor on scope exit and refuses copies, which would close it twice; a failed
// open's -1 is never closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail(const std::string& what, const fs::path& path) {
    // errno is saved first, because building the message can change it.
    const int error = errno;
    throw GitFsException(what + ": " + std::strerror(error), path.string(), error);
}

// Copies the regular file `from` (never through a link) to the new file
// `to`, with its permission bits and times; false when `from` is gone.
bool copyFile(const fs::path& from, const fs::path& to) {
    // With O_NOFOLLOW a link at `from` fails to open, and it is reported as an error rather than
    // followed.
    const Descriptor in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0 && errno == ENOENT)
        return false;
    if (in.get() < 0)
        fail("cannot open", from);
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        fail("cannot stat", from);
    if (!S_ISREG(info.st_mode))
        throw StateError(from.string() + " is not a regular file");
    // O_EXCL makes an existing `to` an error instead of overwriting it; the mode is still reduced
    // by the umask.
    const Descriptor out(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (out.get() < 0)
        fail("cannot create", to);
    // Starts with in-kernel copying, up to 1 GiB per call; an error meaning it is unsupported
    // switches to read/write for the rest of the file.
    bool ranged = true;
    for (;;) {
        ssize_t moved = -1;
        if (ranged) {
            moved = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
            if (moved < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                ranged = false;
                continue;
            }
        } else {
            char buffer[1 << 16];
            moved = ::read(in.get(), buffer, sizeof buffer);
            // Short writes loop until the whole read is out; EINTR retries the write.
            for (ssize_t done = 0; moved > 0 && done < moved;) {
                const auto wrote = ::write(out.get(), buffer + done, std::size_t(moved - done));
                if (wrote < 0) {
                    if (errno == EINTR)
                        continue;
                    fail("cannot write", to);
                }
                done += wrote;
            }
        }
        // Zero means the end of the input in either mode.
        if (moved == 0)
            break;
        if (moved < 0 && errno != EINTR)
            fail("cannot copy", from);
    }
    // Access and modification times are copied; a failure here is ignored.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(out.get(), times);
    return true;
}

// The source's alternates as absolute, normalised paths, each once.
void writeAlternates(const fs::path& source, const fs::path& destination) {
    std::vector<std::string> lines;
    for (const auto& directory : readAlternates(source)) {
        // Example: "/r/./objects/" becomes "/r/objects"; "/" alone keeps its slash, and any
        // still-relative entry is resolved against the working directory.
        auto line = fs::absolute(directory).lexically_normal().string();
        while (line.size() > 1 && line.ends_with('/'))
            line.pop_back();
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(std::move(line));
    }
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    GitFs::instance().file(destination / "info" / "alternates").writeAsString(text);
}

}  // namespace

ObjectFolderCopy copyObjectFolder(const fs::path& source, const fs::path& destination,
                                  const CancellationToken& cancellation) {
    ObjectFolderCopy result;
    bool linking = true;
    // The empty path stands for the root of `source`.
    std::vector<fs::path> folders{fs::path()};
    while (!folders.empty()) {
        const auto folder = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        // Throws when the last filesystem call reported an error through `error`.
        const auto listed = [&] {
            if (error)
                throw GitFsException("cannot list: " + error.message(), (source / folder).string(),
                                     error.value());
        };
        fs::directory_iterator listing(source / folder, error);
        for (listed(); listing != fs::directory_iterator(); listing.increment(error), listed()) {
            const auto& entry = *listing;
            cancellation.throwIfCancelled();
            const auto relative = folder / entry.path().filename();
            // symlink_status reports a link as a link instead of its target, so the checks below
            // catch it.
            const auto kind = entry.symlink_status(error).type();
            listed();
            if (kind == fs::file_type::directory) {
                // An existing destination folder is accepted; create_directory reports no error
                // for it.
                if (fs::create_directory(destination / relative, error); error)
                    throw GitFsException("cannot create: " + error.message(),
                                         (destination / relative).string(), error.value());
                folders.push_back(relative);
                continue;
            }
            if (kind != fs::file_type::regular) {
                throw StateError(
                    "the objects folder " + source.string() + " holds " +
                    (kind == fs::file_type::symlink ? "a symbolic link" : "a special file") +
                    " at " + relative.string() + ", which a clone does not copy");
            }
            // A relative alternate would resolve from the new folder's location, so the file is
            // rewritten rather than linked.
            if (relative == fs::path("info") / "alternates") {
                writeAlternates(source, destination);
                continue;
            }
            // A file another program removed since the listing (a repack
            // in the source) is skipped: the fetch that follows the copy
            // brings whatever objects are then missing.
            const auto target = destination / relative;
            if (linking) {
                // With flags 0, linkat links the entry itself and does not follow a link.
                if (::linkat(AT_FDCWD, entry.path().c_str(), AT_FDCWD, target.c_str(), 0) == 0)
                    ++result.linked;
                else if (errno == ENOENT)
                    continue;
                else
                    linking = false;  // another file system, or links refused: copies from now on
            }
            if (!linking) {
                if (!copyFile(entry.path(), target))
                    continue;
                ++result.copied;
            }
            // Counted whether the file was linked or copied.
            if (isLooseObject(relative))
                ++result.looseObjects;
        }
    }
    return result;
}

}  // namespace veltrin
