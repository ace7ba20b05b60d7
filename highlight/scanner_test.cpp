/*
 * Checks Token's text form, keywords() and the Scanner. Most cases run on a small four-mode
 * grammar through both Scanner::scan and detail::scanRuleByRule from the same starting state,
 * expecting the same rendered tokens and end state from each. Further tests cover the errors
 * Grammar and Rule throw, a mode with capturing groups that gets no joined matcher, reuse of a
 * token vector, and a seeded random comparison over every built-in grammar that also checks the
 * tokens tile each line.
 */
#include "highlight/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "highlight/grammars/grammars.h"
#include "unicode/utf16.h"

namespace veltrin::highlight {
namespace {

using K = TokenKind;

// Joins each token's text form with single spaces; no tokens give "", which empty lines expect.
std::string render(const std::vector<Token>& tokens) {
    std::string out;
    for (const Token& t : tokens) {
        if (!out.empty())
            out += ' ';
        out += t.toString();
    }
    return out;
}

TEST(Token, TextFormEqualityAndHash) {
    EXPECT_EQ((Token{0, 6, K::keyword}).toString(), "keyword(0,6)");
    EXPECT_EQ((Token{3, 10, K::punctuation}).toString(), "punctuation(3,10)");
    EXPECT_EQ((Token{1, 2, K::meta}), (Token{1, 2, K::meta}));
    EXPECT_NE((Token{1, 2, K::meta}), (Token{1, 2, K::name}));
    EXPECT_NE((Token{1, 2, K::meta}), (Token{1, 3, K::meta}));
    // Two of the three are equal, so the set keeps two: equality and hash agree on start, end and
    // kind.
    std::unordered_set<Token> set{{1, 2, K::meta}, {1, 2, K::meta}, {1, 2, K::name}};
    EXPECT_EQ(set.size(), 2u);
    // Listed in the order of the kind values 0 to kTokenKindCount - 1, which the loop relies on.
    const char* names[] = {"plain",   "comment", "string", "number",
                           "keyword", "name",    "meta",   "punctuation"};
    for (int i = 0; i < kTokenKindCount; ++i)
        EXPECT_EQ(tokenKindName(static_cast<K>(i)), names[i]);
}

TEST(Keywords, LongestFirstEscapedWithFollowClass) {
    // Longer words go first so "int" is not cut to "in"; the default follow class adds "$", an
    // empty extra class leaves only [A-Za-z0-9_], dots are escaped, and ".-" extends the class.
    EXPECT_EQ(utf16ToUtf8(keywords({u"in", u"int", u"if"})), "(?:int|in|if)(?![A-Za-z0-9_$])");
    EXPECT_EQ(utf16ToUtf8(keywords({u"c", u"a.b"}, u"")), "(?:a\\.b|c)(?![A-Za-z0-9_])");
    EXPECT_EQ(utf16ToUtf8(keywords({u"on"}, u".-")), "(?:on)(?![A-Za-z0-9_.-])");
}

// Mode 0: code; 1: nesting comment; 2: string that does not span lines;
// 3: a mode whose comments lead back to mode 0 on their own.
const Grammar& testGrammar() {
    static const Grammar grammar = [] {
        std::vector<Mode> modes(4);
        auto& code = modes[0].rules;
        code.emplace_back(u"//.*", K::comment);
        code.emplace_back(u"/\\*", K::comment, RuleAction{.enter = 1});
        // Where no x stands this matches empty; the scanner skips empty matches and tries later
        // rules, so in "ab xx1" the "ab" reaches the letter rule, while "xx" comes first here and
        // is keyword(3,5).
        code.emplace_back(u"x*", K::keyword);  // may match empty
        code.emplace_back(u"\\p{L}+", K::plain);
        code.emplace_back(u"[0-9]+", K::number);
        code.emplace_back(u"\"", K::string, RuleAction{.enter = 2});
        // Mode 3 has only the comment opener; the comment's exit then leads to mode 0, not back to
        // 3.
        code.emplace_back(u"@", K::meta, RuleAction{.enter = 3});
        modes[0].spansLines = true;
        modes[1].rules.emplace_back(u"/\\*", K::comment, RuleAction{.nest = true});
        modes[1].rules.emplace_back(u"\\*/", K::comment, RuleAction{.exit = true});
        modes[1].kind = K::comment;
        modes[1].spansLines = true;
        modes[2].rules.emplace_back(u"\\\\.", K::string);
        modes[2].rules.emplace_back(u"\"", K::string, RuleAction{.exit = true});
        modes[2].kind = K::string;
        modes[3].rules.emplace_back(u"/\\*", K::comment, RuleAction{.enter = 1});
        modes[3].kind = K::name;
        modes[3].spansLines = true;
        return Grammar("test", std::move(modes));
    }();
    return grammar;
}

// One scan: a description, the line, the state before it, the expected rendered tokens and the
// expected state after it.
struct LineCase {
    const char* what;
    std::u16string line;
    std::int64_t stateBefore;
    std::string tokens;
    std::int64_t stateAfter;
};

class ScannerCases : public testing::TestWithParam<LineCase> {};

// Both scan paths start from the same state and must match the expected tokens and end state.
TEST_P(ScannerCases, TokensAndState) {
    const LineCase& c = GetParam();
    Scanner scanner(testGrammar(), c.stateBefore);
    EXPECT_EQ(render(scanner.scan(c.line)), c.tokens) << c.what;
    EXPECT_EQ(scanner.state(), c.stateAfter) << c.what;
    std::int64_t state = c.stateBefore;
    EXPECT_EQ(render(detail::scanRuleByRule(testGrammar(), state, c.line)), c.tokens) << c.what;
    EXPECT_EQ(state, c.stateAfter) << c.what;
}

// One step of depth in the packed state: 1 + 2 * kDepth is mode 1 at depth 2.
constexpr std::int64_t kDepth = 65536;

INSTANTIATE_TEST_SUITE_P(
    Model, ScannerCases,
    testing::Values(
        LineCase{"empty line keeps a spanning state", u"", 1 + 2 * kDepth, "", 1 + 2 * kDepth},
        LineCase{"empty line in a mode that does not span", u"", 2, "", 0},
        LineCase{"no rule matches", u"  ;;", 0, "plain(0,4)", 0},
        LineCase{"plain rule merges with unmatched text", u"ab cd;", 0, "plain(0,6)", 0},
        LineCase{"empty-match rule never fires", u"ab xx1", 0,
                 "plain(0,3) keyword(3,5) number(5,6)", 0},
        LineCase{"nested comment closes at the second */", u"/* a /* b */ c */ d", 0,
                 "comment(0,17) plain(17,19)", 0},
        LineCase{"open nested comment carries its depth", u"/* a /* b", 0, "comment(0,9)",
                 1 + kDepth},
        LineCase{"depth lowers, mode stays", u"c */ d", 1 + kDepth, "comment(0,6)", 1},
        LineCase{"*/ at depth 0 returns to mode 0", u"*/a", 1, "comment(0,2) plain(2,3)", 0},
        LineCase{"comment entered from mode 3 exits to mode 0", u"@/* */ ab", 0,
                 "meta(0,1) comment(1,6) plain(6,9)", 0},
        LineCase{"mode 3 default kind", u"@ ab", 0, "meta(0,1) name(1,4)", 3},
        LineCase{"out-of-range mode reads as state 0", u"ab", 7, "plain(0,2)", 0},
        LineCase{"out-of-range mode drops its depth", u"/*", 7 + 3 * kDepth, "comment(0,2)", 1},
        LineCase{"non-spanning mode ends the line in state 0", u"\"ab", 0, "string(0,3)", 0},
        LineCase{"escapes inside a string", u"\"a\\\"b\" c", 0, "string(0,6) plain(6,8)", 0},
        LineCase{"astral character is one step of the run", u"\U0001F600//", 0,
                 "plain(0,2) comment(2,4)", 0},
        LineCase{"astral letter inside a \\p{L} match", u"\U0001D49Cb1", 0,
                 "plain(0,3) number(3,4)", 0},
        LineCase{"lone surrogate is a character to '.'",
                 std::u16string(u"//a") + char16_t(0xD800) + u"b", 0, "comment(0,5)", 0},
        LineCase{"lone surrogates in unmatched text",
                 std::u16string(u"1") + char16_t(0xDC00) + char16_t(0xD800) + u"2", 0,
                 "number(0,1) plain(1,3) number(3,4)", 0},
        LineCase{"negative state reads as state 0", u"*/", 1 - kDepth, "plain(0,2)", 0}));

// Entering mode 1 of a one-mode grammar and a grammar with no modes both throw
// std::invalid_argument; an unbalanced pattern throws RegexError as soon as the Rule is made.
TEST(Scanner, GrammarChecksModesAndPatterns) {
    std::vector<Mode> modes(1);
    modes[0].rules.emplace_back(u"a", K::plain, RuleAction{.enter = 1});
    EXPECT_THROW(Grammar("bad", std::move(modes)), std::invalid_argument);
    EXPECT_THROW(Grammar("none", {}), std::invalid_argument);
    EXPECT_THROW(Rule(u"(a", K::plain), RegexError);
}

TEST(Scanner, RulesWithGroupsAreMatchedOneByOne) {
    // Capturing groups and backreferences cannot be joined into one
    // alternation; such a mode is matched rule by rule with the same result.
    std::vector<Mode> modes(1);
    // Trace: 'ab' closes with the same quote, giving string(0,4); at "c' the backreference needs "
    // and fails, so the space and quote are plain(4,6), then c is name, "' " plain and x name.
    modes[0].rules.emplace_back(u"(['\"])\\w*\\1", K::string);
    modes[0].rules.emplace_back(u"\\w+", K::name);
    modes[0].spansLines = true;
    const Grammar grammar("groups", std::move(modes));
    // Null means this mode has no joined alternation and is scanned rule by rule.
    EXPECT_EQ(grammar.matcher(0), nullptr);
    Scanner scanner(grammar);
    EXPECT_EQ(render(scanner.scan(u"'ab' \"c' x")),
              "string(0,4) plain(4,6) name(6,7) plain(7,9) name(9,10)");
}

TEST(Scanner, ReusedTokenVectorIsCleared) {
    Scanner scanner(testGrammar());
    std::vector<Token> tokens;
    scanner.scan(u"ab 12", tokens);
    // The second call clears the first call's tokens rather than appending to them.
    scanner.scan(u"//", tokens);
    EXPECT_EQ(render(tokens), "comment(0,2)");
}

// Every grammar, fed random lines of the characters its rules care about,
// gives the same tokens and states through the joined alternation as rule
// by rule, and the tokens always tile the line.
TEST(Scanner, JoinedAlternationAgreesWithRuleByRule) {
    std::vector<const Grammar*> grammars = {&testGrammar()};
    for (const Grammar& g : clikeGrammars())
        grammars.push_back(&g);
    for (const Grammar* g : {&shellGrammar(), &pythonGrammar(), &markdownGrammar(), &yamlGrammar(),
                             &jsonGrammar(), &dartGrammar(), &vardelGrammar()})
        grammars.push_back(g);
    // The pieces hold the openers, closers and literals the rules look for, plus an astral
    // character and a lone high surrogate; "-" appears twice, so it is drawn twice as often as any
    // other piece.
    const std::u16string pieces[] = {u"a",
                                     u"Z",
                                     u"_",
                                     u"$",
                                     u"0",
                                     u"9",
                                     u"x",
                                     u"e",
                                     u" ",
                                     u"\t",
                                     u"\"",
                                     u"'",
                                     u"`",
                                     u"\\",
                                     u"/",
                                     u"*",
                                     u"#",
                                     u"@",
                                     u"-",
                                     u"-",
                                     u":",
                                     u".",
                                     u",",
                                     u"{",
                                     u"}",
                                     u"[",
                                     u"]",
                                     u"(",
                                     u")",
                                     u"|",
                                     u">",
                                     u"<",
                                     u"!",
                                     u"~",
                                     u"=",
                                     u"%",
                                     u"&",
                                     u"é",
                                     u"\u00a0",
                                     u"\U0001F600",
                                     std::u16string(1, char16_t(0xD800)),
                                     u"if ",
                                     u"true",
                                     u"```",
                                     u"'''",
                                     u"\"\"\"",
                                     u"/*",
                                     u"*/",
                                     u"->",
                                     u"--",
                                     u"2024-05-01",
                                     u"1.5e3",
                                     u"0x1F",
                                     u"on",
                                     u"done",
                                     u"# ",
                                     u"key: "};
    // A fixed seed draws the same lines on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    for (const Grammar* grammar : grammars) {
        // One scanner and one state per grammar carry across all 400 lines, so lines that start
        // inside a spanning mode are compared too.
        Scanner scanner(*grammar);
        std::int64_t state = 0;
        for (int line = 0; line < 400; ++line) {
            std::u16string text;
            // From 0 to 23 pieces, so empty lines occur too.
            const int length = static_cast<int>(random() % 24);
            for (int i = 0; i < length; ++i)
                text += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            const auto fast = scanner.scan(text);
            const auto slow = detail::scanRuleByRule(*grammar, state, text);
            ASSERT_EQ(render(fast), render(slow)) << grammar->name() << ": " << utf16ToUtf8(text);
            ASSERT_EQ(scanner.state(), state) << grammar->name();
            // Each token must start where the previous one ended, be non-empty and differ in kind
            // from its neighbour; the last must end at the line's length, so an empty line must
            // give no tokens.
            int at = 0;
            for (std::size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(fast[i].start, at);
                ASSERT_LT(fast[i].start, fast[i].end);
                if (i) {
                    ASSERT_NE(fast[i].kind, fast[i - 1].kind);
                }
                at = fast[i].end;
            }
            ASSERT_EQ(at, static_cast<int>(text.size()));
        }
    }
}

}  // namespace
}  // namespace veltrin::highlight
