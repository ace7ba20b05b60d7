/*
 * Tests the lexer by rendering its tokens as short text and comparing that text against expected
 * strings. `describe` lexes a string and writes each token as a type name, followed by its quoted
 * text, header fields or hex bytes, and optionally its line:column. Two parameterized tables do
 * the checking: one compares renderings, the other compares the message and position of the first
 * `VardelException`. A separate test checks that eof keeps coming back after the end.
 */
#include "vardel/vardel_lexer.h"

#include <gtest/gtest.h>

#include "vardel/text_utils.h"
#include "vardel/vardel_exception.h"

namespace veltrin::vardel::detail {
namespace {

// Indexes `kNames` by the enum's ordinal, so the array must list all 25 names in the order
// `TokenType` declares them; for example `header` (0) gives "header" and `word` (23) gives "word".
const char* typeName(TokenType type) {
    static const char* const kNames[] = {
        "header", "comment", "sep",    "{",   "}",    "[",    "]",     "|",   "string",
        "number", "time",    "symbol", "id",  "ref",  "hash", "bytes", "ext", "true",
        "false",  "null",    "nan",    "inf", "-inf", "word", "eof"};
    return kNames[static_cast<int>(type)];
}

// Writes each byte as two lowercase hex digits, high nibble first; byte 0x0A becomes "0a", and an
// empty string gives "" (hence "bytes:" for `~hex:`).
std::string hex(const std::string& bytes) {
    std::string out;
    for (const char b : bytes) {
        static constexpr char kHex[] = "0123456789abcdef";
        // The cast to unsigned char keeps bytes of 0x80 and above from shifting as negative values
        // when `char` is signed, which would index outside `kHex`.
        out += kHex[static_cast<unsigned char>(b) >> 4];
        out += kHex[static_cast<unsigned char>(b) & 0xF];
    }
    return out;
}

// The tokens of `text` without the final eof, e.g. `word"a" sep word"b"`.
std::string describe(std::u16string_view text, bool positions = false) {
    std::string out;
    // `lex()` returns the tokens by value and each token owns its strings, so the temporary
    // `Lexer` may end before the loop body runs.
    for (const Token& t : Lexer(text).lex()) {
        // The eof token is rendered only with positions, so position tests can check where the end
        // lands, as in "eof@3:4".
        if (t.type == TokenType::eof && !positions)
            break;
        if (!out.empty())
            out += ' ';
        out += typeName(t.type);
        // Headers show the version and the optional label; hashes show the quoted algorithm and
        // the hex digest; bytes show only hex. Any other token shows its text only when non-empty,
        // so an empty comment or string renders as the bare type name.
        switch (t.type) {
            case TokenType::header:
                out += "(" + std::to_string(t.header->version);
                if (t.header->label)
                    out += "," + jsonQuote(*t.header->label);
                out += ")";
                break;
            case TokenType::hash:
                out += jsonQuote(t.text) + ":" + hex(t.bytes);
                break;
            case TokenType::bytes:
                out += ":" + hex(t.bytes);
                break;
            default:
                if (!t.text.empty())
                    out += jsonQuote(t.text);
        }
        if (positions)
            out += "@" + std::to_string(t.line) + ":" + std::to_string(t.column);
    }
    return out;
}

// One row of the token table: the input text and its expected rendering without positions.
struct TokenCase {
    std::u16string text;
    std::string tokens;
};

class LexerTokens : public testing::TestWithParam<TokenCase> {};

TEST_P(LexerTokens, Reads) {
    EXPECT_EQ(describe(GetParam().text), GetParam().tokens);
}

// Among the expectations: a BOM or leading space may precede the header. "+5" and ".5" are words,
// while "-5" is a number. "-inf" is the literal before a separator or at the end but a word before
// "]". A date followed by a bare hour ("2024-05-01 10") splits into a timestamp and a number.
// Base64 "+/+/" decodes to fb ff bf. Comment text loses one leading space and trailing spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerTokens,
    testing::Values(
        // Header
        TokenCase{u"\uFEFF%vardel 1", "header(1)"}, TokenCase{u" %vardel 1", "header(1)"},
        TokenCase{u"%vardel 2 notes", "header(2,\"notes\")"},
        TokenCase{u"%vardel\t+3  lbl\r\nx", "header(3,\"lbl\") sep word\"x\""},
        TokenCase{u"%vardel 0 ", "header(0)"}, TokenCase{u"%vardel -0", "header(0)"},
        // Separators and punctuation
        TokenCase{u"a,b", "word\"a\" sep word\"b\""},
        TokenCase{u"a\r\nb", "word\"a\" sep word\"b\""}, TokenCase{u"{}[]|", "{ } [ ] |"},
        // Numbers and words
        TokenCase{u"12f", "number\"12f\""}, TokenCase{u"+5", "word\"+5\""},
        TokenCase{u".5", "word\".5\""}, TokenCase{u"-5", "number\"-5\""},
        TokenCase{u"-x", "word\"-x\""}, TokenCase{u"-12.50e+3", "number\"-12.50e+3\""},
        TokenCase{u"1E5f", "number\"1E5f\""}, TokenCase{u"007", "number\"007\""},
        TokenCase{u"1,2", "number\"1\" sep number\"2\""}, TokenCase{u"[1]", "[ number\"1\" ]"},
        TokenCase{u"{1}", "{ number\"1\" }"}, TokenCase{u"1|2", "number\"1\" | number\"2\""},
        // Infinity and the other literals
        TokenCase{u"-inf", "-inf"}, TokenCase{u"-inf\n", "-inf sep"},
        TokenCase{u"-inf,x", "-inf sep word\"x\""}, TokenCase{u"-inf]", "word\"-inf\" ]"},
        TokenCase{u"inf]", "inf ]"}, TokenCase{u"-infinity", "word\"-infinity\""},
        TokenCase{u"true false null nan inf", "true false null nan inf"},
        TokenCase{u"truex nullable", "word\"truex\" word\"nullable\""},
        // Words of any script
        TokenCase{u"é", "word\"é\""}, TokenCase{u"名前", "word\"名前\""},
        TokenCase{u"x_1.2/y+z", "word\"x_1.2/y+z\""}, TokenCase{u"a\u0301b", "word\"a\u0301b\""},
        TokenCase{u"\U0001D4B3x", "word\"\U0001D4B3x\""},
        // Timestamps
        TokenCase{u"2024-05-01", "time\"2024-05-01\""},
        TokenCase{u"2024-05-01 10:30:00Z", "time\"2024-05-01 10:30:00Z\""},
        TokenCase{u"2024-05", "time\"2024-05\""},
        TokenCase{u"2024-05-01T10:30:00.125+02:00]", "time\"2024-05-01T10:30:00.125+02:00\" ]"},
        TokenCase{u"2024-05-01T10:30|", "time\"2024-05-01T10:30\" |"},
        TokenCase{u"2024-05-01 10", "time\"2024-05-01\" number\"10\""},
        TokenCase{u"2024,", "number\"2024\" sep"},
        // Symbols, identifiers, references, extensions
        TokenCase{u":\"true\"", "symbol\"true\""}, TokenCase{u":a-b", "symbol\"a-b\""},
        TokenCase{u":\"two words\"", "symbol\"two words\""}, TokenCase{u"@me", "id\"me\""},
        TokenCase{u"-> @target", "ref\"target\""}, TokenCase{u"->\t@t", "ref\"t\""},
        TokenCase{u"->@t", "ref\"t\""}, TokenCase{u"!later", "ext\"later\""},
        TokenCase{u"@a:b", "id\"a\" symbol\"b\""},
        // Comments
        TokenCase{u"-- note  ", "comment\"note\""}, TokenCase{u"--note", "comment\"note\""},
        TokenCase{u"--  two", "comment\" two\""}, TokenCase{u"--", "comment"},
        TokenCase{u"a -- b\r\nc", "word\"a\" comment\"b\" sep word\"c\""},
        TokenCase{u"-- % \"x", "comment\"% \\\"x\""},
        // Hashes and bytes
        TokenCase{u"#sha1:", "hash\"sha1\":"}, TokenCase{u"#sha1:0A0b", "hash\"sha1\":0a0b"},
        TokenCase{u"#a=b:ff", "hash\"a=b\":ff"}, TokenCase{u"~hex:0a0B", "bytes:0a0b"},
        TokenCase{u"~b64:AQI=", "bytes:0102"}, TokenCase{u"~b64:AQ==", "bytes:01"},
        TokenCase{u"~b64:AQID", "bytes:010203"}, TokenCase{u"~b64:", "bytes:"},
        TokenCase{u"~b64:+/+/", "bytes:fbffbf"}, TokenCase{u"~hex:", "bytes:"},
        // Strings
        TokenCase{u"\"a\\n\\t\\r\\\"\\\\b\"", "string\"a\\n\\t\\r\\\"\\\\b\""},
        TokenCase{u"\"a\nb\"", "string\"a\\nb\""}, TokenCase{u"\"\"", "string"},
        TokenCase{u"\"-- not a comment\"", "string\"-- not a comment\""}));

// Columns count code points, so the surrogate pair U+1D4B3 takes one column and "c" after it and a
// space is at 3. A newline inside a string moves "b" to 2:4, and the BOM takes no column. `:"q"`
// spans four columns, so eof falls at 1:7.
TEST(Lexer, PositionsCountCodePointsAndLines) {
    EXPECT_EQ(describe(u"a \"x\ny\" b\n\U0001D4B3 c", true),
              "word\"a\"@1:1 string\"x\\ny\"@1:3 word\"b\"@2:4 sep@2:5 word\"\U0001D4B3\"@3:1 "
              "word\"c\"@3:3 eof@3:4");
    EXPECT_EQ(describe(u"\uFEFFa", true), "word\"a\"@1:1 eof@1:2");
    EXPECT_EQ(describe(u"", true), "eof@1:1");
    EXPECT_EQ(describe(u"x :\"q\"", true), "word\"x\"@1:1 symbol\"q\"@1:3 eof@1:7");
}

// The expected message and the 1-based line and column of the first error.
struct ErrorCase {
    std::u16string text;
    std::string message;
    std::int64_t line;
    std::int64_t column;
};

class LexerErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(LexerErrors, Fails) {
    const auto& c = GetParam();
    // Lexing the whole text must throw. Only `VardelException` is caught, so any other exception
    // surfaces as a test error, and `FAIL` shows the tokens produced when nothing was thrown.
    try {
        Lexer(c.text).lex();
        FAIL() << "no error, tokens: " << describe(c.text);
    } catch (const VardelException& e) {
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.line(), c.line);
        EXPECT_EQ(e.column(), c.column);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LexerErrors,
    testing::Values(
        // Header
        ErrorCase{u"\n%vardel 1", "the %vardel header is only valid at the start of a document", 2,
                  1},
        ErrorCase{u"-- c\n%vardel 1", "the %vardel header is only valid at the start of a document",
                  2, 1},
        ErrorCase{u"a %", "the %vardel header is only valid at the start of a document", 1, 3},
        ErrorCase{u"%vardel", "header needs a non-negative integer version", 1, 1},
        ErrorCase{u"%vardel -1", "header needs a non-negative integer version", 1, 1},
        ErrorCase{u"  %vardel x", "header needs a non-negative integer version", 1, 3},
        ErrorCase{u"%vardel 99999999999999999999", "header needs a non-negative integer version", 1,
                  1},
        ErrorCase{u"%vardel 1 a b", "header accepts at most one label", 1, 1},
        ErrorCase{u"%vardl 1", "expected %vardel header", 1, 1},
        ErrorCase{u"%", "expected %vardel header", 1, 1},
        // Numbers
        ErrorCase{u"12abc", "\"12abc\" is not a valid number or word", 1, 1},
        ErrorCase{u"x 2024-05-01x", "\"2024-05-01x\" is not a valid number or word", 1, 3},
        ErrorCase{u"2024-05-01T10:30:00.", "\"2024-05-01T10:30:00.\" is not a valid number or word",
                  1, 1},
        ErrorCase{u"1.", "\"1.\" is not a valid number or word", 1, 1},
        ErrorCase{u"-1e", "\"-1e\" is not a valid number or word", 1, 1},
        ErrorCase{u"12ff", "\"12ff\" is not a valid number or word", 1, 1},
        ErrorCase{u"1\"x\"", "\"1\"x\"\" is not a valid number or word", 1, 1},
        // Symbols and other sigils
        ErrorCase{u":true",
                  "\":true\" is a symbol named \"true\", not the literal \xE2\x80\x94 write true",
                  1, 1},
        ErrorCase{u"a :-inf",
                  "\":-inf\" is a symbol named \"-inf\", not the literal \xE2\x80\x94 write -inf",
                  1, 3},
        ErrorCase{u"@", "@ must be followed by a name", 1, 1},
        ErrorCase{u": x", ": must be followed by a name", 1, 1},
        ErrorCase{u"!=", "! must be followed by a name", 1, 1},
        ErrorCase{u"#", "# must be followed by a name", 1, 1},
        ErrorCase{u"~ ", "~ must be followed by a name", 1, 1},
        ErrorCase{u"-> x", "reference must be written -> @name", 1, 1},
        ErrorCase{u"->", "reference must be written -> @name", 1, 1},
        ErrorCase{u"x -> @", "@ must be followed by a name", 1, 3},
        ErrorCase{u"&", "reserved sigil \"&\"", 1, 1},
        ErrorCase{u"$", "reserved sigil \"$\"", 1, 1},
        ErrorCase{u"^", "reserved sigil \"^\"", 1, 1},
        ErrorCase{u"*", "reserved sigil \"*\"", 1, 1},
        ErrorCase{u"?", "reserved sigil \"?\"", 1, 1},
        ErrorCase{u"\\", "reserved sigil \"\\\"", 1, 1},
        // Hashes and bytes
        ErrorCase{u"#:00", "hash must be written #algorithm:hex", 1, 1},
        ErrorCase{u"#sha1", "hash must be written #algorithm:hex", 1, 1},
        ErrorCase{u"#sha1:abc", "hash digest must contain an even number of hexadecimal digits", 1,
                  1},
        ErrorCase{u"#sha1:zz", "hash digest must contain an even number of hexadecimal digits", 1,
                  1},
        ErrorCase{u"#sha1:00:11", "hash digest must contain an even number of hexadecimal digits",
                  1, 1},
        ErrorCase{u"~hex:abc", "hex bytes need an even number of hexadecimal digits", 1, 1},
        ErrorCase{u"~hex:0g", "hex bytes need an even number of hexadecimal digits", 1, 1},
        ErrorCase{u"~hex", "bytes must be written ~hex:data or ~b64:data", 1, 1},
        ErrorCase{u"~zip:x", "unknown byte encoding \"zip\"; use hex or b64", 1, 1},
        ErrorCase{u"~:x", "unknown byte encoding \"\"; use hex or b64", 1, 1},
        ErrorCase{u"~b64:AQI", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:A", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:A===", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:AQ=I", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:AQ==AQ==", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:AQ-_", "invalid base64 byte string", 1, 1},
        ErrorCase{u"~b64:é===", "invalid base64 byte string", 1, 1},
        // Strings
        ErrorCase{u"\"abc", "unterminated string", 1, 1},
        ErrorCase{u"x\n  \"a\nb", "unterminated string", 2, 3},
        ErrorCase{u"x \"abc\\", "unterminated string escape", 1, 3},
        ErrorCase{u"\"a\\qb\"", "unknown string escape \\q", 1, 3},
        ErrorCase{u"\"\n\U0001D4B3\\u\"", "unknown string escape \\u", 2, 2},
        ErrorCase{u"\"a\\\nb\"", "unknown string escape \\\n", 1, 3},
        ErrorCase{u"a :\"x", "unterminated string", 1, 4},
        // Characters outside the language
        ErrorCase{u"=", "unexpected character \"=\"", 1, 1},
        ErrorCase{u"a\n \u20AC", "unexpected character \"\xE2\x82\xAC\"", 2, 2},
        ErrorCase{u"\v", "unexpected character \"\\u000b\"", 1, 1},
        ErrorCase{u"\U0001F600", "unexpected character \"\xF0\x9F\x98\x80\"", 1, 1},
        ErrorCase{std::u16string{u'a', u' ', char16_t(0xD800)}, "unexpected character \"\\ud800\"",
                  1, 3},
        ErrorCase{std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                  "unexpected character \"\\udc00\"", 1, 1},
        ErrorCase{std::u16string{u'x', char16_t(0xD800), u'y'}, "unexpected character \"\\ud800\"",
                  1, 2},
        // The first error wins
        ErrorCase{u"= &", "unexpected character \"=\"", 1, 1}));

// Once the text is used up, each further `next()` keeps returning eof rather than failing.
TEST(Lexer, EofRepeats) {
    Lexer lexer(u"a");
    EXPECT_EQ(lexer.next().type, TokenType::word);
    EXPECT_EQ(lexer.next().type, TokenType::eof);
    EXPECT_EQ(lexer.next().type, TokenType::eof);
}

}  // namespace
}  // namespace veltrin::vardel::detail
