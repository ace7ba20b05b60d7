// The highlighting of lines: the per-file cache of line states, the diff's
// two sides, the editor's incremental colouring and the editor's exact
// keeping of the file's text.
#include "app/ui/file_view/code_highlighter.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "app/ui/file_view/code_editor.h"
#include "app/ui/file_view/code_span.h"
#include "app/ui/file_view/diff_highlighter.h"
#include "app/ui/file_view/highlighting_editing_controller.h"
#include "highlight/language_table.h"

namespace veltrin::ui {
namespace {

using highlight::Token;
using highlight::TokenKind;

// Whether any token of `tokens` has `kind`.
bool has(const std::vector<Token>& tokens, TokenKind kind) {
    // A linear search; an empty vector gives false.
    for (const auto& token : tokens)
        if (token.kind == kind)
            return true;
    return false;
}

// The tokens of every line scanned in order from state 0: what every view
// must show.
std::vector<std::vector<Token>> fullScan(const std::string& path,
                                         const std::vector<QString>& lines) {
    // One scanner carries its state from each line to the next, so a comment opened on one line
    // colours the lines after it. The path must have a grammar, because the result is
    // dereferenced.
    highlight::Scanner scanner(*highlight::grammarForPath(path));
    std::vector<std::vector<Token>> out;
    for (const auto& line : lines)
        out.push_back(scanWithinBudget(scanner, line));
    return out;
}

TEST(CodeHighlighter, LinesAskedOutOfOrderCarryTheStateOfTheLinesBefore) {
    const std::vector<QString> lines{"int a; /* open", "still inside", "*/ int b;", "plain"};
    CodeHighlighter highlighter("src/main.c", lines);
    const auto expected = fullScan("src/main.c", lines);
    for (int index : {2, 1, 3, 0, 2})
        EXPECT_EQ(highlighter.tokensFor(index), expected[static_cast<std::size_t>(index)]) << index;
    EXPECT_EQ(highlighter.tokensFor(1), (std::vector<Token>{{0, 12, TokenKind::comment}}));
    // Index 4 is past the last of the four lines and -1 is before the first; both give no tokens.
    EXPECT_TRUE(highlighter.tokensFor(4).empty());
    EXPECT_TRUE(highlighter.tokensFor(-1).empty());
}

TEST(CodeHighlighter, WithoutAGrammarNoLineHasTokens) {
    // The unknown extension yields no grammar, so even comment and string text stays uncoloured.
    CodeHighlighter highlighter("notes.unknown-kind", {"int a; /* x */", "\"text\""});
    EXPECT_FALSE(highlighter.hasGrammar());
    EXPECT_TRUE(highlighter.tokensFor(0).empty());
    EXPECT_TRUE(highlighter.tokensFor(1).empty());
}

TEST(CodeHighlighter, AnOverlongLineIsLeftUncolouredAndKeepsTheState) {
    // The line is twice kLongestHighlightedLine characters long, so it exceeds the limit.
    const QString longLine = QString("\"x").repeated(kLongestHighlightedLine);
    CodeHighlighter highlighter("a.c", {"/* open", longLine, "inside */ int"});
    EXPECT_TRUE(highlighter.tokensFor(1).empty());
    const auto after = highlighter.tokensFor(2);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front(), (Token{0, 9, TokenKind::comment}));
    EXPECT_TRUE(has(after, TokenKind::keyword));
}

TEST(SplitLines, SplitsAtLineFeedsKeepingTheEmptyLastLine) {
    // A trailing "\n" leaves an empty last line, an empty text is one empty line, and only "\n"
    // splits, so a "\r" stays at the end of its line.
    EXPECT_EQ(splitLines("a\nb\n"), (std::vector<QString>{"a", "b", ""}));
    EXPECT_EQ(splitLines(""), (std::vector<QString>{""}));
    EXPECT_EQ(splitLines("a\r\nb"), (std::vector<QString>{"a\r", "b"}));
}

struct DiffCase {
    const char* name;
    std::vector<std::pair<std::string, QString>> lines;  // "@" starts a hunk
    std::vector<bool> comment;  // whether each line's tokens begin with a comment
};

class DiffHighlighterTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffHighlighterTest, EachSideIsScannedAsItsOwnFile) {
    const auto& param = GetParam();
    DiffHighlighter highlighter("lib/util.js");
    std::vector<bool> comment;
    for (const auto& [kind, text] : param.lines) {
        if (kind == "@") {
            highlighter.startHunk();
            continue;
        }
        const auto tokens = highlighter.tokensFor(kind, text);
        // A line with no tokens counts as not starting with a comment.
        comment.push_back(!tokens.empty() && tokens.front().kind == TokenKind::comment);
    }
    EXPECT_EQ(comment, param.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiffHighlighterTest,
    ::testing::Values(
        DiffCase{"comment opened in a deleted line stays on the old side",
                 {{"-", "/* gone"}, {"-", "more"}, {"+", "more"}, {"-", "end */"}, {"+", "next"}},
                 {true, true, false, true, false}},
        DiffCase{"a context line advances both sides",
                 {{" ", "/* shared"}, {"-", "old"}, {"+", "new"}, {" ", "*/ x"}, {"+", "y"}},
                 {true, true, true, true, false}},
        DiffCase{"a new hunk restarts both sides",
                 {{" ", "/* open"}, {"@", ""}, {"-", "old"}, {"+", "new"}},
                 {true, false, false}}));

// Neither an added line nor a context line gets tokens without a grammar.
TEST(DiffHighlighter, WithoutAGrammarNoLineHasTokens) {
    DiffHighlighter highlighter("data.unknown-kind");
    EXPECT_TRUE(highlighter.tokensFor("+", "/* x */").empty());
    EXPECT_TRUE(highlighter.tokensFor(" ", "/* x */").empty());
}

// ---- The editor's colouring ----

QList<QTextLayout::FormatRange> expectedFormats(const QString& line,
                                                const std::vector<Token>& tokens,
                                                const SyntaxPalette& palette) {
    // These are the ranges the editor should set on a line, built by the same codeSpan the list
    // views use.
    return codeSpan(line, tokens, palette).formats;
}

bool sameFormats(const QList<QTextLayout::FormatRange>& a,
                 const QList<QTextLayout::FormatRange>& b) {
    if (a.size() != b.size())
        return false;
    // Only the start, length and foreground colour of each range are compared, in order, so ranges
    // differing only in other format properties count as equal.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].start != b[i].start || a[i].length != b[i].length ||
            a[i].format.foreground() != b[i].format.foreground())
            return false;
    return true;
}

// Block `line` is edited at `column`: `remove` characters to the right are selected and replaced
// by `insert`.
struct Edit {
    const char* name;
    int line;
    int column;
    int remove;
    QString insert;
};

class ControllerTest : public ::testing::TestWithParam<Edit> {};

// After each edit the colours of every line equal those of a scan of the
// whole text from state 0.
TEST_P(ControllerTest, ColoursEqualAWholeScanAfterAnEdit) {
    QTextDocument document;
    // Each block's layout()->formats() is read back below, so the document is given a plain-text
    // layout.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText("int a;\n/* note */ int b;\nchar* s = \"x\";\n\nreturn a;\n// end");
    HighlightingEditingController controller(&document);
    SyntaxPalette palette;
    // The palette is kept here so the expected formats use the same colours the controller was
    // given.
    controller.setPalette(palette = SyntaxPalette::of(nullptr));
    controller.setGrammar(highlight::grammarForPath("x.c"));
    const auto check = [&](const char* when) {
        // Highlighting every block first makes both the layouts' formats and tokensOf current for
        // the whole text.
        controller.highlight(0, document.blockCount() - 1);
        std::vector<QString> lines;
        for (auto block = document.begin(); block.isValid(); block = block.next())
            lines.push_back(block.text());
        const auto expected = fullScan("x.c", lines);
        int number = 0;
        for (auto block = document.begin(); block.isValid(); block = block.next(), ++number) {
            EXPECT_TRUE(sameFormats(block.layout()->formats(),
                                    expectedFormats(block.text(), expected[number], palette)))
                << when << ", line " << number << ": " << block.text().toStdString();
            EXPECT_EQ(controller.tokensOf(number), expected[number]) << when << ", line " << number;
        }
    };
    check("before");
    const auto& edit = GetParam();
    QTextCursor cursor(document.findBlockByNumber(edit.line));
    // The first move places the cursor at the column, and the second selects `remove` characters;
    // insertText then replaces the selection.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, edit.column);
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, edit.remove);
    cursor.insertText(edit.insert);
    check("after");
    // Only part of the document in view first, then the rest.
    cursor.insertText("/*");
    controller.highlight(0, 1);
    check("after a second edit");
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerTest,
                         ::testing::Values(Edit{"open a comment", 0, 0, 0, "/*"},
                                           Edit{"close the comment early", 1, 3, 0, "*/"},
                                           Edit{"remove a comment opener", 1, 0, 2, ""},
                                           Edit{"split a line", 2, 5, 0, "\n"},
                                           Edit{"join two lines", 0, 6, 1, ""},
                                           Edit{"paste lines", 3, 0, 0, "x\n/* y\nz"}));

TEST(HighlightingEditingController, WithoutAGrammarLinesAreUncoloured) {
    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText("int a;\n/* b */");
    HighlightingEditingController controller(&document);
    controller.setPalette(SyntaxPalette::of(nullptr));
    // The grammar is set first so that the first block really gets formats, which makes the later
    // empty check meaningful.
    controller.setGrammar(highlight::grammarForPath("x.c"));
    controller.highlight(0, 1);
    ASSERT_FALSE(document.firstBlock().layout()->formats().isEmpty());
    // Dropping the grammar must also clear the formats already set on the blocks.
    controller.setGrammar(nullptr);
    controller.highlight(0, 1);
    EXPECT_TRUE(document.firstBlock().layout()->formats().isEmpty());
    EXPECT_TRUE(document.lastBlock().layout()->formats().isEmpty());
}

// ---- The editor keeps the file's text exactly ----

class EditorTextTest : public ::testing::TestWithParam<std::string> {};

TEST_P(EditorTextTest, LoadedTextComesBackUnchanged) {
    CodeEditor editor;
    editor.load(GetParam(), 0);
    EXPECT_EQ(editor.fileText(), GetParam());
}

// The texts mix "\n", "\r\n" and lone "\r" line ends, Unicode line and paragraph separators, a
// no-break space and tabs; each must come back from fileText exactly as loaded.
INSTANTIATE_TEST_SUITE_P(Texts, EditorTextTest,
                         ::testing::Values("", "one line", "a\nb\n", "a\r\nb\r\n", "a\nb\r\nc\n",
                                           "lone\rcarriage\rreturns", "x\r\n\ry",
                                           "para\u2029graph and line\u2028separator",
                                           "non\u00a0breaking", "\n\n\ttabs\n"));

TEST(CodeEditor, LinesTypedIntoACrlfFileEndInCrlf) {
    CodeEditor editor;
    editor.load("a\r\nb\r\n", 1);
    // The typed "\n" ends its line with "\r\n" in the file text, like the file's other lines, and
    // "c" becomes a new line after "a".
    editor.textCursor().insertText("\nc");
    EXPECT_EQ(editor.fileText(), "a\r\nc\r\nb\r\n");
}

}  // namespace
}  // namespace veltrin::ui
