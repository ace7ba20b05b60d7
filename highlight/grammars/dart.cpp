// Dart: code, nesting block comments, and triple-quoted strings that run over lines.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

// Passed to keywords with "$", so for example "sync$" is not a keyword.
const std::vector<std::u16string_view> kDartWords = {
    u"abstract",  u"as",       u"assert",   u"async",      u"await",    u"base",      u"break",
    u"case",      u"catch",    u"class",    u"const",      u"continue", u"covariant", u"default",
    u"deferred",  u"do",       u"dynamic",  u"else",       u"enum",     u"export",    u"extends",
    u"extension", u"external", u"factory",  u"false",      u"final",    u"finally",   u"for",
    u"get",       u"hide",     u"if",       u"implements", u"import",   u"in",        u"interface",
    u"is",        u"late",     u"library",  u"mixin",      u"new",      u"null",      u"on",
    u"operator",  u"part",     u"required", u"rethrow",    u"return",   u"sealed",    u"set",
    u"show",      u"static",   u"super",    u"switch",     u"sync",     u"this",      u"throw",
    u"true",      u"try",      u"typedef",  u"var",        u"void",     u"when",      u"while",
    u"with",      u"yield"};

// Four modes: code, nesting comment, '''-string and """-string. The enter values refer to them by
// their push order below.
Grammar build() {
    std::vector<Rule> code;
    code.emplace_back(uR"re(///.*)re", K::comment);
    code.emplace_back(uR"re(//.*)re", K::comment);
    code.emplace_back(uR"re(/\*)re", K::comment, RuleAction{.enter = 1});
    // These must precede the one-line string rules, because at "'''x" the single-quote rule would
    // take "''" as an empty string. The optional r prefix lets raw strings open the same modes.
    code.emplace_back(uR"re(r?''')re", K::string, RuleAction{.enter = 2});
    code.emplace_back(uR"re(r?""")re", K::string, RuleAction{.enter = 3});
    code.emplace_back(uR"re(r?'(?:[^'\\]|\\.)*')re", K::string);
    code.emplace_back(uR"re(r?"(?:[^"\\]|\\.)*")re", K::string);
    code.emplace_back(uR"re(@[A-Za-z_$][A-Za-z0-9_$]*)re", K::meta);
    code.emplace_back(uR"re(0[xX][0-9a-fA-F_]+)re", K::number);
    // Unlike the C-like number rule, this takes no trailing letters, so in "10px" only "10" is a
    // number.
    code.emplace_back(uR"re(\d[\d_]*(?:\.\d+)?(?:[eE][+-]?\d+)?)re", K::number);
    code.emplace_back(keywords(kDartWords, u"$"), K::keyword);
    code.emplace_back(uR"re([A-Z][A-Za-z0-9_$]*)re", K::name);
    code.emplace_back(uR"re([A-Za-z_$][A-Za-z0-9_$]*)re", K::plain);
    code.emplace_back(uR"re([{}()\[\];,.:?!<>=+*/%&|^~-]+)re", K::punctuation);

    std::vector<Rule> comment;
    comment.emplace_back(uR"re(/\*)re", K::comment, RuleAction{.nest = true});
    comment.emplace_back(uR"re(\*/)re", K::comment, RuleAction{.exit = true});
    std::vector<Rule> single;
    // Escapes are consumed first, so \''' does not close the string.
    single.emplace_back(uR"re(\\.)re", K::string);
    single.emplace_back(uR"re(''')re", K::string, RuleAction{.exit = true});
    std::vector<Rule> dbl;
    dbl.emplace_back(uR"re(\\.)re", K::string);
    dbl.emplace_back(uR"re(""")re", K::string, RuleAction{.exit = true});

    // All four modes span lines. Modes 2 and 3 are kept separate so that ''' closes only a string
    // opened by ''', and """ only one opened by """.
    std::vector<Mode> modes;
    modes.push_back({std::move(code), K::plain, true});
    modes.push_back({std::move(comment), K::comment, true});
    modes.push_back({std::move(single), K::string, true});
    modes.push_back({std::move(dbl), K::string, true});
    return Grammar("dart", std::move(modes));
}

}  // namespace

// Built on the first call and shared afterwards, like the other built-in grammars.
const Grammar& dartGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
