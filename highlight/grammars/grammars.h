// The built-in grammars. Each is built on first use, once per process, and
// shared; they hold no per-file state. Building one compiles its patterns,
// so the first call costs a few milliseconds.
#pragma once

#include <vector>

#include "highlight/grammar.h"

namespace veltrin::highlight {

// javascript, typescript, go, rust, java, kotlin, swift, csharp, c (C and
// C++), in this order, all built from one C-like template.
const std::vector<Grammar>& clikeGrammars();

const Grammar& shellGrammar();
const Grammar& pythonGrammar();
const Grammar& markdownGrammar();
const Grammar& yamlGrammar();
const Grammar& jsonGrammar();
const Grammar& dartGrammar();
const Grammar& vardelGrammar();

}  // namespace veltrin::highlight
