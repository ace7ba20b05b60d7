// DocumentShape: how a Vardel document reads as a document — its title
// (the key of a body that is one map), the comment lines shown before the
// sections, the sections themselves and the header line. Pure functions of
// the model; nothing here draws.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vardel/vardel_document.h"

namespace veltrin::vardel {

// `value` without its VAnnotated wrappers.
const VValue& bare(const VValue& value);
// The annotations of `value` (of its outermost wrapper), empty when it has
// none.
std::span<const Annotation> annotationsOf(const VValue& value);

struct DocumentShape {
    std::optional<std::u16string> title;
    std::vector<Annotation> titleAnnotations;
    std::vector<std::u16string> preamble;
    // Entries of the document the shape was made of: it must outlive the
    // shape.
    std::span<const MapEntry> sections;
    // "%vardel <version>[ <label>]", none without a header.
    std::optional<std::u16string> headerLine;

    // The shape of `document`. `sourceText`, when given, is read again for
    // the comments before the first pair, which the parser does not keep.
    static DocumentShape of(const VardelDocument& document,
                            std::optional<std::u16string_view> sourceText = std::nullopt);
};

// The comment lines at the top of a Vardel text (after the header line,
// before the first other line), without "--" and one space after it;
// trailing empty lines removed.
std::vector<std::u16string> leadingComments(std::u16string_view text);

// `text` without whitespace at either end.
std::u16string_view trimmed(std::u16string_view text);

}  // namespace veltrin::vardel
