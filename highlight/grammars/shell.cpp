// Shell scripts (sh, bash, zsh, Makefiles, dot files): one mode.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

const std::vector<std::u16string_view> kShellWords = {
    u"alias",    u"break",  u"case", u"continue", u"declare",  u"do",     u"done",   u"elif",
    u"else",     u"esac",   u"eval", u"exec",     u"exit",     u"export", u"fi",     u"for",
    u"function", u"if",     u"in",   u"local",    u"readonly", u"return", u"select", u"set",
    u"shift",    u"source", u"then", u"trap",     u"unset",    u"until",  u"while"};

Grammar build() {
    std::vector<Rule> rules;
    // Before the comment rule, so a "#!" line is meta.
    rules.emplace_back(uR"re(#!.*)re", K::meta);
    rules.emplace_back(uR"re(#.*)re", K::comment);
    rules.emplace_back(uR"re("(?:[^"\\]|\\.)*")re", K::string);
    // Single quotes allow no escapes: the string ends at the next quote.
    rules.emplace_back(uR"re('[^']*')re", K::string);
    rules.emplace_back(uR"re(\$\{[^}]*\})re", K::meta);
    // Ends at the first ")", with no nesting counted.
    rules.emplace_back(uR"re(\$\([^)]*\))re", K::meta);
    rules.emplace_back(uR"re(\$[A-Za-z_][A-Za-z0-9_]*)re", K::meta);
    rules.emplace_back(uR"re(\$[0-9@*#?$!-])re", K::meta);
    // A word right before "=" but not "==" is an assigned name: in FOO=1, FOO is name.
    rules.emplace_back(uR"re([A-Za-z_][A-Za-z0-9_]*(?==[^=]))re", K::name);
    // "-" joins the follow class, so "done-x" is not a keyword.
    rules.emplace_back(keywords(kShellWords, u"-"), K::keyword);
    // Options only after whitespace; an option at the very start of a line is not matched.
    rules.emplace_back(uR"re((?<=\s)--?[A-Za-z][A-Za-z0-9-]*)re", K::meta);
    // Digits followed by a letter, digit, dot or hyphen are not a number, so 10abc yields no
    // number token.
    rules.emplace_back(uR"re(\d+(?![\w.-]))re", K::number);
    rules.emplace_back(uR"re([{}()\[\];,|&<>=+*/%!~-]+)re", K::punctuation);
    std::vector<Mode> modes;
    modes.push_back({std::move(rules), K::plain, true});
    return Grammar("shell", std::move(modes));
}

}  // namespace

const Grammar& shellGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
