// A readable, indented text form of a Vardel document model, one value per
// line, for the command line and for tests.
//
//   header: version 2, label "notes"
//   body:
//     -- comment before the pair
//     "name": text "ash"
//     "list": seq
//       - int 1
//       - (deprecated @since) decimal 150e-2
//       - map
//         "a": bool true
//
// Texts and names are written as JSON string literals; bytes and digests in
// lower-case hex; decimals as unscaled "e" exponent; floats in the shortest
// form that reads back exactly.
#pragma once

#include <string>

#include "vardel/vardel_document.h"

namespace veltrin::vardel {

std::string dumpDocument(const VardelDocument& document);

// One value; nested lines are indented by `indent` + 2 spaces.
std::string dumpValue(const VValue& value, int indent = 0);

// The document's shape: "title: <title or (none)>", "header: <header line
// or (none)>", "preamble: <number of lines>", then "<path>\t<treatment>"
// for every section and every map entry below it, depth first in document
// order. `text` is the source the document was read from.
std::string dumpShape(const VardelDocument& document, std::u16string_view text);

}  // namespace veltrin::vardel
