// Markdown: text, and fenced blocks that run over lines.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

Grammar build() {
    std::vector<Rule> text;
    // A fence such as "```cpp", info string included, enters the fenced mode.
    text.emplace_back(uR"re((?:```|~~~)[^`]*)re", K::meta, RuleAction{.enter = 1});
    text.emplace_back(uR"re(#{1,6}\s.*)re", K::name);
    text.emplace_back(uR"re(`+[^`]*`+)re", K::string);
    text.emplace_back(uR"re(!?\[[^\]]*\]\([^)]*\))re", K::meta);
    text.emplace_back(uR"re(!?\[[^\]]*\]\[[^\]]*\])re", K::meta);
    text.emplace_back(uR"re(<[A-Za-z][A-Za-z0-9+.-]*:[^ >]*>)re", K::meta);
    text.emplace_back(uR"re((?:-{3,}|={3,}|\*{3,})\s*$)re", K::punctuation);
    text.emplace_back(uR"re(>\s?)re", K::punctuation);
    // Only before whitespace, so "*word" is not a list marker.
    text.emplace_back(uR"re([-*+](?=\s))re", K::punctuation);
    text.emplace_back(uR"re(\d+\.(?=\s))re", K::punctuation);
    text.emplace_back(uR"re(</?[A-Za-z][^>]*>)re", K::punctuation);

    std::vector<Rule> fenced;
    // Any ``` or ~~~ met in the fenced mode closes it, and exit from depth 0 returns to mode 0.
    fenced.emplace_back(uR"re((?:```|~~~))re", K::meta, RuleAction{.exit = true});

    std::vector<Mode> modes;
    modes.push_back({std::move(text), K::plain, true});
    // Spans lines with kind plain, so every line inside a fence is plain until the closing fence.
    modes.push_back({std::move(fenced), K::plain, true});
    return Grammar("markdown", std::move(modes));
}

}  // namespace

const Grammar& markdownGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
