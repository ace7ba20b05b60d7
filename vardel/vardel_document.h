// The Vardel document model: a VardelDocument is an optional VardelHeader
// and a body map. Every value is a VValue, which holds exactly one of the
// value kinds below (VMap, VSeq, VText, ...). Values own their parts and
// copy deeply; names and texts are UTF-16.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace veltrin::vardel {

class VValue;
struct MapEntry;

struct VardelHeader {
    std::int64_t version = 0;  // 0 or more
    std::optional<std::u16string> label;
};

// Pairs in the order written; keys are unique within one map.
struct VMap {
    std::vector<MapEntry> entries;
};

struct VSeq {
    std::vector<VValue> items;
};

struct VText {
    std::u16string text;
};

// An integer of unlimited size.
struct VInt {
    mpz_class value;
};

// The exact decimal unscaled × 10^exponent, as written (1.50 is 150, -2).
struct VDecimal {
    mpz_class unscaled;
    mpz_class exponent;
};

struct VFloat {
    double value = 0;
};

// A date or date-time, kept as written.
struct VTimestamp {
    std::u16string text;
};

struct VSymbol {
    std::u16string name;
};

struct VIdentifier {
    std::u16string name;
};

struct VReference {
    std::u16string name;
};

struct VHash {
    std::u16string algorithm;
    std::string digest;  // bytes
};

struct VBytes {
    std::string bytes;
};

// An extension "!name"; the value written after it is validated, not kept.
struct VExtension {
    std::u16string name;
};

struct VBool {
    bool value = false;
};

struct VNull {};

// An annotation before a value: a bare word (symbol) or "@" name
// (identifier).
struct Annotation {
    enum class Kind { symbolAnnotation, identifierAnnotation };
    Kind kind;
    std::u16string name;
};

// A value with one or more annotations before it.
struct VAnnotated {
    VAnnotated(std::vector<Annotation> annotations, VValue value);
    VAnnotated(const VAnnotated& other);
    VAnnotated(VAnnotated&&) noexcept = default;
    VAnnotated& operator=(const VAnnotated& other);
    VAnnotated& operator=(VAnnotated&&) noexcept = default;
    ~VAnnotated();

    std::vector<Annotation> annotations;  // never empty
    const VValue& value() const { return *value_; }

private:
    std::unique_ptr<VValue> value_;  // never null
};

class VValue {
public:
    // The kinds, in the order of the alternatives of Variant.
    enum class Kind {
        map,
        seq,
        text,
        integer,
        decimal,
        floating,
        timestamp,
        symbol,
        identifier,
        reference,
        hash,
        bytes,
        extension,
        boolean,
        null,
        annotated,
    };
    using Variant =
        std::variant<VMap, VSeq, VText, VInt, VDecimal, VFloat, VTimestamp, VSymbol, VIdentifier,
                     VReference, VHash, VBytes, VExtension, VBool, VNull, VAnnotated>;

    // A VNull.
    VValue();
    // A value of any of the kinds.
    template <typename T>
    requires std::is_constructible_v<Variant, T&&> VValue(T&& value);

    Kind kind() const { return static_cast<Kind>(variant_.index()); }
    const Variant& variant() const { return variant_; }

    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(variant_);
    }
    // The held kind; throws std::bad_variant_access when it is another.
    template <typename T>
    const T& as() const {
        return std::get<T>(variant_);
    }

private:
    Variant variant_;
};

struct MapEntry {
    std::u16string key;
    VValue value;
    std::vector<std::u16string> comments;  // comment texts written before the pair
};

// Defined where MapEntry is complete, as the variant's members need it.
inline VValue::VValue() : variant_(VNull{}) {}

template <typename T>
requires std::is_constructible_v<VValue::Variant, T&&> VValue::VValue(T&& value)
    : variant_(std::forward<T>(value)) {}

struct VardelDocument {
    std::optional<VardelHeader> header;
    VMap body;
};

}  // namespace veltrin::vardel
