// Treatment: how the document viewer presents one value — as fields, cards,
// an outline, a table, a glossary, settings, a bar chart of proportions,
// chips, prose or a plain scalar — chosen from the value alone.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vardel/vardel_document.h"

namespace veltrin::vardel {

enum class Treatment {
    fields,
    entries,
    outline,
    table,
    glossary,
    settings,
    breakdown,
    chips,
    prose,
    scalar,
};

// The treatment's name as written above ("fields", "breakdown", ...).
std::string_view treatmentName(Treatment treatment);

// Texts this long (UTF-16 code units) or longer read as prose.
inline constexpr std::size_t kProseLength = 80;

Treatment treatmentOf(const VValue& value);

// The shared keys of `items` when they read as table rows: two or more
// items, each a non-empty map, all with the same keys in the same order.
// None otherwise.
std::optional<std::vector<std::u16string>> tableColumns(std::span<const VValue> items);

// The bare value is an integer, a decimal or a float.
bool isNumber(const VValue& value);
// The bare value fits on one line: anything but an extension, a map, a
// sequence or a text of kProseLength characters or more.
bool isInline(const VValue& value);

// The number as a double (a decimal as unscaled × 10^exponent, huge
// magnitudes as ±infinity); none for other kinds.
std::optional<double> numberValue(const VValue& value);

}  // namespace veltrin::vardel
