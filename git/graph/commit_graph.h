// CommitGraph: Git's commit-graph file (version 1, SHA-1, single file),
// mapped into memory, answering parents, commit time and generation
// without inflating commit objects. This program never writes the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/base/errors.h"
#include "git/objects/object_id.h"

namespace veltrin {

struct CommitGraphEntry {
    ObjectId id;
    std::vector<ObjectId> parents;
    std::int64_t commitTime = 0;   // seconds, up to 34 bits
    std::uint32_t generation = 0;  // topological level, 30 bits

    // First eight hex digits, " gen ", the generation.
    std::string toString() const;
};

class CommitGraph {
public:
    // Maps <commonDir>/objects/info/commit-graph (git replaces the file by
    // renaming a new one over it, so the mapping stays valid). Nothing when
    // the file is missing or is not a graph this program reads (the format error is
    // dropped: walks then read commit objects); GitFsException when the
    // file exists but cannot be read.
    static std::optional<CommitGraph> open(const std::filesystem::path& commonDir);
    // Checks the header, chunk table and the presence and bounds of the
    // OIDF, OIDL and CDAT chunks (and EDGE when present). FormatError with
    // the file's messages otherwise.
    static CommitGraph parse(Bytes bytes);

    std::uint32_t size() const { return fanout_[255]; }
    // Bisection inside the id's fan-out bucket.
    std::optional<std::uint32_t> positionOf(const ObjectId& id) const;
    // FormatError for a position past the OIDL chunk.
    ObjectId nameAt(std::uint32_t position) const;
    // Decodes one CDAT record. FormatError for positions out of range, an
    // extra-edge list without an EDGE chunk or running past it.
    CommitGraphEntry entryAt(std::uint32_t position) const;
    std::optional<CommitGraphEntry> entryFor(const ObjectId& id) const;

    // Record fields by position, for walks that keep positions instead of
    // ids. `position` must be below size(); nothing is allocated.
    // The 20 id bytes at `position` of OIDL.
    const std::uint8_t* idBytesAt(std::uint32_t position) const;
    std::int64_t commitTimeAt(std::uint32_t position) const;
    std::uint32_t generationAt(std::uint32_t position) const;
    // The 20 id bytes of the commit's root tree.
    const std::uint8_t* treeBytesAt(std::uint32_t position) const;
    // The first parent's position (checked as forEachParent checks it);
    // nothing for a root commit.
    std::optional<std::uint32_t> firstParentAt(std::uint32_t position) const;
    // Calls `visit(parentPosition)` for each parent in order, with the
    // checks and FormatErrors of entryAt; every parent position passed on is
    // below size().
    template <class Visit>
    void forEachParent(std::uint32_t position, Visit&& visit) const;

private:
    static CommitGraph parseView(BytesView bytes, std::shared_ptr<const void> owner);
    std::uint32_t read32(std::size_t offset) const;
    std::uint32_t checkedPosition(std::uint32_t position) const;

    std::shared_ptr<const void> owner_;  // keeps bytes_ alive
    BytesView bytes_;
    std::array<std::uint32_t, 256> fanout_{};
    std::size_t oidl_ = 0;
    std::size_t cdat_ = 0;
    std::optional<std::size_t> edge_;
    std::size_t edgeEnd_ = 0;
};

inline std::uint32_t CommitGraph::read32(std::size_t offset) const {
    const auto* u = reinterpret_cast<const std::uint8_t*>(bytes_.data() + offset);
    return std::uint32_t(u[0]) << 24 | std::uint32_t(u[1]) << 16 | std::uint32_t(u[2]) << 8 | u[3];
}

inline std::uint32_t CommitGraph::checkedPosition(std::uint32_t position) const {
    if (position >= size())
        throw FormatError("commit-graph names a commit position out of range");
    return position;
}

inline const std::uint8_t* CommitGraph::idBytesAt(std::uint32_t position) const {
    return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + oidl_ +
           std::size_t(position) * ObjectId::kSize;
}

inline std::int64_t CommitGraph::commitTimeAt(std::uint32_t position) const {
    const std::size_t record = cdat_ + std::size_t(position) * 36;
    return std::int64_t(read32(record + 28) & 3) << 32 | read32(record + 32);
}

inline std::uint32_t CommitGraph::generationAt(std::uint32_t position) const {
    return read32(cdat_ + std::size_t(position) * 36 + 28) >> 2;
}

inline const std::uint8_t* CommitGraph::treeBytesAt(std::uint32_t position) const {
    return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + cdat_ +
           std::size_t(position) * 36;
}

inline std::optional<std::uint32_t> CommitGraph::firstParentAt(std::uint32_t position) const {
    constexpr std::uint32_t kNoParent = 0x70000000;
    const auto first = read32(cdat_ + std::size_t(position) * 36 + 20);
    if (first == kNoParent)
        return std::nullopt;
    return checkedPosition(first);
}

template <class Visit>
void CommitGraph::forEachParent(std::uint32_t position, Visit&& visit) const {
    constexpr std::uint32_t kNoParent = 0x70000000;
    constexpr std::uint32_t kTopBit = 0x80000000;
    const std::size_t record = cdat_ + std::size_t(position) * 36;
    const auto first = read32(record + 20);
    const auto second = read32(record + 24);
    if (first != kNoParent)
        visit(checkedPosition(first));
    if (second == kNoParent)
        return;
    if (!(second & kTopBit)) {
        visit(checkedPosition(second));
        return;
    }
    if (!edge_)
        throw FormatError("commit-graph names extra edges but has no EDGE chunk");
    for (std::size_t at = *edge_ + 4 * std::size_t(second & ~kTopBit);; at += 4) {
        if (at + 4 > edgeEnd_)
            throw FormatError("commit-graph edge list is out of range");
        const auto value = read32(at);
        visit(checkedPosition(value & ~kTopBit));
        if (value & kTopBit)
            break;
    }
}

}  // namespace veltrin
