// PackIndex: the id-to-offset map of one pack (".idx", versions 1 and 2).
//
// The file is memory-mapped at opening and looked up in place: a bisection
// inside the fan-out bucket of the id's first byte. Nothing is read that a
// lookup does not touch, so opening costs the same for any index size. The
// checksums are not verified; the CRC table is read only by `crcAt`. A file shorter than its
// fan-out claims, or with a fan-out that is not ascending, fails while
// parsing; a large-offset slot past the end of the file fails when it is
// looked up.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "git/base/bytes.h"
#include "git/fs/git_fs.h"
#include "git/objects/object_id.h"
#include "git/objects/object_id_sequence.h"

namespace veltrin {

class PackIndex {
public:
    // Maps the file through GitFs and parses it.
    static PackIndex open(const std::filesystem::path& path);
    // Version 2 when `bytes` starts with ff 74 4f 63 (then the version must
    // be 2: "unsupported pack index version <n>"), else version 1.
    static PackIndex parse(Bytes bytes);

    PackIndex(PackIndex&&) noexcept = default;
    PackIndex& operator=(PackIndex&&) noexcept = default;
    ~PackIndex();

    int version() const { return version_; }
    std::uint32_t count() const { return fanout_[255]; }
    const std::array<std::uint32_t, 256>& fanout() const { return fanout_; }

    std::optional<std::uint64_t> offsetOf(const ObjectId& id) const;
    bool contains(const ObjectId& id) const { return positionOf(id).has_value(); }
    // The position of `id` in index order, or nothing.
    std::optional<std::uint32_t> positionOf(const ObjectId& id) const;
    // `position` < count().
    ObjectId idAt(std::uint32_t position) const;
    // The pack offset of the entry at `position`, widened to 64 bits. Fails
    // with a range error when a large-offset slot lies past the file's end.
    std::uint64_t offsetAt(std::uint32_t position) const;
    // The CRC-32 a version 2 index records for the entry at `position` (its
    // header and zlib stream); nothing for version 1.
    std::optional<std::uint32_t> crcAt(std::uint32_t position) const;
    // Every position, ordered by pack offset (the order of the pack's
    // entries, which is the fast order for reading a whole pack).
    std::vector<std::uint32_t> positionsByOffset() const;
    // The ids in index order, produced lazily. Must not outlive the index.
    ObjectIdSequence listAll() const;

private:
    PackIndex() = default;
    static PackIndex parseData(PackIndex index);
    // The index bytes: the mapping when opened from a file, else owned.
    BytesView data() const { return mapping_ ? mapping_->bytes() : BytesView(owned_); }
    const std::uint8_t* nameAt(std::uint32_t position) const {
        return reinterpret_cast<const std::uint8_t*>(data().data()) + namesStart_ +
               std::size_t(position) * nameStride_;
    }

    std::unique_ptr<GitFsMapping> mapping_;
    Bytes owned_;
    int version_ = 1;
    std::array<std::uint32_t, 256> fanout_{};
    std::size_t namesStart_ = 0;
    std::size_t nameStride_ = 0;
    std::size_t offsetsStart_ = 0;
    std::size_t offsetStride_ = 0;
    std::size_t largeStart_ = 0;
};

}  // namespace veltrin
