/*
 * Implements the GitFs entities on POSIX system calls. Every failure goes through fail, which
 * turns an errno value or a std::error_code into a GitFsException carrying the path. Fd and
 * RegularFile own descriptors and close them on each way out, and RegularFile also refuses
 * anything but a regular file. PosixHandle, PosixSink and PosixMapping implement the handle, sink
 * and mapping interfaces over them, while kindOf and listInto back directory listings.
 */
#include "git/fs/git_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace veltrin {
namespace {

namespace stdfs = std::filesystem;

// The errno value travels with the exception so callers can test it, as listInto does for ENOENT.
[[noreturn]] void fail(int error, const stdfs::path& path) {
    throw GitFsException(std::strerror(error), path.string(), error);
}

// Only generic and system categories hold errno numbers; errors from any other category carry 0.
[[noreturn]] void fail(const std::error_code& error, const stdfs::path& path) {
    const bool fromSystem = error.category() == std::generic_category() ||
                            error.category() == std::system_category();
    throw GitFsException(error.message(), path.string(), fromSystem ? error.value() : 0);
}

// Seconds and nanoseconds are summed before conversion, so tv_sec 10 with tv_nsec 500000000 gives
// 10.5 seconds after the epoch.
GitFsTime toTime(const struct timespec& ts) {
    return GitFsTime(std::chrono::duration_cast<GitFsTime::duration>(
        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

// Uses stat, so symbolic links are followed to their target.
struct stat statOf(const stdfs::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        fail(errno, path);
    return st;
}

// Owns a descriptor for writing; opens are retried after EINTR, and O_CLOEXEC keeps the descriptor
// out of programs this process starts.
class Fd {
public:
    Fd(const stdfs::path& path, int flags, mode_t mode = 0666) : path_(path) {
        do {
            fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0)
            fail(errno, path);
    }
    ~Fd() { close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    // Ignores errors from close; callers that need them use closeChecked.
    void close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    // write may accept fewer bytes than asked: with 10 bytes and 4 written, the first 4 are
    // dropped from the view and the loop writes the other 6.
    void writeAll(BytesView bytes) {
        while (!bytes.empty()) {
            const auto n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, path_);
            }
            bytes.remove_prefix(std::size_t(n));
        }
    }
    void sync() {
        if (::fsync(fd_) != 0)
            fail(errno, path_);
    }
    // The descriptor is cleared before closing so a failed close is never attempted again by the
    // destructor; an EINTR from close is not reported.
    void closeChecked() {
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
            fail(errno, path_);
    }

private:
    stdfs::path path_;
    int fd_ = -1;
};

// A file opened for reading that must be a regular one: devices (an endless
// /dev/zero), FIFOs (which block) and folders are refused. The open does
// not wait for a FIFO's writer.
class RegularFile {
public:
    // Once the delegated constructor has finished, the object counts as constructed, so when the
    // regularity check throws, the destructor still closes the descriptor.
    RegularFile(const stdfs::path& path, int flags) : RegularFile(openFd(path, flags), path) {
        if (!isRegular())
            fail(S_ISDIR(st_.st_mode) ? EISDIR : EINVAL, path);
    }
    // Takes ownership of fd; when fstat fails the descriptor is closed here, because a constructor
    // that throws never runs its own destructor.
    RegularFile(int fd, const stdfs::path& path) : fd_(fd) {
        if (::fstat(fd_, &st_) != 0) {
            const int error = errno;
            ::close(fd_);
            fail(error, path);
        }
    }
    ~RegularFile() { ::close(fd_); }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int get() const { return fd_; }
    bool isRegular() const { return S_ISREG(st_.st_mode); }
    std::uint64_t size() const { return std::uint64_t(st_.st_size); }

private:
    // O_NONBLOCK lets the open of a FIFO return without waiting for a writer, so the regularity
    // check can refuse it.
    static int openFd(const stdfs::path& path, int flags) {
        int fd;
        do {
            fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            fail(errno, path);
        return fd;
    }

    int fd_;
    struct stat st_;
};

// Starts at the size fstat reported and reads until read returns 0, growing by 64 KiB whenever the
// buffer fills, so a file that grew since fstat is still read whole. For a stat size of 100 and a
// file now 150 bytes long, 100 bytes fill the buffer, it grows to 65636, 50 more arrive, the next
// read returns 0 and the result is cut to 150.
Bytes readAll(const RegularFile& file, const stdfs::path& path) {
    Bytes bytes;
    bytes.resize(std::size_t(file.size()));
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536);
        const auto n = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, path);
        }
        if (n == 0)
            break;
        filled += std::size_t(n);
    }
    bytes.resize(filled);
    return bytes;
}

// Reads with pread at its own position, so the descriptor's file offset is never used or moved;
// close only marks the handle, and the descriptor is released when the handle is destroyed.
class PosixHandle final : public GitFsHandle {
public:
    explicit PosixHandle(const stdfs::path& path) : path_(path), file_(path, O_RDONLY) {}
    void setPosition(std::uint64_t offset) override { position_ = offset; }
    std::size_t readInto(char* buffer, std::size_t start, std::size_t end) override {
        if (closed_)
            throw GitFsException("the file is closed", path_.string());
        if (end <= start)
            return 0;
        for (;;) {
            // A short read is returned as it is; 0 means the end of the file and leaves the
            // position unchanged.
            const auto n = ::pread(file_.get(), buffer + start, end - start, off_t(position_));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, path_);
            }
            position_ += std::uint64_t(n);
            return std::size_t(n);
        }
    }
    void close() override { closed_ = true; }

private:
    stdfs::path path_;
    RegularFile file_;
    bool closed_ = false;
    std::uint64_t position_ = 0;
};

// Opening creates or truncates the file; after close, further add calls throw.
class PosixSink final : public GitFsSink {
public:
    explicit PosixSink(const stdfs::path& path)
        : path_(path), fd_(path, O_WRONLY | O_CREAT | O_TRUNC) {}
    // Closes without error checks when close was never called.
    ~PosixSink() override { fd_.close(); }
    void add(BytesView bytes) override {
        if (closed_)
            throw GitFsException("the sink is closed", path_.string());
        fd_.writeAll(bytes);
    }
    void close() override {
        if (closed_)
            return;
        closed_ = true;
        fd_.closeChecked();
    }

private:
    stdfs::path path_;
    Fd fd_;
    bool closed_ = false;
};

// An empty file is never mapped, because mmap refuses a length of 0; the descriptor is closed when
// this constructor returns, and the mapping stays valid without it.
class PosixMapping final : public GitFsMapping {
public:
    explicit PosixMapping(const stdfs::path& path) {
        const RegularFile file(path, O_RDONLY);
        size_ = std::size_t(file.size());
        if (size_ == 0)
            return;
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.get(), 0);
        if (data == MAP_FAILED)
            fail(errno, path);
        data_ = static_cast<const char*>(data);
    }
    ~PosixMapping() override {
        if (data_)
            ::munmap(const_cast<char*>(data_), size_);
    }
    // An empty string literal gives the empty view a non-null data pointer.
    BytesView bytes() const override { return BytesView(data_ ? data_ : "", size_); }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// lstat sees the link itself; with followLinks the target's kind is used, and a dangling link,
// whose stat fails, stays a link. Devices, FIFOs and sockets all report as file.
GitFsEntityKind kindOf(const stdfs::path& path, bool followLinks, bool* isDirectory) {
    struct stat st;
    *isDirectory = false;
    if (::lstat(path.c_str(), &st) != 0)
        fail(errno, path);
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (!followLinks || ::stat(path.c_str(), &target) != 0)
            return GitFsEntityKind::link;
        st = target;
    }
    if (S_ISDIR(st.st_mode)) {
        *isDirectory = true;
        return GitFsEntityKind::directory;
    }
    return GitFsEntityKind::file;
}

void listInto(const stdfs::path& directory, bool recursive, bool followLinks,
              std::vector<GitFsEntity>& out, int depth) {
    // Recursion deeper than 256 levels fails with ELOOP's message, which stops endless descent
    // through linked directory cycles.
    if (depth > 256)
        throw GitFsException(std::strerror(ELOOP), directory.string());
    DIR* dir = ::opendir(directory.c_str());
    if (!dir)
        fail(errno, directory);
    // Subdirectories are entered only after this stream is closed, so just one directory stream is
    // open at a time, and a directory's own entries come before those of its subdirectories.
    std::vector<stdfs::path> subdirectories;
    for (;;) {
        // readdir returns null both at the end and on error; errno, cleared before each call,
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            const int error = errno;
            ::closedir(dir);
            if (error != 0)
                fail(error, directory);
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        stdfs::path path = directory / name;
        bool isDirectory = false;
        GitFsEntityKind kind;
        try {
            // An entry that vanished since it was read is skipped; any other error closes the
            // stream before it propagates, bad_alloc included.
            kind = kindOf(path, followLinks, &isDirectory);
        } catch (const GitFsException& e) {
            // Removed by another program since it was read: not there.
            if (e.errorNumber() == ENOENT)
                continue;
            ::closedir(dir);
            throw;
        } catch (...) {
            ::closedir(dir);
            throw;
        }
        if (recursive && isDirectory)
            subdirectories.push_back(path);
        out.push_back({std::move(path), kind});
    }
    for (const auto& sub : subdirectories)
        listInto(sub, recursive, followLinks, out, depth + 1);
}

}  // namespace

GitFsFile GitFsEntity::asFile() const {
    return GitFsFile(path);
}
GitFsDirectory GitFsEntity::asDirectory() const {
    return GitFsDirectory(path);
}
GitFsLink GitFsEntity::asLink() const {
    return GitFsLink(path);
}

GitFs& GitFs::instance() {
    // A function-local static, initialised once and without races on first use.
    static GitFs fs;
    return fs;
}

// ---- GitFsFile ----

bool GitFsFile::exists() const {
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a directory does not.
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Bytes GitFsFile::readAsBytes() const {
    const RegularFile file(path_, O_RDONLY);
    return readAll(file, path_);
}

std::optional<Bytes> GitFsFile::readRegular(std::uint64_t maxSize, bool followLinks) const {
    int fd;
    do {
        // O_NOFOLLOW makes opening a link fail with ELOOP; that and ENOENT, ENOTDIR or ENXIO mean
        // no regular file can be read there, so they answer nothing instead of an error.
        fd = ::open(path_.c_str(),
                    O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENXIO)
            return std::nullopt;
        fail(errno, path_);
    }
    // This constructor does not check the file type, so a device, FIFO or folder is turned into
    // nothing here rather than an error.
    const RegularFile file(fd, path_);
    if (!file.isRegular())
        return std::nullopt;
    // The size limit is checked against the fstat size, before any byte is read.
    if (file.size() > maxSize) {
        throw GitFsException("the file is larger than " + std::to_string(maxSize) + " bytes",
                             path_.string());
    }
    return readAll(file, path_);
}

std::string GitFsFile::readAsString() const {
    return readAsBytes();
}

// Each "\r", "\n" or "\r\n" ends a line: "a\r\nb\n" gives "a" and "b", with nothing after the
// final break, and "a\n\nb" gives "a", "" and "b".
std::vector<std::string> GitFsFile::readAsLines() const {
    const Bytes text = readAsBytes();
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        lines.emplace_back(text, start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text, start);
    return lines;
}

void GitFsFile::writeAsBytes(BytesView bytes, bool flush) const {
    Fd fd(path_, O_WRONLY | O_CREAT | O_TRUNC);
    fd.writeAll(bytes);
    if (flush)
        fd.sync();
    // The checked close makes a failing close throw rather than go unnoticed.
    fd.closeChecked();
}

void GitFsFile::writeAsString(std::string_view text, bool append, bool flush) const {
    Fd fd(path_, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
    fd.writeAll(text);
    if (flush)
        fd.sync();
    fd.closeChecked();
}

// rename replaces an existing file at newPath; it fails when the two paths are on different file
// systems.
GitFsFile GitFsFile::rename(const std::filesystem::path& newPath) const {
    if (::rename(path_.c_str(), newPath.c_str()) != 0)
        fail(errno, path_);
    return GitFsFile(newPath);
}

void GitFsFile::remove() const {
    if (::unlink(path_.c_str()) != 0)
        fail(errno, path_);
}

void GitFsFile::create(BytesView bytes) const {
    // O_EXCL also refuses a link already there, dangling or not.
    Fd fd(path_, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    fd.writeAll(bytes);
    fd.closeChecked();
}

// Follows links and throws when nothing is there.
std::uint64_t GitFsFile::length() const {
    return std::uint64_t(statOf(path_).st_size);
}

GitFsTime GitFsFile::lastModified() const {
    return toTime(statOf(path_).st_mtim);
}

GitFsStat GitFsFile::stat() const {
    const auto st = statOf(path_);
    return {toTime(st.st_mtim), std::uint64_t(st.st_size)};
}

std::unique_ptr<GitFsHandle> GitFsFile::open() const {
    return std::make_unique<PosixHandle>(path_);
}

std::unique_ptr<GitFsSink> GitFsFile::openWrite() const {
    return std::make_unique<PosixSink>(path_);
}

std::unique_ptr<GitFsMapping> GitFsFile::map() const {
    return std::make_unique<PosixMapping>(path_);
}

GitFsDirectory GitFsFile::parent() const {
    return GitFsDirectory(path_.parent_path());
}

// ---- GitFsDirectory ----

bool GitFsDirectory::exists() const {
    struct stat st;
    return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<GitFsTime> GitFsDirectory::lastModified() const {
    struct stat st;
    // Any stat failure, or something other than a directory at the path, answers nothing instead
    // of throwing.
    if (::stat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return toTime(st.st_mtim);
}

void GitFsDirectory::create() const {
    std::error_code error;
    // The error-code form of create_directories reports no error when the directory already
    // exists.
    std::filesystem::create_directories(path_, error);
    if (error)
        fail(error, path_);
}

void GitFsDirectory::remove(bool recursive) const {
    if (recursive) {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error)
            fail(error, path_);
        return;
    }
    // Without recursion, rmdir fails unless the directory is empty.
    if (::rmdir(path_.c_str()) != 0)
        fail(errno, path_);
}

std::vector<GitFsEntity> GitFsDirectory::list(bool recursive, bool followLinks) const {
    std::vector<GitFsEntity> out;
    listInto(path_, recursive, followLinks, out, 0);
    return out;
}

// ---- GitFsLink ----

bool GitFsLink::exists() const {
    struct stat st;
    return ::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string GitFsLink::target() const {
    // readlink neither terminates nor signals truncation, so a result that fills the buffer may be
    // cut short and is retried with double the size: a 300-byte target returns 256 at first, then
    // 300 with a 512-byte buffer, which is kept.
    std::string buffer(256, '\0');
    for (;;) {
        const auto n = ::readlink(path_.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            fail(errno, path_);
        if (std::size_t(n) < buffer.size()) {
            buffer.resize(std::size_t(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void GitFsLink::create(const std::string& target) const {
    // The target is stored as given and need not exist.
    if (::symlink(target.c_str(), path_.c_str()) != 0)
        fail(errno, path_);
}

void GitFsLink::remove() const {
    // unlink removes the link itself, never its target.
    if (::unlink(path_.c_str()) != 0)
        fail(errno, path_);
}

}  // namespace veltrin
