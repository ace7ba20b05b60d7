/*
 * Two ways of reading a pack file from disk. PositionalReader reads a byte range at any offset
 * through one file handle and either insists on the whole range or takes what the file holds.
 * SequentialReader slides a fixed 1 MiB buffer forward over a PositionalReader. It hashes each
 * byte exactly once, at the moment the byte is loaded. It also keeps a CRC-32 of the bytes the
 * caller consumes. Its caller must call `fill` before `consume` or `available`, and must call
 * `finishHash` last to get the SHA-1 of the bytes before the trailer.
 */
#include "git/pack/pack_file_readers.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "git/base/errors.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

}  // namespace

PositionalReader::PositionalReader(const std::filesystem::path& path)
    : path_(path), handle_(GitFs::instance().file(path).open()) {}

void PositionalReader::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    handle_->setPosition(offset);
    // Loops because one readInto may return fewer bytes than asked for. A zero return means the
    // file ended, and the error names the range's start offset rather than where the file actually
    // ended.
    std::size_t filled = 0;
    while (filled < count) {
        const std::size_t got = handle_->readInto(buffer, filled, count);
        if (got == 0)
            throw FormatError(path_.string() + " ended early at " + std::to_string(offset),
                              std::nullopt, std::int64_t(offset));
        filled += got;
    }
}

std::size_t PositionalReader::readSome(std::uint64_t offset, char* buffer, std::size_t count) {
    handle_->setPosition(offset);
    std::size_t filled = 0;
    // Same loop as readAt, except a short file simply yields a smaller count, which is what lets
    // SequentialReader detect the end of the file.
    while (filled < count) {
        const std::size_t got = handle_->readInto(buffer, filled, count);
        if (got == 0)
            break;
        filled += got;
    }
    return filled;
}

void PositionalReader::close() {
    handle_->close();
}

SequentialReader::SequentialReader(const std::filesystem::path& path, PositionalReader& file,
                                   std::uint64_t length)
    : path_(path),
      file_(file),
      length_(length),
      hashLimit_(length - 20),
      buffer_(kBufferSize, '\0') {}

bool SequentialReader::fill(std::size_t count) {
    if (filled_ - at_ >= count)
        return true;
    // Shifts the unconsumed bytes to the front so the buffer can take more. For example, with
    // at_=100 and filled_=150, the 50 unread bytes move to index 0 and bufferStart_ grows by 100,
    // keeping position() unchanged.
    std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
    bufferStart_ += at_;
    filled_ -= at_;
    at_ = 0;
    while (filled_ < count && loadedEnd() < length_) {
        const auto want = std::min<std::uint64_t>(buffer_.size() - filled_, length_ - loadedEnd());
        const std::size_t got =
            file_.readSome(loadedEnd(), buffer_.data() + filled_, std::size_t(want));
        if (got == 0)
            break;
        // Each chunk is hashed as it is loaded, and loads only move forward, so every byte enters
        // the SHA-1 once and in file order.
        hash(BytesView(buffer_).substr(filled_, got), loadedEnd());
        filled_ += got;
    }
    return filled_ - at_ >= count;
}

void SequentialReader::consume(std::size_t count) {
    // The CRC covers only the bytes the caller consumes, so the count must not exceed what fill
    // made available.
    crc_ = crc32(BytesView(buffer_).substr(at_, count), crc_);
    at_ += count;
}

ObjectId SequentialReader::finishHash() {
    while (loadedEnd() < length_) {
        // Throws away whatever is buffered. Those bytes were already hashed when they were loaded,
        // so only the unloaded rest of the file still needs reading.
        bufferStart_ = loadedEnd();
        at_ = filled_ = 0;
        if (!fill(1))
            throw FormatError(path_.string() + " ended early at " + std::to_string(loadedEnd()));
    }
    return sha_.finish();
}

void SequentialReader::hash(BytesView bytes, std::uint64_t start) {
    if (start >= hashLimit_)
        return;
    sha_.update(
        bytes.substr(0, std::size_t(std::min<std::uint64_t>(bytes.size(), hashLimit_ - start))));
}

}  // namespace veltrin
