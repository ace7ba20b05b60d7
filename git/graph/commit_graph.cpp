/*
 * Reads a commit-graph file held in memory: open maps it from disk, parse takes the bytes, and
 * both hand a buffer plus an owner to parseView. parseView checks the 8-byte header, walks the
 * chunk table, checks that OIDF, OIDL and CDAT fit for the count given by the fan-out, and keeps
 * only offsets and a view. Lookups then read straight from that view: positionOf bisects the
 * sorted ids inside one fan-out bucket, and entryAt decodes a record through the header's inline
 * accessors. The shared owner keeps the viewed bytes alive for every copy of the graph.
 */
#include "git/graph/commit_graph.h"

#include <cstring>
#include <map>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

// A CDAT record holds the 20-byte root tree id, two 4-byte parent fields at 20 and 24, and 8 bytes
// of generation and commit time at 28.
constexpr std::size_t kRecordSize = 36;

// Packs the four name bytes big-endian, the same way readBe32 reads ids out of the chunk table, so
// the two compare equal.
std::uint32_t chunkId(const char (&name)[5]) {
    return readBe32(BytesView(name, 4), 0);
}

}  // namespace

std::string CommitGraphEntry::toString() const {
    return id.hex().substr(0, 8) + " gen " + std::to_string(generation);
}

// Only a missing file and a FormatError give nothing; a failure to map throws GitFsException out
// of open.
std::optional<CommitGraph> CommitGraph::open(const std::filesystem::path& commonDir) {
    const auto file = GitFs::instance().file(commonDir / "objects" / "info" / "commit-graph");
    if (!file.exists())
        return std::nullopt;
    // The mapping moves into the graph as its owner, so the view taken from it stays valid after
    // open returns.
    std::shared_ptr<const GitFsMapping> mapping = file.map();
    const auto bytes = mapping->bytes();
    try {
        return parseView(bytes, std::move(mapping));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

CommitGraph CommitGraph::parse(Bytes bytes) {
    // The view is taken from the heap copy and not from the argument, which has been moved from;
    // copies of the graph share this one buffer.
    auto owned = std::make_shared<const Bytes>(std::move(bytes));
    const BytesView view(*owned);
    return parseView(view, std::move(owned));
}

CommitGraph CommitGraph::parseView(BytesView bytes, std::shared_ptr<const void> owner) {
    if (bytes.size() < 8)
        throw FormatError("commit-graph is too short");
    if (std::memcmp(bytes.data(), "CGPH", 4) != 0) {
        throw FormatError("not a commit-graph: no CGPH signature");
    }
    const auto version = byteAt(bytes, 4);
    if (version != 1)
        throw FormatError("unsupported commit-graph version " + std::to_string(version));
    const auto hashVersion = byteAt(bytes, 5);
    if (hashVersion != 1) {
        throw FormatError("commit-graph uses hash version " + std::to_string(hashVersion) +
                          ", not SHA-1");
    }
    const std::size_t chunkCount = byteAt(bytes, 6);
    if (byteAt(bytes, 7) != 0) {
        throw FormatError("split commit-graphs are not read by this implementation");
    }
    // Each chunk runs to the offset of the next table entry.
    std::map<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> chunks;
    std::uint32_t previousId = 0;
    std::uint64_t previousOffset = 0;
    // This reads chunkCount + 1 entries, the last being the terminator. Each entry after the first
    // closes the previous chunk as [its offset, this offset). For 3 chunks, entries sit at 8, 20,
    // 32 and 44, and 44 + 12 must not pass the end. With a repeated id, try_emplace keeps the
    // first one.
    for (std::size_t i = 0; i <= chunkCount; ++i) {
        const std::size_t at = 8 + 12 * i;
        if (at + 12 > bytes.size())
            throw FormatError("commit-graph chunk table is truncated");
        const auto id = readBe32(bytes, at);
        const auto offset = readBe64(bytes, at + 4);
        if (i > 0)
            chunks.try_emplace(previousId, previousOffset, offset);
        previousId = id;
        previousOffset = offset;
    }
    const auto oidf = chunks.find(chunkId("OIDF"));
    const auto oidl = chunks.find(chunkId("OIDL"));
    const auto cdat = chunks.find(chunkId("CDAT"));
    const auto edge = chunks.find(chunkId("EDGE"));
    if (oidf == chunks.end() || oidl == chunks.end() || cdat == chunks.end()) {
        throw FormatError("commit-graph is missing one of OIDF, OIDL or CDAT");
    }
    // The subtraction form cannot overflow, unlike start + length. Lengths come from the fan-out
    // count, not from the table's end offsets.
    const auto fits = [&](const std::pair<std::uint64_t, std::uint64_t>& range,
                          std::uint64_t length) {
        return range.first <= bytes.size() && length <= bytes.size() - range.first;
    };
    if (!fits(oidf->second, 256 * 4))
        throw FormatError("commit-graph OIDF chunk is out of range");

    CommitGraph graph;
    // Each fan-out entry counts the ids whose first byte is at most b. A decrease is rejected, so
    // entry 255 is the total.
    for (std::size_t b = 0; b < 256; ++b) {
        graph.fanout_[b] = readBe32(bytes, oidf->second.first + 4 * b);
        if (b > 0 && graph.fanout_[b] < graph.fanout_[b - 1]) {
            throw FormatError("commit-graph fan-out is not sorted");
        }
    }
    // The products are taken in 64 bits, so even a count near 2^32 times 36 cannot wrap.
    const std::uint64_t count = graph.fanout_[255];
    if (!fits(oidl->second, count * ObjectId::kSize)) {
        throw FormatError("commit-graph OIDL chunk is out of range");
    }
    if (!fits(cdat->second, count * kRecordSize)) {
        throw FormatError("commit-graph CDAT chunk is out of range");
    }
    graph.oidl_ = oidl->second.first;
    graph.cdat_ = cdat->second.first;
    if (edge != chunks.end()) {
        if (edge->second.first > bytes.size()) {
            throw FormatError("commit-graph EDGE chunk is out of range");
        }
        graph.edge_ = edge->second.first;
        // A reversed range becomes empty through max, and min keeps edgeEnd_ inside the buffer;
        // forEachParent bounds every edge read by edgeEnd_.
        graph.edgeEnd_ = std::min<std::uint64_t>(std::max(edge->second.second, edge->second.first),
                                                 bytes.size());
    }
    graph.owner_ = std::move(owner);
    graph.bytes_ = bytes;
    return graph;
}

std::optional<std::uint32_t> CommitGraph::positionOf(const ObjectId& id) const {
    const auto first = id.bytes()[0];
    // Ids of first byte k sit at [fanout[k-1], fanout[k]). For example fanout[0x11] = 5 and
    // fanout[0x12] = 9 give positions 5 to 8 for first byte 0x12.
    std::uint32_t low = first == 0 ? 0 : fanout_[first - 1];
    std::uint32_t high = fanout_[first];
    const auto* key = id.bytes().data();
    while (low < high) {
        const auto middle = low + (high - low) / 2;
        // OIDL is sorted by raw bytes, so memcmp order drives the half-open bisection.
        const int c = std::memcmp(bytes_.data() + oidl_ + std::size_t(middle) * ObjectId::kSize,
                                  key, ObjectId::kSize);
        if (c == 0)
            return middle;
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return std::nullopt;
}

ObjectId CommitGraph::nameAt(std::uint32_t position) const {
    if (position >= size())
        throw FormatError("commit-graph names a commit position out of range");
    return ObjectId::fromRaw(idBytesAt(position));
}

CommitGraphEntry CommitGraph::entryAt(std::uint32_t position) const {
    CommitGraphEntry entry;
    // nameAt checks the position first, so the unchecked record reads below it stay in range.
    entry.id = nameAt(position);
    forEachParent(position, [&](std::uint32_t parent) {
        // idBytesAt does no check here, but forEachParent only passes positions below size().
        entry.parents.push_back(ObjectId::fromRaw(idBytesAt(parent)));
    });
    entry.commitTime = commitTimeAt(position);
    entry.generation = generationAt(position);
    return entry;
}

std::optional<CommitGraphEntry> CommitGraph::entryFor(const ObjectId& id) const {
    const auto position = positionOf(id);
    if (!position)
        return std::nullopt;
    return entryAt(*position);
}

}  // namespace veltrin
