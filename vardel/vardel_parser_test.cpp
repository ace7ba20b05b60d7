/*
 * Checks the Vardel parser by parsing UTF-16 texts and comparing either a text dump of the
 * resulting document or the message, line and column of the thrown VardelException. Parameterized
 * suites cover key-value pairs with comments and annotations, scalar literals, containers, and
 * tables that turn into sequences of maps, plus a large set of error cases. Separate tests cover
 * headers and empty bodies, exact values in the model, nesting up to the limit and very long
 * one-line inputs. Expected dumps indent two spaces per level and put annotations in parentheses
 * before the value.
 */
#include "vardel/vardel_parser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vardel/text_utils.h"
#include "vardel/vardel_dump.h"
#include "vardel/vardel_exception.h"

namespace veltrin::vardel {
namespace {

// Parse errors are not caught here, so a text that fails to parse makes the calling test fail with
// an uncaught exception rather than a mismatch.
std::string dump(std::u16string_view text) {
    return dumpDocument(parse(text));
}

// Because Reads always prepends "body:\n", each case must give a document with no header and at
// least one entry; an empty body dumps as "body: {}" instead.
struct DocumentCase {
    std::u16string text;
    std::string dump;  // body lines, without "body:\n"
};

class ParserDocuments : public testing::TestWithParam<DocumentCase> {};

// Comparing whole dumps checks value kinds, key order, kept comments and annotations in one
// assertion.
TEST_P(ParserDocuments, Reads) {
    EXPECT_EQ(dump(GetParam().text), "body:\n" + GetParam().dump);
}

// Newlines and commas both end a pair, and blank lines and trailing separators are skipped. A word
// before the value becomes an annotation; with "a @x @y" only the last @word is the value. A
// comment on its own line, or trailing a pair, attaches to the next pair, even across a blank
// line. Comments before the first pair or after the last one do not show up.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ParserDocuments,
    testing::Values(
        DocumentCase{u"name \"ash\"", "  \"name\": text \"ash\"\n"},
        DocumentCase{u"a 1, b 2", "  \"a\": int 1\n  \"b\": int 2\n"},
        DocumentCase{u"\n\n a 1 \n,\n b 2,\n", "  \"a\": int 1\n  \"b\": int 2\n"},
        DocumentCase{u"\"two words\" true", "  \"two words\": bool true\n"},
        DocumentCase{u"a deprecated @since 3", "  \"a\": (deprecated @since) int 3\n"},
        DocumentCase{u"a @me", "  \"a\": identifier \"me\"\n"},
        DocumentCase{u"a @x @y", "  \"a\": (@x) identifier \"y\"\n"},
        DocumentCase{u"a x @y\n", "  \"a\": (x) identifier \"y\"\n"},
        DocumentCase{u"a @x -- c", "  \"a\": identifier \"x\"\n"},
        DocumentCase{u"-- about a\na 1", "  \"a\": int 1\n"},
        DocumentCase{u"a 1\n-- about b\nb 2", "  \"a\": int 1\n  -- about b\n  \"b\": int 2\n"},
        DocumentCase{u"a 1 -- note\nb 2", "  \"a\": int 1\n  -- note\n  \"b\": int 2\n"},
        DocumentCase{u"a 1\n-- one\n\n-- two\nb 2\n-- lost",
                     "  \"a\": int 1\n  -- one\n  -- two\n  \"b\": int 2\n"}));

// Decimals dump as unscaled digits and exponent with trailing zeros kept. For example, "1.25E-3"
// has digits 125 and exponent -2 + -3 = -5, giving 125e-5, and "0.0e+2" gives 0e(-1+2) = 0e1. An
// "f" suffix makes a float that overflows to inf or underflows to 0, yet 0.00001e310 reaches
// 1e+305 without overflowing. Integers and decimal exponents keep any number of digits. Hash
// digests dump in lower-case hex and may be empty.
INSTANTIATE_TEST_SUITE_P(
    Scalars, ParserDocuments,
    testing::Values(
        DocumentCase{u"n 1.50", "  \"n\": decimal 150e-2\n"},
        DocumentCase{u"n -12.50", "  \"n\": decimal -1250e-2\n"},
        DocumentCase{u"n 3e5", "  \"n\": decimal 3e5\n"},
        DocumentCase{u"n 1.25E-3", "  \"n\": decimal 125e-5\n"},
        DocumentCase{u"n 0.0e+2", "  \"n\": decimal 0e1\n"},
        DocumentCase{u"n 1.5f", "  \"n\": float 1.5\n"},
        DocumentCase{u"n 1e3f", "  \"n\": float 1000\n"},
        DocumentCase{u"n -0.1f", "  \"n\": float -0.1\n"},
        DocumentCase{u"n 1e400f", "  \"n\": float inf\n"},
        DocumentCase{u"n -1e400f", "  \"n\": float -inf\n"},
        DocumentCase{u"n 1e-400f", "  \"n\": float 0\n"},
        DocumentCase{u"n 0.00001e310f", "  \"n\": float 1e+305\n"},
        DocumentCase{u"n 123456789012345678901234567890",
                     "  \"n\": int 123456789012345678901234567890\n"},
        DocumentCase{u"n -0", "  \"n\": int 0\n"}, DocumentCase{u"n 007", "  \"n\": int 7\n"},
        DocumentCase{u"n 1e99999999999999999999", "  \"n\": decimal 1e99999999999999999999\n"},
        DocumentCase{u"x nan, y inf, z -inf",
                     "  \"x\": float nan\n  \"y\": float inf\n  \"z\": float -inf\n"},
        DocumentCase{u"t true, f false, n null",
                     "  \"t\": bool true\n  \"f\": bool false\n  \"n\": null\n"},
        DocumentCase{u"t 2024-05-01 10:30:00Z", "  \"t\": timestamp 2024-05-01 10:30:00Z\n"},
        DocumentCase{u"s :open, q :\"two words\"",
                     "  \"s\": symbol \"open\"\n  \"q\": symbol \"two words\"\n"},
        DocumentCase{u"r -> @main", "  \"r\": reference \"main\"\n"},
        DocumentCase{u"h #sha1:0A0b", "  \"h\": hash \"sha1\" 0a0b\n"},
        DocumentCase{u"h #sha1:", "  \"h\": hash \"sha1\" \n"},
        DocumentCase{u"b ~b64:AQI=, c ~hex:ff", "  \"b\": bytes 0102\n  \"c\": bytes ff\n"},
        DocumentCase{u"s \"line\\none\"", "  \"s\": text \"line\\none\"\n"},
        DocumentCase{u"名前 \"é\"", "  \"名前\": text \"é\"\n"}));

// Empty containers dump inline; comments inside sequences vanish, and in maps only those before an
// entry survive. An extension (!name) dumps only its name: what follows it, even more extensions
// or annotations, is not shown, while annotations before it are kept.
INSTANTIATE_TEST_SUITE_P(
    Containers, ParserDocuments,
    testing::Values(
        DocumentCase{u"m {}", "  \"m\": map {}\n"}, DocumentCase{u"s []", "  \"s\": seq []\n"},
        DocumentCase{u"s [\n]", "  \"s\": seq []\n"},
        DocumentCase{u"s [1, 2\n 3]", "  \"s\": seq\n    - int 1\n    - int 2\n    - int 3\n"},
        DocumentCase{u"s [\n  1 -- one\n  -- two\n  2,\n]",
                     "  \"s\": seq\n    - int 1\n    - int 2\n"},
        DocumentCase{u"s [@x, tag 1]", "  \"s\": seq\n    - identifier \"x\"\n    - (tag) int 1\n"},
        DocumentCase{u"m {a 1, b {c [:x, :y]}}",
                     "  \"m\": map\n    \"a\": int 1\n    \"b\": map\n      \"c\": seq\n"
                     "        - symbol \"x\"\n        - symbol \"y\"\n"},
        DocumentCase{u"m {\n  -- first\n  a 1\n  -- dropped\n}",
                     "  \"m\": map\n    -- first\n    \"a\": int 1\n"},
        DocumentCase{u"s [{a 1}, [2]]",
                     "  \"s\": seq\n    - map\n      \"a\": int 1\n    - seq\n      - int 2\n"},
        DocumentCase{u"a [] , b {}", "  \"a\": seq []\n  \"b\": map {}\n"},
        DocumentCase{u"x !later {a 1}", "  \"x\": extension \"later\"\n"},
        DocumentCase{u"x !e !f deprecated 1", "  \"x\": extension \"e\"\n"},
        DocumentCase{u"x note !e 1", "  \"x\": (note) extension \"e\"\n"},
        DocumentCase{u"d deprecated {a 1}", "  \"d\": (deprecated) map\n    \"a\": int 1\n"}));

// A row starting with "[|" holds the column keys, and each later "|" row becomes a map from those
// keys to its cells. Rows may end with a newline or a comma, and "]" may close the last row on the
// same line. A header with no rows yields an empty sequence. Cells may carry annotations and may
// contain nested tables.
INSTANTIATE_TEST_SUITE_P(
    Tables, ParserDocuments,
    testing::Values(
        DocumentCase{
            u"t [| name age\n| \"ash\" 36\n| \"elm\" 41\n]",
            "  \"t\": seq\n    - map\n      \"name\": text \"ash\"\n      \"age\": int 36\n"
            "    - map\n      \"name\": text \"elm\"\n      \"age\": int 41\n"},
        DocumentCase{
            u"t [| name age\n| \"ash\" 36\n| \"elm\" 41]",
            "  \"t\": seq\n    - map\n      \"name\": text \"ash\"\n      \"age\": int 36\n"
            "    - map\n      \"name\": text \"elm\"\n      \"age\": int 41\n"},
        DocumentCase{
            u"t [\n  -- people\n  | \"full name\" x -- header\n  -- rows\n  | \"a\" old 1, "
            u"| \"b\" [2]\n]",
            "  \"t\": seq\n    - map\n      \"full name\": text \"a\"\n"
            "      \"x\": (old) int 1\n    - map\n      \"full name\": text \"b\"\n"
            "      \"x\": seq\n        - int 2\n"},
        DocumentCase{u"t [| a\n]", "  \"t\": seq []\n"},
        DocumentCase{u"t [| a,]", "  \"t\": seq []\n"},
        DocumentCase{u"t [| a\n| {b [| c\n| 1]}\n]",
                     "  \"t\": seq\n    - map\n      \"a\": map\n        \"b\": seq\n"
                     "          - map\n            \"c\": int 1\n"}));

// A leading byte-order mark and CRLF line ends are accepted; "%vardel N" sets the header version
// and an optional word after it becomes the label. A text with only comments still dumps an empty
// body.
TEST(Parser, HeaderAndEmptyBodies) {
    EXPECT_EQ(dump(u""), "body: {}\n");
    EXPECT_EQ(dump(u"-- only a comment\n"), "body: {}\n");
    EXPECT_EQ(dump(u"%vardel 1"), "header: version 1\nbody: {}\n");
    EXPECT_EQ(dump(u"\uFEFF%vardel 2 notes\r\nname \"x\"\r\n"),
              "header: version 2, label \"notes\"\nbody:\n  \"name\": text \"x\"\n");
}

// Reads the model directly to check what the dump cannot show. Big integers come back as
// mpz_class, decimals as an unscaled value with an exponent, and hash digests and hex bytes as raw
// bytes rather than hex text. A bare-word annotation has kind symbolAnnotation, while an @word
// annotation has kind identifierAnnotation.
TEST(Parser, ModelHoldsExactValues) {
    const VardelDocument doc = parse(
        u"%vardel 3 cfg\n-- c\nbig 123456789012345678901234567890\n"
        u"dec -12.50\nf 0.1f\nn nan\nann deprecated @since 3\nh #sha256:00ff\nb ~hex:0001\n");
    ASSERT_TRUE(doc.header);
    EXPECT_EQ(doc.header->version, 3);
    EXPECT_EQ(doc.header->label, u"cfg");
    const auto& e = doc.body.entries;
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0].key, u"big");
    // The "-- c" comment comes before the first pair, so it is not attached to "big".
    EXPECT_TRUE(e[0].comments.empty());
    EXPECT_EQ(e[0].value.kind(), VValue::Kind::integer);
    EXPECT_EQ(e[0].value.as<VInt>().value, mpz_class("123456789012345678901234567890"));
    EXPECT_EQ(e[1].value.as<VDecimal>().unscaled, -1250);
    EXPECT_EQ(e[1].value.as<VDecimal>().exponent, -2);
    EXPECT_EQ(e[2].value.as<VFloat>().value, 0.1);
    EXPECT_TRUE(std::isnan(e[3].value.as<VFloat>().value));
    const auto& annotated = e[4].value.as<VAnnotated>();
    ASSERT_EQ(annotated.annotations.size(), 2u);
    EXPECT_EQ(annotated.annotations[0].kind, Annotation::Kind::symbolAnnotation);
    EXPECT_EQ(annotated.annotations[0].name, u"deprecated");
    EXPECT_EQ(annotated.annotations[1].kind, Annotation::Kind::identifierAnnotation);
    EXPECT_EQ(annotated.annotations[1].name, u"since");
    EXPECT_EQ(annotated.value().as<VInt>().value, 3);
    EXPECT_EQ(e[5].value.as<VHash>().algorithm, u"sha256");
    EXPECT_EQ(e[5].value.as<VHash>().digest, std::string("\x00\xff", 2));
    EXPECT_EQ(e[6].value.as<VBytes>().bytes, std::string("\x00\x01", 2));

    // Values copy deeply.
    const VValue copy = e[4].value;
    // Different addresses for the inner value show that copying a VValue duplicates the annotated
    // tree rather than sharing it.
    EXPECT_NE(&copy.as<VAnnotated>().value(), &annotated.value());
    EXPECT_EQ(dumpValue(copy), dumpValue(e[4].value));
}

// Line and column are 1-based and point at the token where the problem was found, or one past the
// last character when the text ran out.
struct ErrorCase {
    std::u16string text;
    std::string message;
    std::int64_t line;
    std::int64_t column;
};

class ParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrors, Fails) {
    const auto& c = GetParam();
    // Succeeding counts as a failure, and the dump of the unexpected document is printed to help
    // diagnose it.
    try {
        const auto doc = parse(c.text);
        FAIL() << "no error:\n" << dumpDocument(doc);
    } catch (const VardelException& e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.line(), c.line);
        EXPECT_EQ(e.column(), c.column);
    }
}

// A single-character piece uses the fill constructor; longer pieces reserve the full size once so
// that megabyte-scale inputs are built in linear time.
std::u16string repeat(std::u16string_view piece, std::size_t times) {
    if (piece.size() == 1)
        return std::u16string(times, piece[0]);
    std::u16string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParserErrors,
    testing::Values(
        ErrorCase{u"true 1", "expected a map key (bare word or string)", 1, 1},
        ErrorCase{u"}", "expected a map key (bare word or string)", 1, 1},
        ErrorCase{u"a {1 2}", "expected a map key (bare word or string)", 1, 4},
        ErrorCase{u"a 1\na 2", "duplicate key \"a\"", 2, 1},
        ErrorCase{u"m {\"k\" 1, k 2}", "duplicate key \"k\"", 1, 11},
        ErrorCase{u"a", "expected a value", 1, 2}, ErrorCase{u"a ", "expected a value", 1, 3},
        ErrorCase{u"a\nb 1", "expected a value", 1, 2}, ErrorCase{u"a |", "expected a value", 1, 3},
        ErrorCase{u"a [}", "expected a value", 1, 4},
        ErrorCase{u"a b", "annotation \"b\" has no value \xE2\x80\x94 did you mean \":b\"?", 1, 4},
        ErrorCase{u"a x -- c", "annotation \"x\" has no value \xE2\x80\x94 did you mean \":x\"?", 1,
                  5},
        ErrorCase{u"a 1 2", "expected a newline or comma after the key-value pair", 1, 5},
        ErrorCase{u"a :x :y", "expected a newline or comma after the key-value pair", 1, 6},
        ErrorCase{u"a {b 1]", "expected a newline or comma after the key-value pair", 1, 7},
        ErrorCase{u"a 1]", "expected a newline or comma after the key-value pair", 1, 4},
        ErrorCase{u"a {b 1", "expected '}'", 1, 7}, ErrorCase{u"a {b 1\n", "expected '}'", 2, 1},
        ErrorCase{u"s [1 2]", "expected a newline or comma between sequence values", 1, 6},
        ErrorCase{u"s [1,", "unterminated sequence; expected ']'", 1, 6},
        ErrorCase{u"s [", "unterminated sequence; expected ']'", 1, 4},
        ErrorCase{u"s [1}", "expected a newline or comma between sequence values", 1, 5},
        ErrorCase{u"t [| name age\n| \"ash\"\n]", "table row has fewer than 2 cells", 2, 8},
        ErrorCase{u"t [| name age\n| \"ash\" 36 1\n]", "table row has more than 2 cells", 2, 12},
        ErrorCase{u"t [| x\n| ]", "table row has fewer than 1 cells", 2, 3},
        ErrorCase{u"t [| x\n| 1", "table row has more than 1 cells", 2, 4},
        ErrorCase{u"t [| x y\n| 1 2}", "table row has more than 2 cells", 2, 6},
        ErrorCase{u"t [| ]", "table headers must be bare or quoted keys", 1, 6},
        ErrorCase{u"t [| a 1\n]", "table headers must be bare or quoted keys", 1, 8},
        ErrorCase{u"t [| a", "table headers must be bare or quoted keys", 1, 7},
        ErrorCase{u"t [|\n]", "table header needs at least one column", 1, 5},
        ErrorCase{u"t [| x \"x\"\n]", "duplicate table key \"x\"", 1, 8},
        ErrorCase{u"t [| x\n1\n]", "expected '|' at the start of a table row", 2, 1},
        ErrorCase{u"t [| x\n", "expected '|' at the start of a table row", 2, 1},
        ErrorCase{u"x !later", "extension !later needs a value", 1, 3},
        ErrorCase{u"x !a !b\n", "extension !b needs a value", 1, 6},
        ErrorCase{u"x !a |", "expected a value", 1, 6},
        // A lexing error later in the text wins over an earlier parse error.
        ErrorCase{u"a 1 2\nb =", "unexpected character \"=\"", 2, 3},
        ErrorCase{u"a [\nb \"open", "unterminated string", 2, 3},
        // Nesting
        ErrorCase{u"a " + repeat(u"[", 1025) + repeat(u"]", 1025), "nesting deeper than 1024", 1,
                  1027},
        ErrorCase{u"a " + repeat(u"{b ", 1025), "nesting deeper than 1024", 1, 2 + 1024 * 3 + 1},
        ErrorCase{u"a " + repeat(u"!x ", 1024) + u"1", "nesting deeper than 1024", 1,
                  2 + 1024 * 3 + 1},
        ErrorCase{u"a " + repeat(u"[|x\n|", 1025), "nesting deeper than 1024", 1025, 2}));

// With 1024 brackets the innermost sequence is empty, so the walk takes 1023 steps to reach it
// from the outermost one: the limit of 1024 containers is inclusive.
TEST(Parser, NestingUpToTheLimitReads) {
    const std::u16string text = u"a " + repeat(u"[", 1024) + repeat(u"]", 1024);
    const VardelDocument doc = parse(text);
    const VValue* v = &doc.body.entries[0].value;
    int depth = 0;
    // The loop follows the first item down until it finds a sequence with no items.
    while (v->is<VSeq>() && !v->as<VSeq>().items.empty()) {
        v = &v->as<VSeq>().items[0];
        ++depth;
    }
    EXPECT_EQ(depth, 1023);
}

// Ten megabytes on one line where a few tokens carry the text; inputs of
// many small tokens are kept smaller, as the sanitizer build makes each
// token slow (their cost in a release build is in the fuzz target's runs).
TEST(Parser, LongOneLineInputs) {
    // Ten mebibytes, so the single-token inputs below are large enough to show linear-time
    // handling.
    constexpr std::size_t kSize = 10 * 1024 * 1024;
    // A sequence of many numbers on one line.
    const VardelDocument seq = parse(u"a [" + repeat(u"1,", 200'000) + u"]");
    EXPECT_EQ(seq.body.entries[0].value.as<VSeq>().items.size(), 200'000u);
    // A number of ten million digits keeps every digit.
    const VardelDocument number = parse(u"a 1" + repeat(u"0", kSize));
    EXPECT_EQ(mpz_sizeinbase(number.body.entries[0].value.as<VInt>().value.get_mpz_t(), 10),
              kSize + 1);
    // Only the start of the message is compared, since some messages quote the text that failed
    // and would be megabytes long; every input here is one line.
    const auto failsAt = [](const std::u16string& text, const std::string& message,
                            std::int64_t column) {
        try {
            parse(text);
            ADD_FAILURE() << "no error for " << message;
        } catch (const VardelException& e) {
            EXPECT_EQ(e.message().substr(0, message.size()), message);
            EXPECT_EQ(e.line(), 1);
            EXPECT_EQ(e.column(), column);
        }
    };
    // The unterminated string is reported at its opening quote, column 3, not at the end of the
    // ten-megabyte text.
    failsAt(u"a \"" + repeat(u"x", kSize), "unterminated string", 3);
    failsAt(u"a " + repeat(u"[", 200'000), "nesting deeper than 1024", 1027);
    // The second "{" stands where the first map expects a key, so parsing fails at column 4 long
    // before the nesting limit.
    failsAt(u"a " + repeat(u"{", 200'000), "expected a map key", 4);
    // 200 000 stacked annotations do not hit the nesting limit. The error falls one past the last
    // of the 400 000 columns that the "x " pieces take after "a ", at column 400 003.
    failsAt(u"a " + repeat(u"x ", 200'000), "annotation \"x\" has no value", 400'003);
    // "a [" takes three columns and the 100 000 "1," pieces take 200 000 more, so "=" sits at
    // column 200 004.
    failsAt(u"a [" + repeat(u"1,", 100'000) + u"=", "unexpected character", 200'004);
    failsAt(u"a ~b64:" + repeat(u"A", kSize - 1), "invalid base64 byte string", 3);
    // A letter right after the digits makes the whole number token fail at its start, column 3,
    // and the message quotes the text from its first digit.
    failsAt(u"a 1" + repeat(u"0", kSize) + u"x", "\"1000", 3);
}

}  // namespace
}  // namespace veltrin::vardel

namespace veltrin::vardel {
namespace {

// A realistic settings file with CRLF line ends. Its first comment comes before the first pair and
// is dropped, and the trailing comment inside the sequence is also dropped. Both comments before
// "repositories" stay, and a timestamp keeps its "T" separator as written.
TEST(ParserRealistic, SettingsFile) {
    const std::u16string text =
        u"%vardel 1 settings\r\n"
        u"-- Appearance\r\n"
        u"theme :dark\r\n"
        u"font { family \"Iosevka Term\", size 13, ligatures false }\r\n"
        u"\r\n"
        u"-- Where repositories live\r\n"
        u"-- (one per line)\r\n"
        u"repositories [\r\n"
        u"  \"C:\\\\src\\\\veltrin\"\r\n"
        u"  \"D:\\\\work\\\\notes\"  -- the wiki\r\n"
        u"]\r\n"
        u"fetch { interval 300, prune true, last 2024-05-01T08:15:00Z }\r\n"
        u"scale 1.25\r\n"
        u"owner -> @ash\r\n";
    EXPECT_EQ(dump(text),
              "header: version 1, label \"settings\"\n"
              "body:\n"
              "  \"theme\": symbol \"dark\"\n"
              "  \"font\": map\n"
              "    \"family\": text \"Iosevka Term\"\n"
              "    \"size\": int 13\n"
              "    \"ligatures\": bool false\n"
              "  -- Where repositories live\n"
              "  -- (one per line)\n"
              "  \"repositories\": seq\n"
              "    - text \"C:\\\\src\\\\veltrin\"\n"
              "    - text \"D:\\\\work\\\\notes\"\n"
              "  \"fetch\": map\n"
              "    \"interval\": int 300\n"
              "    \"prune\": bool true\n"
              "    \"last\": timestamp 2024-05-01T08:15:00Z\n"
              "  \"scale\": decimal 125e-2\n"
              "  \"owner\": reference \"ash\"\n");
}

// Spaces inside rows only line up the columns. Each column may hold a different kind of value in
// each row, the comment between rows does not appear, and "2.5e6" becomes decimal 25e5.
TEST(ParserRealistic, TableOfRecords) {
    const std::u16string text =
        u"%vardel 1\n"
        u"releases [\n"
        u"  | version   date        commit                 size       notes\n"
        u"  | \"0.1\"     2024-01-10  #sha1:0a1b2c3d          1048576    null\n"
        u"  | \"0.2\"     2024-03-02  #sha1:ffee              ~hex:00ff  [\"fix\", \"speed\"]\n"
        u"  -- withdrawn\n"
        u"  | \"0.3\"     2024-04-30  #sha1:                  2.5e6      deprecated \"bad\"\n"
        u"]\n";
    EXPECT_EQ(dump(text),
              "header: version 1\n"
              "body:\n"
              "  \"releases\": seq\n"
              "    - map\n"
              "      \"version\": text \"0.1\"\n"
              "      \"date\": timestamp 2024-01-10\n"
              "      \"commit\": hash \"sha1\" 0a1b2c3d\n"
              "      \"size\": int 1048576\n"
              "      \"notes\": null\n"
              "    - map\n"
              "      \"version\": text \"0.2\"\n"
              "      \"date\": timestamp 2024-03-02\n"
              "      \"commit\": hash \"sha1\" ffee\n"
              "      \"size\": bytes 00ff\n"
              "      \"notes\": seq\n"
              "        - text \"fix\"\n"
              "        - text \"speed\"\n"
              "    - map\n"
              "      \"version\": text \"0.3\"\n"
              "      \"date\": timestamp 2024-04-30\n"
              "      \"commit\": hash \"sha1\" \n"
              "      \"size\": decimal 25e5\n"
              "      \"notes\": (deprecated) text \"bad\"\n");
}

// Nested maps keep a comment before their first entry, unlike the top level. "1e6f" dumps as float
// 1e+06, and an integer one past the 64-bit unsigned range stays exact. The extension's map is not
// shown.
TEST(ParserRealistic, NestedSections) {
    const std::u16string text =
        u"server {\n"
        u"  -- listening\n"
        u"  http { port 8080, hosts [\"a\", \"b\"] }\n"
        u"  tls {\n"
        u"    cert ~b64:AAEC\n"
        u"    ciphers [:aes, :chacha]\n"
        u"    pinned @primary deprecated #sha256:00\n"
        u"  }\n"
        u"  limits { \"max body\" 1e6f, ratio -0.5, huge 18446744073709551616 }\n"
        u"  later !v2 { anything [1, 2] }\n"
        u"}\n";
    EXPECT_EQ(dump(text),
              "body:\n"
              "  \"server\": map\n"
              "    -- listening\n"
              "    \"http\": map\n"
              "      \"port\": int 8080\n"
              "      \"hosts\": seq\n"
              "        - text \"a\"\n"
              "        - text \"b\"\n"
              "    \"tls\": map\n"
              "      \"cert\": bytes 000102\n"
              "      \"ciphers\": seq\n"
              "        - symbol \"aes\"\n"
              "        - symbol \"chacha\"\n"
              "      \"pinned\": (@primary deprecated) hash \"sha256\" 00\n"
              "    \"limits\": map\n"
              "      \"max body\": float 1e+06\n"
              "      \"ratio\": decimal -5e-1\n"
              "      \"huge\": int 18446744073709551616\n"
              "    \"later\": extension \"v2\"\n");
}

}  // namespace
}  // namespace veltrin::vardel
