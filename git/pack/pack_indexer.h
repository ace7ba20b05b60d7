// PackIndexer: turns a pack file on disk (a fetched pack, streamed to a
// temporary file) into what its index needs: every object's name, offset
// and CRC-32, and the pack's checksum.
//
// The file is read twice, never held whole: a sequential pass through a
// fixed buffer checks the header, hashes the file, records every entry
// (offset, end, CRC-32) and names the whole objects while inflating them;
// then every delta is resolved from its base, the bases walked depth first
// from the whole objects and read back by position. A base is materialised
// once for all of its deltas; bases held along a deep chain are dropped
// beyond a budget of 64 MiB and rebuilt when needed. Resolution runs on
// several threads, each with its own file handle.
//
// Every problem of the pack data is a FormatError; when the data behind a
// failure also fails the checksum, the checksum message wins, as if the
// checksum had been verified first. Thin packs are refused ("<count>
// objects have bases outside <path>") unless a base source is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "git/objects/git_object.h"
#include "git/pack/packed_object.h"

namespace veltrin {

namespace detail {
struct PackIndexRun;
}

struct PackIndexProgress {
    enum class Stage { reading, resolving };
    Stage stage;
    std::uint64_t done = 0;   // entries read / deltas resolved
    std::uint64_t total = 0;  // entries in the pack / deltas in the pack
};

struct PackIndexResult {
    ObjectId checksum;                  // the pack's trailer
    std::uint32_t count = 0;            // the header's object count
    std::vector<PackedObject> objects;  // ascending offset
};

class PackIndexer {
public:
    struct Options {
        // Called on the calling thread now and then, and once at the end of
        // each stage.
        std::function<void(const PackIndexProgress&)> progress;
        // Asked on the calling thread between steps; true stops the run
        // with a StateError "indexing <path> was cancelled".
        std::function<bool()> cancelled;
        // Bases of reference deltas that are not in the pack (thin packs);
        // absent: such deltas are refused.
        std::function<std::optional<RawObject>(const ObjectId&)> baseSource;
        // Threads resolving deltas; 0: one per processor.
        unsigned threads = 0;
        // Bytes of delta bases held along the chains being resolved; the
        // bases nearest the root are dropped beyond it and rebuilt later.
        std::uint64_t baseBudget = 64ull << 20;
    };

    explicit PackIndexer(std::filesystem::path path);
    PackIndexer(std::filesystem::path path, Options options);
    ~PackIndexer();
    PackIndexer(const PackIndexer&) = delete;
    PackIndexer& operator=(const PackIndexer&) = delete;

    // Indexes the pack. Closes the file in every outcome; usable once.
    PackIndexResult run();
    // Releases the file and whatever the run holds.
    void close();

private:
    std::filesystem::path path_;
    Options options_;
    std::unique_ptr<detail::PackIndexRun> run_;
};

}  // namespace veltrin
