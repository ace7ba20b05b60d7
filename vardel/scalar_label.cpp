/*
 * Builds the one-line viewer label of a scalar and picks its colour role, always working on
 * bare(value). scalarLabel visits the variant and gives each kind its own prefix and body. Hashes
 * and bytes show at most eight bytes in hex, and floats take the shortest to_chars form plus "f".
 * Integers and decimals are measured by digit count and switch to scientific form when written out
 * they would pass kMaxLabelDigits. fullNumberText repeats those same length tests, so it returns
 * the exact number just when the label was shortened.
 */
#include "vardel/scalar_label.h"

#include <charconv>
#include <cmath>

#include "vardel/document_shape.h"

namespace veltrin::vardel {

namespace {

// Hashes and bytes show at most this many bytes, two hex digits each, then an ellipsis.
constexpr std::size_t kShownBytes = 8;
// Significant digits kept by scientific(). 1234567890123456789 followed by 400 zeros keeps
// 1234567890123456 and reads e+418.
constexpr std::size_t kScientificDigits = 16;

// Widens each char to one UTF-16 unit; the callers here pass only digits, signs, dots and letters
// they built.
std::u16string ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string hexPrefix(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::u16string out;
    for (std::size_t i = 0; i < bytes.size() && i < kShownBytes; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += static_cast<char16_t>(kHex[b >> 4]);
        out += static_cast<char16_t>(kHex[b & 0xF]);
    }
    if (bytes.size() > kShownBytes)
        out += u'\u2026';
    return out;
}

// NaN and the infinities get fixed words. Other values take to_chars' shortest round-trip form, so
// 1e21 becomes "1e+21f".
std::u16string floatLabel(double v) {
    if (std::isnan(v))
        return u"NaNf";
    if (std::isinf(v))
        return v > 0 ? u"Infinityf" : u"-Infinityf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ascii(std::string_view(buffer, result.ptr)) + u"f";
}

// Used only in comparisons with kMaxLabelDigits. mpz_sizeinbase counts the magnitude, so a minus
// sign adds no digit.
std::size_t digitCount(const mpz_class& value) {
    return mpz_sizeinbase(value.get_mpz_t(), 10);  // exact or one too many
}

// "<sign>d.ddd…e<+|-><power>" of unscaled × 10^exponent, with at most
// kScientificDigits significant digits (trailing zeros dropped).
std::u16string scientific(const mpz_class& unscaled, const mpz_class& exponent) {
    // power is the exponent of the leading digit. For -25e-999999999, two digits give power =
    // -999999999 + 2 - 1 = -999999998, so the label is -2.5e-999999998.
    std::string digits = mpz_class(abs(unscaled)).get_str();
    const mpz_class power = exponent + static_cast<long>(digits.size()) - 1;
    // Digits past sixteen are cut, not rounded. Trailing zeros then go, so 1000e5 (power 5 + 4 - 1
    // = 8) reads "1e+8".
    digits.resize(std::min(digits.size(), kScientificDigits));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = unscaled < 0 ? "-" : "";
    out += digits.substr(0, 1);
    if (digits.size() > 1)
        out += "." + digits.substr(1);
    out += power < 0 ? "e-" : "e+";
    out += mpz_class(abs(power)).get_str();
    return ascii(out);
}

// Whether the decimal's written-out form would pass kMaxLabelDigits.
bool decimalTooLong(const VDecimal& d) {
    // With exponent ≥ 0, the written form is the digits followed by exponent zeros: 1e299 has 1 +
    // 299 = 300 and stays written out. With a negative exponent, decimalLabel pads to at least
    // places + 1 digits, so both that count and the digit count are tested.
    const auto digits = digitCount(d.unscaled);
    if (d.exponent >= 0)
        return d.exponent + static_cast<long>(digits) > static_cast<long>(kMaxLabelDigits);
    return -d.exponent + 1 > static_cast<long>(kMaxLabelDigits) || digits > kMaxLabelDigits;
}

std::u16string decimalLabel(const VDecimal& d) {
    if (decimalTooLong(d))
        return scientific(d.unscaled, d.exponent);
    // Reached only when decimalTooLong is false, so the exponent lies within ±299 and get_si fits
    // it into a long.
    const long exponent = d.exponent.get_si();
    std::string digits = mpz_class(abs(d.unscaled)).get_str();
    if (exponent >= 0)
        return ascii(d.unscaled.get_str() + std::string(static_cast<std::size_t>(exponent), '0'));
    const auto places = static_cast<std::size_t>(-exponent);
    // Left-pads with zeros so a digit precedes the point. 5 with two places becomes "005", then
    // "0.05"; 12 with one place needs no pad and gives "1.2".
    if (digits.size() < places + 1)
        digits.insert(0, places + 1 - digits.size(), '0');
    digits.insert(digits.size() - places, ".");
    // The sign is added here because digits came from the absolute value.
    return ascii((d.unscaled < 0 ? "-" : "") + digits);
}

}  // namespace

std::u16string scalarLabel(const VValue& value) {
    const auto& v = bare(value);
    // Each listed kind maps to a fixed prefix and body. Any other kind, such as a map like {a 1},
    // labels as empty.
    return std::visit(
        [](const auto& x) -> std::u16string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, VText> || std::is_same_v<T, VTimestamp>)
                return x.text;
            else if constexpr (std::is_same_v<T, VExtension>)
                return u"!" + x.name;
            else if constexpr (std::is_same_v<T, VHash>)
                return u"#" + x.algorithm + u":" + hexPrefix(x.digest);
            else if constexpr (std::is_same_v<T, VReference>)
                return u"-> @" + x.name;
            else if constexpr (std::is_same_v<T, VIdentifier>)
                return u"@" + x.name;
            else if constexpr (std::is_same_v<T, VSymbol>)
                return u":" + x.name;
            else if constexpr (std::is_same_v<T, VBytes>)
                return u"~hex:" + hexPrefix(x.bytes);
            else if constexpr (std::is_same_v<T, VFloat>)
                return floatLabel(x.value);
            else if constexpr (std::is_same_v<T, VDecimal>)
                return decimalLabel(x);
            else if constexpr (std::is_same_v<T, VInt>)
                return digitCount(x.value) > kMaxLabelDigits ? scientific(x.value, 0)
                                                             : ascii(x.value.get_str());
            else if constexpr (std::is_same_v<T, VBool>)
                return x.value ? u"true" : u"false";
            else if constexpr (std::is_same_v<T, VNull>)
                return u"null";
            else
                return {};
        },
        v.variant());
}

// Uses the same length tests as scalarLabel. A decimal comes back unnormalised, as unscaled and
// exponent, so -25e-999999999 returns exactly as written.
std::optional<std::u16string> fullNumberText(const VValue& value) {
    const auto& v = bare(value);
    if (const auto* i = std::get_if<VInt>(&v.variant());
        i && digitCount(i->value) > kMaxLabelDigits)
        return ascii(i->value.get_str());
    if (const auto* d = std::get_if<VDecimal>(&v.variant()); d && decimalTooLong(*d))
        return ascii(d->unscaled.get_str() + "e" + d->exponent.get_str());
    return std::nullopt;
}

ScalarRole scalarRole(const VValue& value) {
    // Timestamps count as numbers. Every kind not listed here falls to string.
    switch (bare(value).kind()) {
        case VValue::Kind::timestamp:
        case VValue::Kind::integer:
        case VValue::Kind::decimal:
        case VValue::Kind::floating:
            return ScalarRole::number;
        case VValue::Kind::extension:
        case VValue::Kind::hash:
        case VValue::Kind::reference:
        case VValue::Kind::identifier:
        case VValue::Kind::bytes:
            return ScalarRole::meta;
        case VValue::Kind::symbol:
        case VValue::Kind::boolean:
        case VValue::Kind::null:
            return ScalarRole::keyword;
        default:
            return ScalarRole::string;
    }
}

}  // namespace veltrin::vardel
