// LooseObjectStore: one zlib-deflated file per object under
// <objects>/<2 hex digits>/<38 hex digits>.
//
// Reads look at the disk every time, so objects written by other programs
// are seen at once. Writes go to a temporary file in the object's directory
// that is renamed into place, so readers see a whole object or none.
#pragma once

#include <filesystem>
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
    // message or the framing errors of GitObject::split.
    std::optional<RawObject> read(const ObjectId& id) const;
    // Stores the object unless its file already exists; answers its id.
    ObjectId write(const GitObject& object) const;
    ObjectId write(ObjectKind kind, BytesView content) const;
    // Every loose id in the platform's listing order. A two-character
    // directory holding a 38-character name that is not hex fails with
    // ObjectId::fromHex's error when the walk reaches it.
    ObjectIdSequence listAll() const;

private:
    std::filesystem::path directory_;
};

}  // namespace veltrin
