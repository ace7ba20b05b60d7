// The pack indexer's two ways of reading a pack file: by position (the
// resolving threads each have one), and a buffer sliding over the file for
// the sequential pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "git/base/bytes.h"
#include "git/fs/git_fs.h"
#include "git/objects/object_id.h"
#include "git/objects/sha1.h"

namespace veltrin {

// Reads a file by position, failing with "<path> ended early at <start>"
// when it ends before the range does.
class PositionalReader {
public:
    explicit PositionalReader(const std::filesystem::path& path);

    void readAt(std::uint64_t offset, char* buffer, std::size_t count);
    // Reads as much of [offset, offset + count) as the file holds.
    std::size_t readSome(std::uint64_t offset, char* buffer, std::size_t count);
    void close();

private:
    std::filesystem::path path_;
    std::unique_ptr<GitFsHandle> handle_;
};

// The sequential pass: a fixed buffer sliding over the file that hashes
// every byte before the trailer as it is loaded and keeps the CRC-32 of the
// bytes consumed since the current entry began.
class SequentialReader {
public:
    SequentialReader(const std::filesystem::path& path, PositionalReader& file,
                     std::uint64_t length);

    std::uint64_t position() const { return bufferStart_ + at_; }
    BytesView available() const { return BytesView(buffer_).substr(at_, filled_ - at_); }

    // Makes at least `count` bytes available unless the file ends first;
    // answers whether it did.
    bool fill(std::size_t count);

    void beginEntry() { crc_ = 0; }
    std::uint32_t entryCrc() const { return crc_; }
    void consume(std::size_t count);

    // Loads (and hashes) the rest of the file; answers the SHA-1 of every
    // byte before the trailer.
    ObjectId finishHash();

private:
    std::uint64_t loadedEnd() const { return bufferStart_ + filled_; }
    void hash(BytesView bytes, std::uint64_t start);

    const std::filesystem::path& path_;
    PositionalReader& file_;
    std::uint64_t length_;
    std::uint64_t hashLimit_;
    Bytes buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    Sha1 sha_;
    std::uint32_t crc_ = 0;
};

}  // namespace veltrin
