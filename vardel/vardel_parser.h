// Reading a Vardel document: text in, document model out.
#pragma once

#include <string_view>

#include "vardel/vardel_document.h"

namespace veltrin::vardel {

// The deepest nesting of values a document may have.
inline constexpr int kMaxNestingDepth = 1024;

// Parses `text` (UTF-16) into a document. The whole text is lexed before
// parsing, so a lexing error wins over a parse error earlier in the text.
// Throws VardelException with the message, line and column of the first
// problem. Time is linear in the text (apart from converting very long
// numbers); recursion is bounded by kMaxNestingDepth.
VardelDocument parse(std::u16string_view text);

}  // namespace veltrin::vardel
