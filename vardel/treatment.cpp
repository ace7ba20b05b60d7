/*
 * Chooses how a value is presented from its kind and contents alone. treatmentOf dispatches on the
 * bare value. Texts split at kProseLength into scalar or prose, sequences try tableColumns and
 * then isInline, and maps go to mapTreatment. mapTreatment tries its rules in a fixed order, so
 * the first match wins. It gauges nested maps with measure and reads numbers through numberValue,
 * which turns integers and decimals of any size into doubles.
 */
#include "vardel/treatment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vardel/document_shape.h"

namespace veltrin::vardel {

namespace {

// Beyond this many decimal places either way a double is infinite or zero.
constexpr long kDoubleDigits = 400;

// Builds "<unscaled>e<exponent>" for strtod to round, after the cut-offs below settle magnitudes
// far outside double range. They run before get_si, so a huge exponent never has to fit a long.
// Example: -12.50 is -1250 and -2, giving "-1250e-2" and -12.5.
double decimalValue(const VDecimal& d) {
    if (d.unscaled == 0)
        return 0;
    const long digits = static_cast<long>(mpz_sizeinbase(d.unscaled.get_mpz_t(), 10));
    const double sign = d.unscaled < 0 ? -1.0 : 1.0;
    if (d.exponent > kDoubleDigits)
        return sign * HUGE_VAL;
    // The value is below 10^(exponent + digits), so this means below 10^-400, which is zero with
    // the sign kept.
    if (d.exponent < -kDoubleDigits - digits)
        return sign * 0.0;
    const long exponent = d.exponent.get_si();
    // Values out of double range by a smaller margin are left to strtod to settle.
    if (exponent + digits > kDoubleDigits)
        return sign * HUGE_VAL;
    const std::string text = d.unscaled.get_str() + "e" + std::to_string(exponent);
    return std::strtod(text.c_str(), nullptr);
}

struct Nesting {
    int depth = 0;
    std::size_t width = 0;
};

// Descends only into non-empty map values. Example: {a {b {c 1}}, d {e 1}} from depth 1 gives
// depth 3 and width 2.
void measure(const VMap& map, int depth, Nesting& nesting) {
    nesting.depth = std::max(nesting.depth, depth);
    nesting.width = std::max(nesting.width, map.entries.size());
    for (const auto& entry : map.entries)
        if (const auto* inner = std::get_if<VMap>(&bare(entry.value).variant());
            inner && !inner->entries.empty())
            measure(*inner, depth + 1, nesting);
}

template <class T>
bool all(const std::vector<MapEntry>& entries, T&& test) {
    return std::all_of(entries.begin(), entries.end(),
                       [&](const MapEntry& entry) { return test(bare(entry.value)); });
}

Treatment mapTreatment(const VMap& map) {
    const auto& entries = map.entries;
    // Zero or one entry gives fields before any other rule is tried.
    if (entries.size() <= 1)
        return Treatment::fields;
    // When every value is a non-empty map, the result is entries if there are fewer than three
    // levels (this map being the first) or any map is wider than four entries. Otherwise it is
    // outline.
    if (all(entries, [](const VValue& v) {
            const auto* m = std::get_if<VMap>(&v.variant());
            return m && !m->entries.empty();
        })) {
        Nesting nesting;
        measure(map, 1, nesting);
        return nesting.depth < 3 || nesting.width > 4 ? Treatment::entries : Treatment::outline;
    }
    if (all(entries, [](const VValue& v) { return v.is<VText>(); })) {
        const bool longText = std::any_of(entries.begin(), entries.end(), [](const MapEntry& e) {
            return bare(e.value).as<VText>().text.size() >= kProseLength;
        });
        return longText ? Treatment::glossary : Treatment::settings;
    }
    // Three or more numbers form a breakdown only if none is NaN or negative and at least one is
    // above zero; infinity and -0.0 pass. Sets that fail, such as {a 0, b 0, c 0}, fall through to
    // the inline rule and give settings.
    if (entries.size() > 2 && all(entries, isNumber)) {
        bool valid = true;
        bool positive = false;
        for (const auto& entry : entries) {
            // isNumber held for every entry, so numberValue returns a value here.
            const double v = *numberValue(entry.value);
            valid = valid && !std::isnan(v) && !(v < 0);
            positive = positive || v > 0;
        }
        if (valid && positive)
            return Treatment::breakdown;
    }
    // A map, sequence, extension or long text among mixed values leaves fields.
    if (all(entries, isInline))
        return Treatment::settings;
    return Treatment::fields;
}

}  // namespace

std::string_view treatmentName(Treatment treatment) {
    switch (treatment) {
        case Treatment::fields:
            return "fields";
        case Treatment::entries:
            return "entries";
        case Treatment::outline:
            return "outline";
        case Treatment::table:
            return "table";
        case Treatment::glossary:
            return "glossary";
        case Treatment::settings:
            return "settings";
        case Treatment::breakdown:
            return "breakdown";
        case Treatment::chips:
            return "chips";
        case Treatment::prose:
            return "prose";
        case Treatment::scalar:
            return "scalar";
    }
    return {};
}

// A sequence is chips when every item is inline, which includes the empty sequence. Kinds without
// a rule of their own, such as numbers and references, are scalars.
Treatment treatmentOf(const VValue& value) {
    const auto& v = bare(value);
    if (const auto* text = std::get_if<VText>(&v.variant()))
        return text->text.size() < kProseLength ? Treatment::scalar : Treatment::prose;
    if (const auto* seq = std::get_if<VSeq>(&v.variant())) {
        if (tableColumns(seq->items))
            return Treatment::table;
        if (std::all_of(seq->items.begin(), seq->items.end(), isInline))
            return Treatment::chips;
        return Treatment::fields;
    }
    if (const auto* map = std::get_if<VMap>(&v.variant()))
        return mapTreatment(*map);
    return Treatment::scalar;
}

// std::equal over both ranges also requires equal lengths, so later rows must list exactly the
// first row's keys in the same order. An empty first row is refused, and with it any empty row.
std::optional<std::vector<std::u16string>> tableColumns(std::span<const VValue> items) {
    if (items.size() < 2)
        return std::nullopt;
    const auto* first = std::get_if<VMap>(&bare(items.front()).variant());
    if (!first || first->entries.empty())
        return std::nullopt;
    for (const auto& item : items.subspan(1)) {
        const auto* map = std::get_if<VMap>(&bare(item).variant());
        if (!map || !std::equal(map->entries.begin(), map->entries.end(), first->entries.begin(),
                                first->entries.end(), [](const MapEntry& a, const MapEntry& b) {
                                    return a.key == b.key;
                                }))
            return std::nullopt;
    }
    std::vector<std::u16string> columns;
    columns.reserve(first->entries.size());
    for (const auto& entry : first->entries)
        columns.push_back(entry.key);
    return columns;
}

bool isNumber(const VValue& value) {
    const auto& v = bare(value);
    return v.is<VInt>() || v.is<VDecimal>() || v.is<VFloat>();
}

bool isInline(const VValue& value) {
    const auto& v = bare(value);
    if (v.is<VExtension>() || v.is<VMap>() || v.is<VSeq>())
        return false;
    if (const auto* text = std::get_if<VText>(&v.variant()))
        return text->text.size() < kProseLength;
    return true;
}

// Integers with more than kDoubleDigits digits become ±infinity without calling get_d. For
// example, 1 followed by 500 zeros has 501 digits and gives HUGE_VAL. Floats are returned as
// stored, NaN included.
std::optional<double> numberValue(const VValue& value) {
    const auto& v = bare(value);
    if (const auto* i = std::get_if<VInt>(&v.variant())) {
        if (mpz_sizeinbase(i->value.get_mpz_t(), 10) > kDoubleDigits)
            return i->value < 0 ? -HUGE_VAL : HUGE_VAL;
        return i->value.get_d();
    }
    if (const auto* d = std::get_if<VDecimal>(&v.variant()))
        return decimalValue(*d);
    if (const auto* f = std::get_if<VFloat>(&v.variant()))
        return f->value;
    return std::nullopt;
}

}  // namespace veltrin::vardel
