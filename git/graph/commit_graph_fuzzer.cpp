// libFuzzer target: commit-graph files from arbitrary bytes. A file that
// parses has every record decoded (up to 4096), each id looked up again,
// and one id taken from the input looked up. Every failure must be a
// FormatError; nothing may be read outside the data.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "git/base/errors.h"
#include "git/graph/commit_graph.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes(reinterpret_cast<const char*>(data), size);
    std::optional<CommitGraph> graph;
    try {
        graph = CommitGraph::parse(bytes);
    } catch (const FormatError&) {
        return 0;
    }
    const std::uint32_t count = graph->size() < 4096 ? graph->size() : 4096;
    for (std::uint32_t position = 0; position < count; ++position) {
        try {
            const auto entry = graph->entryAt(position);
            (void)entry.toString();
            (void)graph->positionOf(entry.id);
        } catch (const FormatError&) {
        }
    }
    if (size >= ObjectId::kSize) {
        try {
            (void)graph->entryFor(ObjectId::fromBytes(bytes, size - ObjectId::kSize));
        } catch (const FormatError&) {
        }
    }
    return 0;
}
