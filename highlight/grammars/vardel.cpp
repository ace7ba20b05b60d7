// Vardel documents: key, value and row positions, and strings that run over lines.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

// The rules shared by the key, value and row positions; `after` is the mode
// entered after a complete value.
std::vector<Rule> positional(int after, K quotedKind, K wordKind) {
    std::vector<Rule> rules;
    // Before the word rule, whose class holds "-", so "-- note" is a comment, not a word.
    rules.emplace_back(uR"re(--.*)re", K::comment);
    // Before the bare arrow, so "-> @x" is one meta token; both arrows move to the after-value
    // mode.
    rules.emplace_back(uR"re(->[ \t]*@[\p{L}\p{N}\p{M}_./+-]+)re", K::meta,
                       RuleAction{.enter = after});
    rules.emplace_back(uR"re(->)re", K::meta, RuleAction{.enter = after});
    rules.emplace_back(uR"re(%.*)re", K::meta);
    // "{" and "," lead to the key position, "[" to the value position and "|" to the row position;
    // a closing bracket counts as a finished value.
    rules.emplace_back(uR"re(\{)re", K::punctuation, RuleAction{.enter = 0});
    rules.emplace_back(uR"re(,)re", K::punctuation, RuleAction{.enter = 0});
    rules.emplace_back(uR"re(\[)re", K::punctuation, RuleAction{.enter = 1});
    rules.emplace_back(uR"re([}\]])re", K::punctuation, RuleAction{.enter = after});
    rules.emplace_back(uR"re(\|)re", K::punctuation, RuleAction{.enter = 2});
    // A string closed on its line is tried before the lone quote, which enters the open-string
    // mode 3 only when no closing quote follows.
    rules.emplace_back(uR"re("(?:[^"\\]|\\.)*")re", quotedKind, RuleAction{.enter = after});
    rules.emplace_back(uR"re(")re", K::string, RuleAction{.enter = 3});
    // Before the number and word rules, so "-inf" and "true" are keywords, while "trueish" falls
    // through to the word rule.
    rules.emplace_back(uR"re((?:-inf|false|null|true|nan|inf)(?![\p{L}\p{N}\p{M}_./+-]))re",
                       K::keyword, RuleAction{.enter = after});
    rules.emplace_back(uR"re(:"(?:[^"\\]|\\.)*")re", K::keyword, RuleAction{.enter = after});
    rules.emplace_back(uR"re(:[\p{L}\p{N}\p{M}_./+-]+)re", K::keyword, RuleAction{.enter = after});
    rules.emplace_back(uR"re(@[\p{L}\p{N}\p{M}_./+-]+)re", K::meta, RuleAction{.enter = after});
    rules.emplace_back(uR"re(![\p{L}\p{N}\p{M}_./+-]+)re", K::meta, RuleAction{.enter = after});
    rules.emplace_back(uR"re(#[\p{L}\p{N}\p{M}_./+:=-]+)re", K::meta, RuleAction{.enter = after});
    rules.emplace_back(uR"re(~[\p{L}\p{N}\p{M}_./+:=-]+)re", K::meta, RuleAction{.enter = after});
    // Before the plain number rule, which would split 2024-05-01 into 2024, -05 and -01.
    rules.emplace_back(
        uR"re(\d{4}-\d{2}(?:-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:\d{2})?)?)?)re",
        K::number, RuleAction{.enter = after});
    rules.emplace_back(uR"re(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?f?)re", K::number,
                       RuleAction{.enter = after});
    rules.emplace_back(uR"re([\p{L}\p{N}\p{M}_./+-]+)re", wordKind, RuleAction{.enter = after});
    return rules;
}

Grammar build() {
    std::vector<Rule> string;
    string.emplace_back(uR"re(\\.)re", K::string);
    // Exit from depth 0 returns to mode 0, the key position, whatever mode the string began in.
    string.emplace_back(uR"re(")re", K::string, RuleAction{.exit = true});

    std::vector<Mode> modes;
    // Words are names in key and row positions and plain in the value position; quoted text is a
    // name only as a key.
    modes.push_back({positional(1, K::name, K::name), K::plain, true});      // key position
    // Value and row positions do not span lines, so a line ending in either leaves state 0 and the
    // next line starts at a key.
    modes.push_back({positional(1, K::string, K::plain), K::plain, false});  // value position
    modes.push_back({positional(2, K::string, K::name), K::plain, false});   // row position
    modes.push_back({std::move(string), K::string, true});                   // open string
    return Grammar("vardel", std::move(modes));
}

}  // namespace

const Grammar& vardelGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
