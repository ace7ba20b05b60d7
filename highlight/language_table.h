// grammarForPath: which built-in grammar highlights a file, chosen from its
// name alone.
#pragma once

#include <string_view>

#include "highlight/grammar.h"

namespace veltrin::highlight {

// The grammar for the file at `path` (UTF-8; "/" or "\" separate
// directories), or null when none applies. The lower-cased file name is
// looked up whole first ("makefile", ".bashrc", "readme", ...), then the text
// after its last "." ("rs", "md", ...), unless that dot is the first
// character. The returned grammar lives for the whole process.
const Grammar* grammarForPath(std::string_view path);

}  // namespace veltrin::highlight
