// ObjectId: a SHA-1 object name, 20 bytes held by value.
//
// Ordered byte by byte (unsigned), hashed by its first four bytes, spelled
// as 40 lower-case hex digits.
#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include "git/base/bytes.h"

namespace veltrin {

class ObjectId {
public:
    static constexpr std::size_t kSize = 20;
    static constexpr std::size_t kHexSize = 40;

    // The zero id (20 zero bytes): "no object".
    ObjectId() = default;
    // `bytes` must hold exactly 20 bytes; otherwise ArgumentError on "bytes".
    explicit ObjectId(BytesView bytes);

    static ObjectId zero() { return ObjectId(); }
    // 40 hex digits, either case. FormatError on a wrong length or a pair
    // that is not hexadecimal (offset of the pair).
    static ObjectId fromHex(std::string_view text);
    // Like fromHex but answers nothing instead of failing.
    static std::optional<ObjectId> tryFromHex(std::string_view text);
    // Copies the 20 bytes at `offset`; the caller checks the length.
    static ObjectId fromBytes(BytesView bytes, std::size_t offset = 0);
    static ObjectId fromRaw(const std::uint8_t* bytes);

    std::string hex() const;
    // Writes the 40 hex digits to `out`.
    void writeHex(char* out) const;
    bool isZero() const;

    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    BytesView view() const {
        return BytesView(reinterpret_cast<const char*>(bytes_.data()), kSize);
    }
    std::uint32_t hashCode() const {
        return (std::uint32_t(bytes_[0]) << 24) | (std::uint32_t(bytes_[1]) << 16) |
               (std::uint32_t(bytes_[2]) << 8) | std::uint32_t(bytes_[3]);
    }

    friend bool operator==(const ObjectId&, const ObjectId&) = default;
    friend std::strong_ordering operator<=>(const ObjectId& a, const ObjectId& b) {
        return a.bytes_ <=> b.bytes_;
    }

private:
    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace veltrin

template <>
struct std::hash<veltrin::ObjectId> {
    std::size_t operator()(const veltrin::ObjectId& id) const noexcept {
        std::size_t h;
        static_assert(sizeof(h) <= veltrin::ObjectId::kSize);
        std::memcpy(&h, id.bytes().data() + 4, sizeof(h));
        return h;
    }
};
