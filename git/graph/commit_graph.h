// CommitGraph: Git's commit-graph file (version 1, SHA-1, single file),
// read whole into memory, answering parents, commit time and generation
// without inflating commit objects. This program never writes the file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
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
    // Reads <commonDir>/objects/info/commit-graph. Nothing when the file is
    // missing or is not a graph this program reads (the format error is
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

private:
    std::uint32_t read32(std::size_t offset) const;

    Bytes bytes_;
    std::array<std::uint32_t, 256> fanout_{};
    std::size_t oidl_ = 0;
    std::size_t cdat_ = 0;
    std::optional<std::size_t> edge_;
    std::size_t edgeEnd_ = 0;
};

}  // namespace veltrin
