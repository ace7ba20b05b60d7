// GitFs: the only way the engine touches the file system.
//
// `GitFs::instance()` is the process-wide file-access object; it hands out
// entities for paths: `GitFsFile`, `GitFsDirectory` and `GitFsLink`. The
// entities are cheap values holding a path; every operation goes to the
// platform when it is called. `exists` never fails; every other operation
// that fails in the platform throws `GitFsException` with the operating
// system's message and the path concerned.
//
// All operations are synchronous and may be used from one thread at a time
// per handle, sink or mapping.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/fs/git_fs_exception.h"

namespace veltrin {

class GitFsFile;
class GitFsDirectory;
class GitFsLink;

using GitFsTime = std::chrono::system_clock::time_point;

struct GitFsStat {
    GitFsTime modified;
    std::uint64_t size = 0;
};

enum class GitFsEntityKind { file, directory, link };

// One entry of a directory listing: a path and what was found there.
struct GitFsEntity {
    std::filesystem::path path;
    GitFsEntityKind kind;

    GitFsFile asFile() const;
    GitFsDirectory asDirectory() const;
    GitFsLink asLink() const;
};

// Random-access reading of an open file.
class GitFsHandle {
public:
    virtual ~GitFsHandle() = default;
    virtual void setPosition(std::uint64_t offset) = 0;
    // Reads into buffer[start, end) from the current position and advances
    // it; answers the number of bytes read, 0 at the end of the file.
    virtual std::size_t readInto(char* buffer, std::size_t start, std::size_t end) = 0;
    // Idempotent; the destructor closes too.
    virtual void close() = 0;
};

// Streaming writes to a file opened (and truncated) by `openWrite`.
class GitFsSink {
public:
    virtual ~GitFsSink() = default;
    virtual void add(BytesView bytes) = 0;
    // Returns once everything is written. Idempotent.
    virtual void close() = 0;
};

// A read-only memory map of a whole file; the view stays valid until the
// mapping is destroyed. The file must not shrink while it is mapped.
class GitFsMapping {
public:
    virtual ~GitFsMapping() = default;
    virtual BytesView bytes() const = 0;
};

class GitFsFile {
public:
    // The most a control file may hold.
    static constexpr std::uint64_t kControlFileLimit = 100u << 20;

    explicit GitFsFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    // True when a regular file (or a link to one) is there.
    bool exists() const;
    // Devices, FIFOs and folders fail (with EINVAL or EISDIR's message)
    // instead of being read; so do `open` and `map`.
    Bytes readAsBytes() const;
    // The bytes of a regular file, for control files (.gitignore,
    // .gitattributes, .mailmap): nothing when no regular file is there
    // (absent, a device, a FIFO, a folder, and without `followLinks` a
    // symbolic link, as a work tree's control files are never read through
    // one); "the file is larger than <maxSize> bytes" beyond `maxSize`.
    std::optional<Bytes> readRegular(std::uint64_t maxSize = kControlFileLimit,
                                     bool followLinks = false) const;
    // The bytes, which are taken to be UTF-8 and not checked.
    std::string readAsString() const;
    // Lines split at "\n", "\r\n" or "\r"; a final line break adds no line.
    std::vector<std::string> readAsLines() const;
    // Creates or truncates the file; `flush` also syncs it to the disk.
    void writeAsBytes(BytesView bytes, bool flush = false) const;
    void writeAsString(std::string_view text, bool append = false, bool flush = false) const;
    // Moves the file to `newPath`, replacing a file there; answers the new file.
    GitFsFile rename(const std::filesystem::path& newPath) const;
    void remove() const;
    // Creates the file holding `bytes`; fails when something (a link
    // included) already exists there.
    void create(BytesView bytes = {}) const;
    std::uint64_t length() const;
    GitFsTime lastModified() const;
    GitFsStat stat() const;
    std::unique_ptr<GitFsHandle> open() const;
    std::unique_ptr<GitFsSink> openWrite() const;
    // Maps the whole file read-only (an empty file gives an empty view).
    std::unique_ptr<GitFsMapping> map() const;
    GitFsDirectory parent() const;

private:
    std::filesystem::path path_;
};

class GitFsDirectory {
public:
    explicit GitFsDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    // True when a directory (or a link to one) is there.
    bool exists() const;
    // Creates the directory with all missing parents; no failure when it
    // already exists.
    void create() const;
    void remove(bool recursive = false) const;
    // When the directory's entries last changed; nothing when it is missing.
    std::optional<GitFsTime> lastModified() const;
    // The entries in the order the platform gives them. With `followLinks`,
    // a link reports the kind of its target (a dangling link stays a link)
    // and recursion enters linked directories.
    std::vector<GitFsEntity> list(bool recursive = false, bool followLinks = true) const;

private:
    std::filesystem::path path_;
};

class GitFsLink {
public:
    explicit GitFsLink(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    // True when a symbolic link is there (whatever it points to).
    bool exists() const;
    std::string target() const;
    void create(const std::string& target) const;
    void remove() const;

private:
    std::filesystem::path path_;
};

// The process-wide file-access object.
class GitFs {
public:
    static GitFs& instance();

    GitFsFile file(std::filesystem::path path) const { return GitFsFile(std::move(path)); }
    GitFsDirectory directory(std::filesystem::path path) const {
        return GitFsDirectory(std::move(path));
    }
    GitFsLink link(std::filesystem::path path) const { return GitFsLink(std::move(path)); }
};

}  // namespace veltrin
