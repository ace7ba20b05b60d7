// The one-line text of a scalar value in the document viewer ("12.50",
// "-> @intro", "#sha1:2fd4e1c67a2d28fc…", "1.5f") and the colour role its
// kind is drawn in.
#pragma once

#include <optional>
#include <string>

#include "vardel/vardel_document.h"

namespace veltrin::vardel {

// Numbers whose written-out form would be longer than this many digits are
// shown in exponent form instead.
inline constexpr std::size_t kMaxLabelDigits = 300;

// The label of the bare value: texts, timestamps as they are; "!name",
// "#algorithm:hex", "-> @name", "@name", ":name", "~hex:hex" (hex: the
// first eight bytes, then "…"); floats in their shortest form + "f"
// ("NaNf", "Infinityf"); decimals written out ("0.05", "300000");
// integers; "true", "false", "null"; "" for maps, sequences. Integers and
// decimals past kMaxLabelDigits digits read "1.234567890123457e+1000".
std::u16string scalarLabel(const VValue& value);

// The exact number when scalarLabel abbreviated it (the integer's digits,
// or a decimal as "<unscaled>e<exponent>"); none otherwise.
std::optional<std::u16string> fullNumberText(const VValue& value);

// The colour a scalar is drawn in, by kind.
enum class ScalarRole { number, meta, keyword, string };
ScalarRole scalarRole(const VValue& value);

}  // namespace veltrin::vardel
