// PackParser: the objects of a pack held whole in memory (small fetched
// packs, at most a hundred objects, whose objects are stored loose).
//
// Checks the signature, version and trailing checksum first, then reads the
// entries in order and resolves every delta as soon as its base is known
// (a base named later in the pack included). Bases outside the pack are
// refused. Memory follows what the data inflates to, never a declared size.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "git/base/bytes.h"
#include "git/objects/git_object.h"

namespace veltrin {

class PackParser {
public:
    struct EntrySpan {
        std::uint64_t end = 0;  // offset just past the entry
        ObjectId id;            // the object's name (zero until known)
    };

    explicit PackParser(Bytes bytes) : bytes_(std::move(bytes)) {}

    // The objects by name. Errors (FormatError): "not a packfile: no PACK
    // signature", "unsupported pack version <n>", "the packfile's own
    // checksum does not match", "the object at <offset> uses a preset
    // dictionary", "object at <offset> inflated to <n> bytes, its header
    // said <size>", "reserved pack object type <n>", "<count> objects have
    // bases outside this pack", and the delta errors of `applyDelta`.
    std::unordered_map<ObjectId, RawObject> parse();

    // Every entry by offset, filled by `parse`.
    const std::map<std::uint64_t, EntrySpan>& entries() const { return entries_; }

private:
    Bytes bytes_;
    std::map<std::uint64_t, EntrySpan> entries_;
};

}  // namespace veltrin
