/*
 * Tests the built-in grammars end to end. Each case scans its lines in order, renders every token
 * as kind[text] and compares the result line by line with the expected strings. A second suite
 * checks which grammar grammarForPath picks for a given path. A last test checks that the grammars
 * are built once and that every C-like mode gets a joined matcher. In the expected strings,
 * neighbouring stretches of one kind appear as a single token, e.g. plain[ interval ], and text no
 * rule matches takes the mode's kind.
 */
#include "highlight/grammars/grammars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "highlight/language_table.h"
#include "highlight/scanner.h"
#include "unicode/utf16.h"

namespace veltrin::highlight {
namespace {

// Linear search by name. A name missing from the C-like list throws, so a misspelt grammar in a
// case fails loudly instead of comparing against the wrong output.
const Grammar& clike(std::string_view name) {
    for (const Grammar& g : clikeGrammars())
        if (g.name() == name)
            return g;
    throw std::logic_error("no grammar " + std::string(name));
}

// Scans `lines` (UTF-8) with the state carried over and writes each line's
// tokens as kind[text], separated by spaces.
std::vector<std::string> highlightLines(const Grammar& grammar,
                                        const std::vector<std::string>& lines) {
    // Constructed once outside the loop: a Scanner per line would start every line afresh and
    // break the cases that span lines.
    Scanner scanner(grammar);
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // Token offsets count UTF-16 code units of this converted text, so the substring is cut
        // from it and only then converted back. Cutting the UTF-8 line with these offsets would go
        // wrong at é or 名前.
        const std::u16string text = utf8ToUtf16(line);
        std::string rendered;
        for (const Token& t : scanner.scan(text)) {
            // The space goes only between tokens, so a line without tokens renders as "", as the
            // csharp case expects for its empty line.
            if (!rendered.empty())
                rendered += ' ';
            // tokenKindName gives the label used in the expected strings, such as keyword or
            // plain.
            rendered += std::string(tokenKindName(t.kind)) + "[" +
                        utf16ToUtf8(std::u16string_view(text).substr(t.start, t.end - t.start)) +
                        "]";
        }
        out.push_back(rendered);
    }
    return out;
}

// lines and expected run in parallel, with one rendered string per input line; what is printed
// only when the case fails.
struct GrammarCase {
    const char* grammar;
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
};

// Maps a case's grammar name to its accessor. Any other name goes to the C-like search, which
// throws when it finds nothing.
const Grammar& byName(std::string_view name) {
    if (name == "shell")
        return shellGrammar();
    if (name == "python")
        return pythonGrammar();
    if (name == "markdown")
        return markdownGrammar();
    if (name == "yaml")
        return yamlGrammar();
    if (name == "json")
        return jsonGrammar();
    if (name == "dart")
        return dartGrammar();
    if (name == "vardel")
        return vardelGrammar();
    return clike(name);
}

// Each GrammarCase below becomes one instance of the Tokens test.
class GrammarCases : public testing::TestWithParam<GrammarCase> {};

// The grammar and description are streamed with a failure so that one failing instance can be told
// apart from the rest.
TEST_P(GrammarCases, Tokens) {
    const GrammarCase& c = GetParam();
    EXPECT_EQ(highlightLines(byName(c.grammar), c.lines), c.expected)
        << c.grammar << ": " << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Clike, GrammarCases,
    testing::Values(
        GrammarCase{"c",
                    "keywords against identifiers that contain them",
                    {"int interval = intx; if_ iff if"},
                    {"keyword[int] plain[ interval ] punctuation[=] plain[ intx] punctuation[;] "
                     "plain[ if_ iff ] keyword[if]"}},
        GrammarCase{"javascript",
                    "$ continues an identifier",
                    {"this$ $this this"},
                    {"plain[this$ $this ] keyword[this]"}},
        GrammarCase{"c",
                    "numbers carry letters",
                    {"10px 1.5e3f 0b1010 0x1F_u 1_000"},
                    {"number[10px] plain[ ] number[1.5e3f] plain[ ] number[0b1010] plain[ ] "
                     "number[0x1F_] plain[u ] number[1_000]"}},
        GrammarCase{"c",
                    "strings with escapes, names, preprocessor",
                    {"#include \"a\\\"b\" 'x' Foo"},
                    {"meta[#include] plain[ ] string[\"a\\\"b\"] plain[ ] string['x'] plain[ ] "
                     "name[Foo]"}},
        GrammarCase{"c",
                    "line and block comments over lines",
                    {"a /* b", "c */ d // e", "/* /* */ x"},
                    {"plain[a ] comment[/* b]", "comment[c */] plain[ d ] comment[// e]",
                     "comment[/* /* */] plain[ x]"}},
        GrammarCase{"rust",
                    "nested comments",
                    {"/* a /* b */ c", "*/ fn"},
                    {"comment[/* a /* b */ c]", "comment[*/] plain[ ] keyword[fn]"}},
        GrammarCase{"javascript",
                    "template strings over lines with escapes",
                    {"x = `a\\`", "b` + 1"},
                    {"plain[x ] punctuation[=] plain[ ] string[`a\\`]",
                     "string[b`] plain[ ] punctuation[+] plain[ ] number[1]"}},
        GrammarCase{"go", "no templates: a backtick is plain", {"`a`"}, {"plain[`a`]"}},
        GrammarCase{"java",
                    "annotations",
                    {"@Override.x public"},
                    {"meta[@Override.x] plain[ ] keyword[public]"}},
        GrammarCase{"c",
                    "non-ASCII letters are not identifiers",
                    {"é1 if"},
                    {"plain[é] number[1] plain[ ] keyword[if]"}},
        GrammarCase{"typescript",
                    "JavaScript words and the additions",
                    {"let x: number"},
                    {"keyword[let] plain[ x] punctuation[:] plain[ ] keyword[number]"}},
        GrammarCase{"csharp",
                    "preprocessor and empty line keeping a comment",
                    {"#region /*", "", "*/"},
                    {"meta[#region] plain[ ] comment[/*]", "", "comment[*/]"}}));

// Other grammars. In shell, done is found as a keyword at the end of "undone", and a number at the
// end of "abc123". In "a==b" the == is punctuation. Python's \''' does not close a ''' string, and
// # inside an open """ string is string text. Markdown keeps text between fences plain and needs a
// space after # for a heading. vardel starts each line at a key again, while an open string
// carries over.
INSTANTIATE_TEST_SUITE_P(
    Others, GrammarCases,
    testing::Values(
        GrammarCase{"shell",
                    "keyword or number at the end of a word",
                    {"undone abc123 done"},
                    {"plain[un] keyword[done] plain[ abc] number[123] plain[ ] keyword[done]"}},
        GrammarCase{"shell",
                    "shebang, comment, variables, options after spaces",
                    {"#!/bin/sh", "x=1 ls -la --all ${HOME} $(pwd) $1 # c", "a-b --no"},
                    {"meta[#!/bin/sh]",
                     "name[x] punctuation[=] number[1] plain[ ls ] meta[-la] plain[ ] "
                     "meta[--all] plain[ ] meta[${HOME}] plain[ ] meta[$(pwd)] plain[ ] meta[$1] "
                     "plain[ ] comment[# c]",
                     "plain[a] punctuation[-] plain[b ] meta[--no]"}},
        GrammarCase{"shell",
                    "strings, == is not an assignment, keyword followed by -",
                    {"\"a\\\"b\" 'c\\' a==b if-x"},
                    {"string[\"a\\\"b\"] plain[ ] string['c\\'] plain[ a] punctuation[==] "
                     "plain[b if] punctuation[-] plain[x]"}},
        GrammarCase{"python",
                    "f''' string over lines, \\''' does not close",
                    {"s = f'''a", "b\\''' c", "d''' + x"},
                    {"plain[s ] punctuation[=] plain[ ] string[f'''a]", "string[b\\''' c]",
                     "string[d'''] plain[ ] punctuation[+] plain[ x]"}},
        GrammarCase{"python",
                    "keywords, decorators, numbers, names",
                    {"@app.route def f(None_, None): return 1.5j if True else 0x1F"},
                    {"meta[@app.route] plain[ ] keyword[def] plain[ f] punctuation[(] "
                     "name[None_] punctuation[,] plain[ ] keyword[None] punctuation[):] plain[ ] "
                     "keyword[return] plain[ ] number[1.5j] plain[ ] keyword[if] plain[ ] "
                     "keyword[True] plain[ ] keyword[else] plain[ ] number[0x1F]"}},
        GrammarCase{"python",
                    "\"\"\" strings and comments",
                    {"\"\"\"doc", "# not a comment", "\"\"\" # c"},
                    {"string[\"\"\"doc]", "string[# not a comment]",
                     "string[\"\"\"] plain[ ] comment[# c]"}},
        GrammarCase{"markdown",
                    "fence with a language, plain until the closing fence",
                    {"```python", "x = 1 # `y`", "```", "`z`"},
                    {"meta[```python]", "plain[x = 1 # `y`]", "meta[```]", "string[`z`]"}},
        GrammarCase{"markdown",
                    "headings, links, lists, rules",
                    {"## Title", "- see [a](b) and ![i][r] <https://x>", "---  ", "1. x",
                     "> q <b>bold</b>"},
                    {"name[## Title]",
                     "punctuation[-] plain[ see ] meta[[a](b)] plain[ and ] meta[![i][r]] "
                     "plain[ ] meta[<https://x>]",
                     "punctuation[---  ]", "punctuation[1.] plain[ x]",
                     "punctuation[> ] plain[q ] punctuation[<b>] plain[bold] punctuation[</b>]"}},
        GrammarCase{"markdown", "heading needs a space", {"#tag"}, {"plain[#tag]"}},
        GrammarCase{"yaml",
                    "key, value, keywords",
                    {"key: value", "on: Off", "x: on.x", "- ~"},
                    {"name[key] punctuation[:] plain[ value]",
                     "name[on] punctuation[:] plain[ ] keyword[Off]",
                     "name[x] punctuation[:] plain[ on.x]", "punctuation[-] plain[ ] keyword[~]"}},
        GrammarCase{"yaml",
                    "anchors, tags, numbers, block scalars, strings, comments",
                    {"a: &anc !!str -1.5e3 # c", "b: |-", "c: 'it''s' \"q\\\"\" 12ab", "---"},
                    {"name[a] punctuation[:] plain[ ] meta[&anc] plain[ ] meta[!!str] plain[ ] "
                     "number[-1.5e3] plain[ ] comment[# c]",
                     "name[b] punctuation[:] plain[ ] punctuation[|-]",
                     "name[c] punctuation[:] plain[ ] string['it''s'] plain[ ] string[\"q\\\"\"] "
                     "plain[ 12ab]",
                     "punctuation[---]"}},
        GrammarCase{"json",
                    "names, strings, keywords, numbers, comments",
                    {"{\"a\\\"\" : \"b\", \"n\": -1.5e+3, \"t\": [true, nullx] /* c", "d */ }"},
                    {"punctuation[{] name[\"a\\\"\"] plain[ ] punctuation[:] plain[ ] "
                     "string[\"b\"] punctuation[,] plain[ ] name[\"n\"] punctuation[:] plain[ ] "
                     "number[-1.5e+3] punctuation[,] plain[ ] name[\"t\"] punctuation[:] "
                     "plain[ ] punctuation[[] keyword[true] punctuation[,] plain[ nullx] "
                     "punctuation[]] plain[ ] comment[/* c]",
                     "comment[d */] plain[ ] punctuation[}]"}},
        GrammarCase{"dart",
                    "doc comments, raw strings, nested comments, multi-line strings",
                    {"/// doc", "var s = r'a' + '''x", "y''' /* a /* b */", "c */ @override"},
                    {"comment[/// doc]",
                     "keyword[var] plain[ s ] punctuation[=] plain[ ] string[r'a'] plain[ ] "
                     "punctuation[+] plain[ ] string['''x]",
                     "string[y'''] plain[ ] comment[/* a /* b */]",
                     "comment[c */] plain[ ] meta[@override]"}},
        GrammarCase{"vardel",
                    "key then value; next line starts at a key again",
                    {"name \"x\"", "name x"},
                    {"name[name] plain[ ] string[\"x\"]", "name[name] plain[ x]"}},
        GrammarCase{"vardel",
                    "values of each kind",
                    {"k -> @ref, t 2024-05-01 10:30:00Z, n -inf, s :\"sym\", h #sha1:ab -- c"},
                    {"name[k] plain[ ] meta[-> @ref] punctuation[,] plain[ ] name[t] plain[ ] "
                     "number[2024-05-01 10:30:00Z] punctuation[,] plain[ ] name[n] plain[ ] "
                     "keyword[-inf] punctuation[,] plain[ ] name[s] plain[ ] keyword[:\"sym\"] "
                     "punctuation[,] plain[ ] name[h] plain[ ] meta[#sha1:ab] plain[ ] "
                     "comment[-- c]"}},
        GrammarCase{"vardel",
                    "\\p{L} words, tables, open strings",
                    {"名前 é-1 [a, b] | x | y", "s \"open", "still\" k"},
                    {"name[名前] plain[ é-1 ] punctuation[[] plain[a] punctuation[,] plain[ ] "
                     "name[b] punctuation[]] plain[ ] punctuation[|] plain[ ] name[x] plain[ ] "
                     "punctuation[|] plain[ ] name[y]",
                     "name[s] plain[ ] string[\"open]", "string[still\"] plain[ ] name[k]"}},
        GrammarCase{"vardel",
                    "header and inline maps",
                    {"%vardel 1", "m {a 1, b true}"},
                    {"meta[%vardel 1]",
                     "name[m] plain[ ] punctuation[{] name[a] plain[ ] number[1] punctuation[,] "
                     "plain[ ] name[b] plain[ ] keyword[true] punctuation[}]"}}));

// An empty grammar name means grammarForPath is expected to return null.
struct PathCase {
    const char* path;
    const char* grammar;  // "" for none
};

class LanguageTable : public testing::TestWithParam<PathCase> {};

TEST_P(LanguageTable, PicksGrammar) {
    const PathCase& c = GetParam();
    // A null result is compared as "", so a path that unexpectedly matches shows up under the
    // wrong grammar's name.
    const Grammar* g = grammarForPath(c.path);
    EXPECT_EQ(g ? g->name() : "", c.grammar) << c.path;
}

// Whole file names such as Makefile, .bashrc or readme map without an extension, even after a
// Windows-style path. No grammar comes back for a dot only in a directory name, a trailing slash,
// a trailing dot, an unknown extension such as .GZ, a bare hidden name or the empty path.
INSTANTIATE_TEST_SUITE_P(
    Names, LanguageTable,
    testing::Values(PathCase{"Makefile", "shell"}, PathCase{"src/LICENSE", "markdown"},
                    PathCase{"C:\\x\\.bashrc", "shell"}, PathCase{"Dockerfile", "shell"},
                    PathCase{"a/.gitignore", "shell"}, PathCase{".gitattributes", "shell"},
                    PathCase{".zshrc", "shell"}, PathCase{".profile", "shell"},
                    PathCase{"app/pubspec.lock", "yaml"}, PathCase{"readme", "markdown"},
                    PathCase{"README.md", "markdown"}, PathCase{".hidden", ""},
                    PathCase{"notes.tar.GZ", ""}, PathCase{"noext", ""}, PathCase{"a.b/c", ""},
                    PathCase{"dir.md/", ""}, PathCase{"x.", ""}, PathCase{"", ""}));

// In these cases extension matching ignores letter case (a.YML, Main.JAVA). Several extensions
// share one grammar: all the C and C++ suffixes, plus .m and .mm, go to the grammar named c.
INSTANTIATE_TEST_SUITE_P(
    Extensions, LanguageTable,
    testing::Values(
        PathCase{"a.vrdl", "vardel"}, PathCase{"a.dart", "dart"}, PathCase{"a.json", "json"},
        PathCase{"a.jsonc", "json"}, PathCase{"a.yaml", "yaml"}, PathCase{"a.YML", "yaml"},
        PathCase{"a.md", "markdown"}, PathCase{"a.markdown", "markdown"},
        PathCase{"a.py", "python"}, PathCase{"a.pyi", "python"}, PathCase{"a.sh", "shell"},
        PathCase{"a.bash", "shell"}, PathCase{"a.zsh", "shell"}, PathCase{"a.js", "javascript"},
        PathCase{"a.jsx", "javascript"}, PathCase{"a.mjs", "javascript"},
        PathCase{"a.cjs", "javascript"}, PathCase{"a.ts", "typescript"},
        PathCase{"a.tsx", "typescript"}, PathCase{"a.mts", "typescript"},
        PathCase{"a.cts", "typescript"}, PathCase{"a.go", "go"}, PathCase{"a.rs", "rust"},
        PathCase{"a.java", "java"}, PathCase{"a.kt", "kotlin"}, PathCase{"a.kts", "kotlin"},
        PathCase{"a.swift", "swift"}, PathCase{"a.cs", "csharp"}, PathCase{"a.c", "c"},
        PathCase{"a.h", "c"}, PathCase{"a.cc", "c"}, PathCase{"a.cpp", "c"}, PathCase{"a.cxx", "c"},
        PathCase{"a.hpp", "c"}, PathCase{"a.hh", "c"}, PathCase{"a.hxx", "c"}, PathCase{"a.m", "c"},
        PathCase{"a.mm", "c"}, PathCase{"x/y/Main.JAVA", "java"},
        PathCase{"a.\xE2\x84\xAAt", "kotlin"}));

// Equal addresses show that repeated calls return one object and that grammarForPath hands out
// that same object.
TEST(Grammars, BuiltOnceAndShared) {
    EXPECT_EQ(&jsonGrammar(), &jsonGrammar());
    EXPECT_EQ(grammarForPath("a.json"), &jsonGrammar());
    // ASSERT stops the test at a wrong count, so the indexed loop below cannot read past the end.
    ASSERT_EQ(clikeGrammars().size(), 9u);
    const char* names[] = {"javascript", "typescript", "go",     "rust", "java",
                           "kotlin",     "swift",      "csharp", "c"};
    // Checks the order documented for clikeGrammars, which buildClikeGrammars must keep.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(clikeGrammars()[i].name(), names[i]);
    // Every mode of every grammar is matched through one joined alternation.
    for (const Grammar& g : clikeGrammars())
        for (std::size_t m = 0; m < g.modes().size(); ++m)
            EXPECT_NE(g.matcher(m), nullptr);
}

}  // namespace
}  // namespace veltrin::highlight
