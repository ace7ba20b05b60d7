/*
 * Converts object names between 20 raw bytes and 40 hex digits. Parsing goes through a
 * compile-time table that maps each byte to its digit value or -1, so one lookup both decodes and
 * rejects. fromHex and tryFromHex share decodeHex and differ only in throwing or answering
 * nothing. Output always uses lower-case digits, so mixed-case input comes back lower-case from
 * hex().
 */
#include "git/objects/object_id.h"

#include <cstring>

#include "git/base/errors.h"

namespace veltrin {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Built at compile time: every byte starts as -1, then '0'-'9' map to 0-9 and both 'a'-'f' and
// 'A'-'F' map to 10-15.
struct HexTable {
    std::int8_t value[256];
    constexpr HexTable() : value() {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 10; ++i) value['0' + i] = std::int8_t(i);
        for (int i = 0; i < 6; ++i) {
            value['a' + i] = std::int8_t(10 + i);
            value['A' + i] = std::int8_t(10 + i);
        }
    }
};
constexpr HexTable kHexTable;

// Decodes 40 hex digits; answers the offset of the first bad pair, or -1.
int decodeHex(std::string_view text, std::uint8_t* out) {
    // Reads exactly 40 characters, so callers check the length first. The offset is that of the
    // pair, e.g. "0123zz…" fails at i = 2, offset 4.
    for (std::size_t i = 0; i < ObjectId::kSize; ++i) {
        const int hi = kHexTable.value[static_cast<std::uint8_t>(text[2 * i])];
        const int lo = kHexTable.value[static_cast<std::uint8_t>(text[2 * i + 1])];
        if (hi < 0 || lo < 0) return int(2 * i);
        out[i] = std::uint8_t(hi << 4 | lo);
    }
    return -1;
}

}  // namespace

ObjectId::ObjectId(BytesView bytes) {
    if (bytes.size() != kSize) {
        throw ArgumentError("bytes", "an object name is 20 bytes", std::to_string(bytes.size()));
    }
    std::memcpy(bytes_.data(), bytes.data(), kSize);
}

ObjectId ObjectId::fromHex(std::string_view text) {
    if (text.size() != kHexSize) {
        throw FormatError("an object name is 40 hex characters, got " +
                              std::to_string(text.size()),
                          std::string(text));
    }
    ObjectId id;
    const int bad = decodeHex(text, id.bytes_.data());
    if (bad >= 0) throw FormatError("not hexadecimal", std::string(text), bad);
    return id;
}

std::optional<ObjectId> ObjectId::tryFromHex(std::string_view text) {
    if (text.size() != kHexSize) return std::nullopt;
    ObjectId id;
    if (decodeHex(text, id.bytes_.data()) >= 0) return std::nullopt;
    return id;
}

ObjectId ObjectId::fromBytes(BytesView bytes, std::size_t offset) {
    return fromRaw(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset);
}

ObjectId ObjectId::fromRaw(const std::uint8_t* bytes) {
    ObjectId id;
    std::memcpy(id.bytes_.data(), bytes, kSize);
    return id;
}

void ObjectId::writeHex(char* out) const {
    for (std::size_t i = 0; i < kSize; ++i) {
        // High nibble first, so byte 0xab writes "a" then "b". `out` needs room for 40 characters.
        out[2 * i] = kHexDigits[bytes_[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes_[i] & 15];
    }
}

std::string ObjectId::hex() const {
    // Filled with '0' only to give the string its size; writeHex overwrites all 40 characters.
    std::string s(kHexSize, '0');
    writeHex(s.data());
    return s;
}

bool ObjectId::isZero() const {
    for (auto b : bytes_) {
        if (b) return false;
    }
    return true;
}

}  // namespace veltrin
