// YAML: one mode.
#include <string_view>
#include <vector>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using K = TokenKind;

const std::vector<std::u16string_view> kYamlWords = {u"true", u"false", u"null", u"yes",   u"no",
                                                     u"on",   u"off",   u"True", u"False", u"Null",
                                                     u"Yes",  u"No",    u"On",   u"Off"};

Grammar build() {
    std::vector<Rule> rules;
    rules.emplace_back(uR"re(#.*)re", K::comment);
    rules.emplace_back(uR"re(---|\.\.\.)re", K::punctuation);
    rules.emplace_back(uR"re([^\s:#][^\s:]*(?=\s*:(?:\s|$)))re", K::name);
    rules.emplace_back(uR"re("(?:[^"\\]|\\.)*")re", K::string);
    // Inside single quotes a doubled '' is the only escape.
    rules.emplace_back(uR"re('(?:[^']|'')*')re", K::string);
    rules.emplace_back(uR"re([&*][\w.-]+)re", K::meta);
    rules.emplace_back(uR"re(!{1,2}[\w:/.-]*)re", K::meta);
    // "." and "-" join the follow class, so "on-call" is not a keyword.
    rules.emplace_back(keywords(kYamlWords, u".-"), K::keyword);
    rules.emplace_back(uR"re(~(?![\w.-]))re", K::keyword);
    // Not before a word character, dot or hyphen, so "10px" yields no number token.
    rules.emplace_back(uR"re(-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?(?![\w.-]))re", K::number);
    // A dash is a list marker only before whitespace or the line's end.
    rules.emplace_back(uR"re(-(?=\s|$))re", K::punctuation);
    // A block scalar header such as "|-" or ">2" is punctuation only when nothing but spaces
    // follows.
    rules.emplace_back(uR"re([|>][+-]?\d*(?=\s*$))re", K::punctuation);
    rules.emplace_back(uR"re([{}\[\],:?]+)re", K::punctuation);
    std::vector<Mode> modes;
    modes.push_back({std::move(rules), K::plain, true});
    return Grammar("yaml", std::move(modes));
}

}  // namespace

const Grammar& yamlGrammar() {
    static const Grammar grammar = build();
    return grammar;
}

}  // namespace veltrin::highlight
