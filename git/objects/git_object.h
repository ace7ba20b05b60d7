// GitObject and its four kinds, framing and hashing.
//
// The framed form of an object is "<type> <length>\0<content>"; its id is
// the SHA-1 of that form. Parsed objects are plain values that refer to no
// store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/file_mode.h"
#include "git/objects/header_block.h"
#include "git/objects/identity.h"
#include "git/objects/object_id.h"
#include "git/objects/object_kind.h"

namespace veltrin {

// An undecoded object as the object store returns it.
struct RawObject {
    Bytes content;
    ObjectKind kind;
};

// What the header of a framed object says.
struct ObjectHeader {
    ObjectKind kind;
    std::uint64_t size;  // of the content
    std::size_t length;  // of the header, its NUL included
};

// Decodes the header at the start of a framed object (the content need not
// follow); FormatError on a malformed header.
ObjectHeader readObjectHeader(BytesView framed);

// SHA-1 of the framed object.
ObjectId hashObject(ObjectKind kind, BytesView content);
// "<type> <length>\0".
std::string objectHeader(ObjectKind kind, std::size_t length);

class GitObject {
public:
    virtual ~GitObject() = default;
    virtual ObjectKind kind() const = 0;
    virtual Bytes content() const = 0;
    // Recomputed on each call; callers that need it often keep it.
    ObjectId id() const { return hashObject(kind(), content()); }
    // Header and content, the form stored deflated as a loose object.
    Bytes serialise() const;

    // Decodes a framed object; FormatError on a malformed header or length.
    static RawObject split(BytesView framed);
    static std::unique_ptr<GitObject> parse(ObjectKind kind, BytesView content);
};

class Blob final : public GitObject {
public:
    explicit Blob(Bytes content) : content_(std::move(content)) {}
    ObjectKind kind() const override { return ObjectKind::blob; }
    Bytes content() const override { return content_; }
    const Bytes& bytes() const { return content_; }
    // The content as UTF-8 with malformed sequences replaced.
    std::string text() const;

private:
    Bytes content_;
};

struct TreeEntry {
    FileMode mode;
    Bytes name;
    ObjectId id;

    static TreeEntry named(const ObjectId& id, FileMode mode, std::string_view name) {
        return {mode, std::string(name), id};
    }
    friend bool operator==(const TreeEntry&, const TreeEntry&) = default;
};

// Git's tree order: names compared as unsigned bytes, a subtree's name
// taken with "/" appended.
bool treeOrderLess(const TreeEntry& a, const TreeEntry& b);
int compareTreeNames(BytesView a, bool aIsTree, BytesView b, bool bIsTree);

class Tree final : public GitObject {
public:
    // Walks below trees nested deeper than this fail with `tooDeep`: real
    // trees stay far below, and a recursive walk must not exhaust the stack
    // on a hostile one (or one that names itself).
    static constexpr std::size_t kMaxDepth = 2048;
    // "the tree <hex> is nested more than 2048 levels deep".
    [[noreturn]] static void tooDeep(const ObjectId& id);

    Tree() = default;
    explicit Tree(std::vector<TreeEntry> entries) : entries(std::move(entries)) {}
    ObjectKind kind() const override { return ObjectKind::tree; }
    Bytes content() const override;

    static Tree parse(BytesView data);
    // A tree holding the entries sorted into tree order.
    static Tree build(std::vector<TreeEntry> entries);

    std::vector<TreeEntry> entries;
};

class Commit final : public GitObject {
public:
    ObjectKind kind() const override { return ObjectKind::commit; }
    Bytes content() const override;

    static Commit parse(BytesView data);
    static Commit build(const Identity& author, const Identity& committer,
                        std::string_view message, std::vector<ObjectId> parents,
                        const ObjectId& tree);
    // The message up to the first line feed, decoded with replacement.
    std::string summary() const;
    std::string toString() const;

    ObjectId tree;
    std::vector<ObjectId> parents;
    Identity author;
    Identity committer;
    std::vector<HeaderLine> extraHeaders;
    Bytes message;
    std::optional<Bytes> raw;
};

class Tag final : public GitObject {
public:
    ObjectKind kind() const override { return ObjectKind::tag; }
    Bytes content() const override { return content_; }

    static Tag parse(BytesView data);
    std::string toString() const;

    ObjectId target;
    std::string name;

private:
    Bytes content_;
};

}  // namespace veltrin
