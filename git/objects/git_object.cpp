/*
 * Frames, hashes and decodes git objects. hashObject feeds the "<type> <length>\0" header and then
 * the content to SHA-1, and serialise produces those same framed bytes. In the other direction,
 * split uses readObjectHeader to check the header and that the declared length matches the bytes
 * that follow it. parse then turns the content into the matching GitObject subclass.
 */
#include "git/objects/git_object.h"

#include <charconv>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/objects/sha1.h"

namespace veltrin {

std::string objectHeader(ObjectKind kind, std::size_t length) {
    std::string header(typeName(kind));
    header += ' ';
    // The length is written in decimal, so an empty blob frames as "blob 0" followed by a NUL.
    header += std::to_string(length);
    header += '\0';
    return header;
}

ObjectId hashObject(ObjectKind kind, BytesView content) {
    const auto header = objectHeader(kind, content.size());
    Sha1 hasher;
    hasher.update(header);
    hasher.update(content);
    return hasher.finish();
}

Bytes GitObject::serialise() const {
    const auto body = content();
    return objectHeader(kind(), body.size()) + body;
}

ObjectHeader readObjectHeader(BytesView framed) {
    const auto nul = framed.find('\0');
    if (nul == BytesView::npos) throw FormatError("object header has no NUL terminator");
    const auto header = framed.substr(0, nul);
    // Bytes above 127 are rejected first, and the message decodes the header lossily so the error
    // text stays valid UTF-8.
    for (char c : header) {
        if (static_cast<unsigned char>(c) > 127) {
            throw FormatError("malformed object header \"" + decodeUtf8Lossy(header) + "\"");
        }
    }
    const auto space = header.find(' ');
    if (space == BytesView::npos) {
        throw FormatError("malformed object header \"" + std::string(header) + "\"");
    }
    const auto kind = objectKindByName(header.substr(0, space));
    auto digits = header.substr(space + 1);
    // A leading plus is allowed, which std::from_chars would otherwise reject.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // Parsed as signed 64-bit so that a minus sign yields a negative value and fails below; a
    // value beyond the int64 range fails through the error code.
    std::int64_t declared = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), declared);
    // An empty number, characters after the digits, a parse error or a negative value all report a
    // malformed length.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
        declared < 0) {
        throw FormatError("malformed length in object header \"" + std::string(header) + "\"");
    }
    return {kind, std::uint64_t(declared), nul + 1};
}

RawObject GitObject::split(BytesView framed) {
    const auto header = readObjectHeader(framed);
    // header.length counts the NUL, so actual is the content size: "blob 5\0abcd" gives 11 - 7 =
    // 4, which does not match 5 and fails.
    const auto actual = framed.size() - header.length;
    if (header.size != actual) {
        throw FormatError("object header declares " + std::to_string(header.size) +
                          " bytes, found " + std::to_string(actual));
    }
    return {Bytes(framed.substr(header.length)), header.kind};
}

std::unique_ptr<GitObject> GitObject::parse(ObjectKind kind, BytesView content) {
    switch (kind) {
        case ObjectKind::blob: return std::make_unique<Blob>(Bytes(content));
        case ObjectKind::tree: return std::make_unique<Tree>(Tree::parse(content));
        case ObjectKind::commit: return std::make_unique<Commit>(Commit::parse(content));
        case ObjectKind::tag: return std::make_unique<Tag>(Tag::parse(content));
    }
    // Reached only for a kind outside the four enumerators.
    throw FormatError("unknown object kind");
}

std::string Blob::text() const { return decodeUtf8Lossy(content_); }

}  // namespace veltrin
