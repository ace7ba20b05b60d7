// Python: code, and strings in triple single or double quotes that run over lines.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

// Passed to keywords() with no extra follow characters, so "iffy" and "self_x" are not keywords.
const std::vector<std::u16string_view> kPythonWords = {
    u"False",  u"None",    u"True",  u"and",      u"as",     u"assert", u"async",  u"await",
    u"break",  u"case",    u"class", u"continue", u"def",    u"del",    u"elif",   u"else",
    u"except", u"finally", u"for",   u"from",     u"global", u"if",     u"import", u"in",
    u"is",     u"lambda",  u"match", u"nonlocal", u"not",    u"or",     u"pass",   u"raise",
    u"return", u"self",    u"try",   u"while",    u"with",   u"yield"};

Grammar build() {
    std::vector<Rule> code;
    code.emplace_back(uR"re(#.*)re", K::comment);
    // Triple quotes are tried before the single-quote rules, which would otherwise read ''' as an
    // empty string '' followed by a quote; prefixes such as rb''' are included.
    code.emplace_back(uR"re([rRbBuUfF]*''')re", K::string, RuleAction{.enter = 1});
    code.emplace_back(uR"re([rRbBuUfF]*""")re", K::string, RuleAction{.enter = 2});
    // One-line strings with backslash escapes; an unclosed one does not match at all.
    code.emplace_back(uR"re([rRbBuUfF]*'(?:[^'\\]|\\.)*')re", K::string);
    code.emplace_back(uR"re([rRbBuUfF]*"(?:[^"\\]|\\.)*")re", K::string);
    code.emplace_back(uR"re(@[A-Za-z_][A-Za-z0-9_.]*)re", K::meta);
    // Before the decimal rule, which would otherwise take only the "0" of "0x1F".
    code.emplace_back(uR"re(0[xXbBoO][0-9a-fA-F_]+)re", K::number);
    code.emplace_back(uR"re(\d[\d_]*(?:\.\d+)?(?:[eE][+-]?\d+)?j?)re", K::number);
    // Before the capitalized-name rule, so True and None are keywords, not names.
    code.emplace_back(keywords(kPythonWords, u""), K::keyword);
    code.emplace_back(uR"re([A-Z][A-Za-z0-9_]*)re", K::name);
    code.emplace_back(uR"re([A-Za-z_][A-Za-z0-9_]*)re", K::plain);
    code.emplace_back(uR"re([{}()\[\];,.:=+*/%&|^~<>!-]+)re", K::punctuation);

    std::vector<Rule> single;
    // Consumes an escape as a pair, so in \''' the escaped quote leaves only '' and the string
    // stays open.
    single.emplace_back(uR"re(\\.)re", K::string);
    single.emplace_back(uR"re(''')re", K::string, RuleAction{.exit = true});
    std::vector<Rule> dbl;
    dbl.emplace_back(uR"re(\\.)re", K::string);
    dbl.emplace_back(uR"re(""")re", K::string, RuleAction{.exit = true});

    std::vector<Mode> modes;
    modes.push_back({std::move(code), K::plain, true});
    // Both string modes span lines, so the state keeps mode 1 or 2 until the matching triple quote
    // returns to mode 0.
    modes.push_back({std::move(single), K::string, true});
    modes.push_back({std::move(dbl), K::string, true});
    return Grammar("python", std::move(modes));
}

}  // namespace

const Grammar& pythonGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
