// JSON (comments allowed, as in JSONC): values, and block comments that run over lines.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

Grammar build() {
    std::vector<Rule> code;
    code.emplace_back(uR"re(//.*)re", K::comment);
    code.emplace_back(uR"re(/\*)re", K::comment, RuleAction{.enter = 1});
    // At one position the first matching rule wins, so a quoted string followed by spaces and a
    // colon is taken as a key before the string rule can claim it: in "a" : 1 the "a" is name.
    code.emplace_back(uR"re("(?:[^"\\]|\\.)*"(?=\s*:))re", K::name);
    code.emplace_back(uR"re("(?:[^"\\]|\\.)*")re", K::string);
    code.emplace_back(keywords({u"true", u"false", u"null"}, u""), K::keyword);
    code.emplace_back(uR"re(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)re", K::number);
    code.emplace_back(uR"re([{}\[\],:]+)re", K::punctuation);

    std::vector<Rule> comment;
    comment.emplace_back(uR"re(\*/)re", K::comment, RuleAction{.exit = true});

    std::vector<Mode> modes;
    modes.push_back({std::move(code), K::plain, true});
    modes.push_back({std::move(comment), K::comment, true});
    return Grammar("json", std::move(modes));
}

}  // namespace

const Grammar& jsonGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
