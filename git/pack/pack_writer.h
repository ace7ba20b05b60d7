// PackWriter: builds a pack (version 2) from a set of objects, each written
// whole or as an offset delta against one of the ten objects written just
// before it.
//
// Packing order: type (commits, trees, blobs, tags), then name hash
// descending, content length descending, object name ascending. Objects
// shorter than 64 bytes or longer than 64 MiB are written whole; a delta
// base must have the same kind, a depth below 50, at most 64 MiB and at
// least a 32nd of the target's length; the shortest delta wins, ties going
// to the more recently written base.
//
// Objects are given with their content, or with their size only and read
// through the content source when they are written, so a large pack never
// holds more than the window's contents. `write` streams the pack; `build`
// and `buildWithIndex` assemble it in memory.
//
// With a stored source (`reuseStored`), an object some pack already holds
// is copied from there without being decoded: a whole entry as it is, a
// delta as an offset delta when its base is in this pack too (the base is
// then written first). Other objects take the delta search above; copied
// entries are no candidates in its window. The stored entries are looked
// up before writing, on a few threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/git_object.h"
#include "git/objects/id_numbering.h"
#include "git/pack/pack_file.h"
#include "git/pack/packed_object.h"

namespace veltrin {

struct BuiltPack {
    Bytes bytes;                        // with the trailer
    std::vector<PackedObject> objects;  // in writing order
    ObjectId checksum;                  // the trailer
};

class PackWriter {
public:
    // The content of an object added without it; failures pass through.
    using ContentSource = std::function<Bytes(const ObjectId&)>;
    // Receives the pack piece by piece.
    using Sink = std::function<void(BytesView)>;
    // Objects written so far and in all.
    using Progress = std::function<void(std::size_t written, std::size_t total)>;

    // The stored entry of an object, if a pack holds one to copy. Called
    // from several threads at once.
    using StoredSource = std::function<std::optional<StoredEntry>(const ObjectId&)>;

    PackWriter() = default;
    explicit PackWriter(ContentSource source) : source_(std::move(source)) {}

    void reuseStored(StoredSource stored) { stored_ = std::move(stored); }

    // Adds an object; a second object of the same name replaces the first.
    void add(const ObjectId& id, ObjectKind kind, Bytes content, std::uint32_t nameHash);
    // Adds an object whose content the source gives when it is written;
    // `size` must be its content's length.
    void addFromSource(const ObjectId& id, ObjectKind kind, std::uint64_t size,
                       std::uint32_t nameHash);
    std::size_t length() const { return pending_.size(); }
    // Room for `count` objects without growing.
    void reserve(std::size_t count);

    Bytes build();
    BuiltPack buildWithIndex();

    struct Written {
        std::vector<PackedObject> objects;  // in writing order
        ObjectId checksum;
    };
    // Writes the pack to `sink` in pieces of about 1 MiB.
    Written write(const Sink& sink, const Progress& progress = {});
    // As `write`, for a pack that gets no index (sent or printed): only its
    // checksum, no CRC per entry.
    ObjectId stream(const Sink& sink, const Progress& progress = {});

    // Hash of a path name that sorts objects of the same file name next to
    // each other: per code point c (tab, line feed, carriage return and
    // space skipped), hash = (hash >> 2) + ((c & 0xff) << 24). Empty: 0.
    // Invalid UTF-8 counts as U+FFFD.
    static std::uint32_t nameHash(std::string_view name);

private:
    static constexpr std::uint32_t kNoContent = ~std::uint32_t(0);
    struct Pending {
        ObjectId id;
        ObjectKind kind;
        std::uint32_t nameHash = 0;
        std::uint64_t size = 0;
        std::uint32_t content = kNoContent;  // in contents_
    };

    // What can be copied of an object: a whole entry of its own kind, or a
    // delta whose base is in this pack (by number).
    static constexpr std::uint32_t kNoBase = ~std::uint32_t(0);
    struct Copy {
        PackedType type;
        std::uint64_t size;
        BytesView data;
        std::uint32_t base = kNoBase;
    };

    void put(const ObjectId& id, ObjectKind kind, std::uint64_t size, std::uint32_t nameHash,
             std::optional<Bytes> content);
    std::vector<std::uint32_t> packingOrder() const;
    // The copy of every object that can be copied, by number.
    std::vector<std::optional<Copy>> storedCopies() const;
    // Writes every entry; records them in `objects` when given.
    ObjectId writeEntries(const Sink& sink, const Progress& progress,
                          std::vector<PackedObject>* objects);

    ContentSource source_;
    StoredSource stored_;
    // pending_[n] is the object numbered n.
    IdNumbering numbers_;
    std::vector<Pending> pending_;
    std::vector<Bytes> contents_;  // of the objects added with theirs
};

}  // namespace veltrin
