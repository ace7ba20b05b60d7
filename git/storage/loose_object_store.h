// LooseObjectStore: one zlib-deflated file per object under
// <objects>/<2 hex digits>/<38 hex digits>.
//
// Reads look at the disk every time, so objects written by other programs
// are seen at once. Writes go to a temporary file in the object's directory
// that is renamed into place, so readers see a whole object or none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

#include "git/objects/git_object.h"
#include "git/objects/object_id_sequence.h"

namespace veltrin {

class LooseObjectStore {
public:
    explicit LooseObjectStore(std::filesystem::path objectsDirectory)
        : directory_(std::move(objectsDirectory)) {}

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path pathFor(const ObjectId& id) const;
    bool contains(const ObjectId& id) const;
    // Nothing when the file does not exist. A damaged file fails with zlib's
    // message or the framing errors of GitObject::split; an object larger
    // than the size limit, or whose content does not hash to `id`, fails
    // with a FormatError.
    std::optional<RawObject> read(const ObjectId& id) const;
    // Kind and size from the start of the file only; nothing when the file
    // does not exist.
    std::optional<ObjectHeader> readHeader(const ObjectId& id) const;
    // Objects larger than this fail instead of being allocated (default:
    // no limit beyond memory).
    void setObjectSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }
    // Stores the object unless its file already exists; answers its id.
    ObjectId write(const GitObject& object) const;
    ObjectId write(ObjectKind kind, BytesView content) const;
    // Every loose id in the platform's listing order; names that are not
    // hexadecimal are skipped.
    ObjectIdSequence listAll() const;

private:
    std::filesystem::path directory_;
    std::uint64_t sizeLimit_ = std::numeric_limits<std::uint64_t>::max();
};

}  // namespace veltrin
