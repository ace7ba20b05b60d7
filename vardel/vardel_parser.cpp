/*
 * Turns UTF-16 text into a `VardelDocument`. `parse` first drives a lexer over the whole text and
 * discards the tokens, so that any lexing error is thrown before parsing begins. A `Parser` then
 * pulls tokens through a small look-ahead deque, reads an optional header, and reads top-level
 * key-value pairs until eof into the body map. Values come from recursive descent:
 * `annotatedValue` collects annotations, and `value` dispatches to maps, sequences, tables,
 * extensions or scalars under a nesting-depth limit. Number texts become `VInt`, `VDecimal` or
 * `VFloat`, and each error is thrown as a `VardelException` at the offending token's position.
 */
#include "vardel/vardel_parser.h"
#include "unicode/utf16.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <limits>
#include <unordered_set>

#include "vardel/text_utils.h"
#include "vardel/vardel_exception.h"
#include "vardel/vardel_lexer.h"

namespace veltrin::vardel {

namespace {

using detail::Lexer;
using detail::Token;
using detail::TokenType;

// Casts each UTF-16 unit to `char`, which keeps its value only for units below 0x80, such as the
// number texts passed here.
std::string ascii(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

// A valid number text (see the lexer) without its final "f", as a double;
// out-of-range values become infinity or zero as their magnitude says.
double parseDouble(const std::string& s) {
    double value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // `from_chars` fails here only for out-of-range values, since the text is a valid number; the
    // code below then picks infinity or zero itself.
    if (result.ec == std::errc())
        return value;
    // Out of range: the power of ten of the first significant digit decides.
    const bool negative = s[0] == '-';
    // `min` turns npos into the string's length, so without an exponent the mantissa runs to the
    // end. `substr(negative, ...)` skips a leading '-' because the bool converts to 0 or 1.
    const std::size_t exponentAt = std::min(s.find_first_of("eE"), s.size());
    const std::string_view mantissa = std::string_view(s).substr(negative, exponentAt - negative);
    const std::size_t dot = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    std::int64_t power = 0;
    // `power` is the decimal exponent of the first nonzero digit: "123.4" has dot 3 and first 0,
    // giving 2; "0.005" has dot 1 and first 4, giving -3.
    if (first != std::string_view::npos) {
        power = first < dot ? static_cast<std::int64_t>(dot - first - 1)
                            : -static_cast<std::int64_t>(first - dot);
    }
    std::int64_t exponent = 0;
    // A valid number text has at least one digit after e or E, so `s[i]` is in range. Accumulation
    // stops growing once the value reaches 1e9, so it cannot overflow int64 yet still fixes the
    // sign of `power + exponent`.
    if (exponentAt < s.size()) {
        std::size_t i = exponentAt + 1;
        const bool negativeExponent = s[i] == '-';
        if (s[i] == '+' || s[i] == '-')
            ++i;
        for (; i < s.size(); ++i) {
            if (exponent < 1'000'000'000)
                exponent = exponent * 10 + (s[i] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    // "1e400" gives power 0 + exponent 400 > 0, hence infinity; "1e-400" gives zero, and "-1e400"
    // gives negative infinity.
    const bool overflow = first != std::string_view::npos && power + exponent > 0;
    const double magnitude = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// A trailing f gives a `VFloat`. Text without '.', 'e' or 'E' gives an arbitrary-precision `VInt`,
// so "007" is 7. Everything else gives a `VDecimal` of integer digits times a power of ten:
// "-12.50e+3" gives digits "-1250", two fraction digits and exponent 3 - 2 = 1, so trailing zeros
// are kept.
VValue numberValue(const std::u16string& text) {
    const std::string s = ascii(text);
    if (s.ends_with('f'))
        return VFloat{parseDouble(s.substr(0, s.size() - 1))};
    if (s.find_first_of(".eE") == std::string::npos)
        return VInt{mpz_class(s, 10)};
    // -?\d+(\.\d+)?([eE][+-]?\d+)?
    const std::size_t exponentAt = s.find_first_of("eE");
    const std::string mantissa = s.substr(0, exponentAt);
    const std::size_t dot = mantissa.find('.');
    std::string digits = mantissa;
    std::size_t fractionDigits = 0;
    if (dot != std::string::npos) {
        fractionDigits = mantissa.size() - dot - 1;
        digits.erase(dot, 1);
    }
    mpz_class exponent = 0;
    if (exponentAt != std::string::npos) {
        std::string e = s.substr(exponentAt + 1);
        // The '+' sign is removed before the exponent is converted; '-' stays and yields a
        // negative exponent.
        if (!e.empty() && e[0] == '+')
            e.erase(0, 1);
        exponent = mpz_class(e, 10);
    }
    // Moves the decimal point to the end of the digits: each fraction digit lowers the exponent by
    // one.
    exponent -= static_cast<unsigned long>(fractionDigits);
    return VDecimal{mpz_class(digits, 10), exponent};
}

bool isSeparatorOrComment(TokenType t) {
    return t == TokenType::separator || t == TokenType::comment;
}

// Tokens that can end a value slot. They are used to detect a missing value and to tell an
// identifier annotation from an identifier value; '|' is not one of them.
bool isBoundaryToken(TokenType t) {
    return isSeparatorOrComment(t) || t == TokenType::rightBrace || t == TokenType::rightBracket ||
           t == TokenType::eof;
}

#define VARDEL_NOINLINE [[gnu::noinline]]

// Recursive descent over the tokens, pulled from the lexer with up to two
// tokens of look-ahead. The functions on the recursive path (annotatedValue,
// value, mapValue, pairsUntil, sequenceOrTable, table, extensionValue) keep
// their frames small: tokens, scalar values and error texts are handled in
// functions kept out of line, so that the deepest nesting allowed stays
// well within a thread's stack.
class Parser {
public:
    // The lexer reads `text` lazily, so the text must outlive the parser.
    explicit Parser(std::u16string_view text) : lexer_(text) {}

    // The header is recognized only as the very first token. Separators and comments before the
    // first key are dropped, so a leading comment is not attached to the first entry.
    VardelDocument document() {
        VardelDocument document;
        if (current().type == TokenType::header)
            document.header = take().header;
        skipSeparators(nullptr);
        document.body = VMap{pairsUntil(false)};
        if (current().type != TokenType::eof)
            fail("expected end of document");
        return document;
    }

private:
    const Token& current() { return lookAhead(0); }

    // Pulls tokens until n + 1 are buffered; after eof the lexer keeps giving eof, so looking past
    // the end is fine. References into the deque stay valid across `push_back`, which lets callers
    // hold `current()` while calling `lookAhead(1)`.
    VARDEL_NOINLINE const Token& lookAhead(std::size_t n) {
        while (ahead_.size() <= n)
            ahead_.push_back(lexer_.next());
        return ahead_[n];
    }

    VARDEL_NOINLINE Token take() {
        lookAhead(0);
        Token token = std::move(ahead_.front());
        ahead_.pop_front();
        return token;
    }

    // Consumes the current token and gives its text.
    VARDEL_NOINLINE std::u16string takeText() { return std::move(take().text); }

    VARDEL_NOINLINE void drop() {
        lookAhead(0);
        ahead_.pop_front();
    }

    // Errors point at the start of the given token.
    [[noreturn]] VARDEL_NOINLINE static void failAt(std::string message, const Token& at) {
        throw VardelException(std::move(message), at.line, at.column);
    }

    // Fails at the current token.
    [[noreturn]] VARDEL_NOINLINE void fail(const char* message) { failAt(message, current()); }

    // `before` ends with an opening quote; the name is converted to UTF-8 and the closing quote is
    // appended.
    [[noreturn]] VARDEL_NOINLINE void failQuoted(const char* before, const std::u16string& name) {
        failAt(before + utf16ToUtf8(name) + "\"", current());
    }

    // For "a b" at the top level, "b" is taken as an annotation on the value of key "a" and then
    // eof follows, so the message suggests writing ":b".
    [[noreturn]] VARDEL_NOINLINE void failNoValue(const std::vector<Annotation>& annotations) {
        if (annotations.empty())
            fail("expected a value");
        const std::string name = utf16ToUtf8(annotations.back().name);
        failAt(
            "annotation \"" + name + "\" has no value \xE2\x80\x94 did you mean \":" + name + "\"?",
            current());
    }

    [[noreturn]] VARDEL_NOINLINE void failCells(const char* before, std::size_t count) {
        failAt(before + std::to_string(count) + " cells", current());
    }

    // Skips separators and comments, adding the comments' texts to
    // `comments` when given.
    VARDEL_NOINLINE void skipSeparators(std::vector<std::u16string>* comments) {
        while (isSeparatorOrComment(current().type)) {
            if (comments && current().type == TokenType::comment) {
                comments->push_back(takeText());
            } else {
                drop();
            }
        }
    }

    // Checks the current token as the key of a pair of a map with `keys`
    // and consumes it.
    VARDEL_NOINLINE std::u16string takeKey(std::unordered_set<std::u16string>& keys) {
        const TokenType type = current().type;
        if (type != TokenType::word && type != TokenType::string) {
            fail("expected a map key (bare word or string)");
        }
        if (keys.contains(current().text))
            failQuoted("duplicate key \"", current().text);
        std::u16string key = takeText();
        keys.insert(key);
        return key;
    }

    // At the top level (`inBraces` false) only eof ends the loop; in braces '}' does too, and an
    // eof there is caught by `mapValue`. Comments before a key are attached to that entry, while
    // comments after the last entry are dropped on return. Each pair must be followed by a
    // separator, comment, eof or (in braces) '}', so "a 1 b 2" fails at b.
    std::vector<MapEntry> pairsUntil(bool inBraces) {
        std::vector<MapEntry> entries;
        std::unordered_set<std::u16string> keys;
        std::vector<std::u16string> comments;
        while (true) {
            skipSeparators(&comments);
            const TokenType type = current().type;
            if ((inBraces && type == TokenType::rightBrace) || type == TokenType::eof)
                break;
            MapEntry& entry = entries.emplace_back();
            entry.key = takeKey(keys);
            entry.comments = std::move(comments);
            // The moved-from vector is cleared so that it starts empty for the next entry.
            comments.clear();
            entry.value = annotatedValue();
            const TokenType after = current().type;
            if (!isSeparatorOrComment(after) && after != TokenType::eof &&
                !(inBraces && after == TokenType::rightBrace)) {
                fail("expected a newline or comma after the key-value pair");
            }
        }
        return entries;
    }

    // Collects the annotations before a value.
    VARDEL_NOINLINE std::vector<Annotation> annotations() {
        std::vector<Annotation> annotations;
        while (true) {
            const TokenType type = current().type;
            if (type == TokenType::word) {
                annotations.push_back({Annotation::Kind::symbolAnnotation, takeText()});
            } else if (type == TokenType::identifier && !isBoundaryToken(lookAhead(1).type)) {
                annotations.push_back({Annotation::Kind::identifierAnnotation, takeText()});
            } else {
                break;
            }
        }
        if (isBoundaryToken(current().type))
            failNoValue(annotations);
        return annotations;
    }

    VARDEL_NOINLINE static VValue annotate(std::vector<Annotation>&& annotations, VValue&& value) {
        return VAnnotated(std::move(annotations), std::move(value));
    }

    // A value with no annotations is returned unwrapped.
    VARDEL_NOINLINE VValue annotatedValue() {
        std::vector<Annotation> found = annotations();
        if (found.empty())
            return value();
        return annotate(std::move(found), value());
    }

    // Counts one level of nesting for as long as it lives.
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth(++depth) {}
        ~DepthGuard() { --depth; }
        int& depth;
    };

    // `depth_` counts the `value()` calls open now, scalars included. The check comes before the
    // increment, so `kMaxNestingDepth` nested values are allowed and one more fails at its first
    // token.
    VValue value() {
        if (depth_ >= kMaxNestingDepth) {
            failAt("nesting deeper than " + std::to_string(kMaxNestingDepth), current());
        }
        const DepthGuard guard(depth_);
        switch (current().type) {
            case TokenType::leftBrace:
                return mapValue();
            case TokenType::leftBracket:
                return sequenceOrTable();
            case TokenType::extension:
                return extensionValue();
            default:
                return scalarValue();
        }
    }

    // `pairsUntil(true)` stops at '}' or eof, so an unclosed map fails here with "expected '}'".
    VARDEL_NOINLINE VValue mapValue() {
        drop();
        VMap map{pairsUntil(true)};
        if (current().type != TokenType::rightBrace)
            fail("expected '}'");
        drop();
        return map;
    }

    // The position is saved before the name token is taken, so a missing value is reported at the
    // '!'. The following value, with its annotations, is read so that its tokens are consumed and
    // checked; the `VExtension` holds only the name.
    VARDEL_NOINLINE VValue extensionValue() {
        const std::int64_t line = current().line;
        const std::int64_t column = current().column;
        VExtension extension{takeText()};
        if (isBoundaryToken(current().type)) {
            throw VardelException("extension !" + utf16ToUtf8(extension.name) + " needs a value",
                                  line, column);
        }
        annotatedValue();
        return extension;
    }

    // Every value that holds no other value.
    VARDEL_NOINLINE VValue scalarValue() {
        // The token is taken first so that an error points at it; for example "k |" fails with
        // "expected a value" at the '|'.
        Token token = take();
        switch (token.type) {
            case TokenType::string:
                return VText{std::move(token.text)};
            case TokenType::timestamp:
                return VTimestamp{std::move(token.text)};
            case TokenType::symbol:
                return VSymbol{std::move(token.text)};
            case TokenType::identifier:
                return VIdentifier{std::move(token.text)};
            case TokenType::reference:
                return VReference{std::move(token.text)};
            case TokenType::hash:
                return VHash{std::move(token.text), std::move(token.bytes)};
            case TokenType::bytes:
                return VBytes{std::move(token.bytes)};
            case TokenType::number:
                return numberValue(token.text);
            case TokenType::trueLiteral:
                return VBool{true};
            case TokenType::falseLiteral:
                return VBool{false};
            case TokenType::nullLiteral:
                return VNull{};
            case TokenType::nan:
                return VFloat{std::numeric_limits<double>::quiet_NaN()};
            case TokenType::inf:
                return VFloat{std::numeric_limits<double>::infinity()};
            case TokenType::negativeInf:
                return VFloat{-std::numeric_limits<double>::infinity()};
            default:
                failAt("expected a value", token);
        }
    }

    // A '|' as the first token after '[' and any separators selects a table, so "[\n|a b\n|1 2]"
    // is a table.
    VARDEL_NOINLINE VValue sequenceOrTable() {
        drop();
        skipSeparators(nullptr);
        if (current().type == TokenType::pipe) {
            drop();
            return table();
        }
        return sequence();
    }

    // Items must be separated by a separator or comment, so "[1 2]" fails, while "[]" gives an
    // empty sequence. A ']' may directly follow the last item, and trailing separators are
    // skipped.
    VARDEL_NOINLINE VValue sequence() {
        VSeq seq;
        while (true) {
            const TokenType type = current().type;
            if (type == TokenType::rightBracket) {
                drop();
                return seq;
            }
            if (type == TokenType::eof)
                fail("unterminated sequence; expected ']'");
            seq.items.push_back(annotatedValue());
            const TokenType after = current().type;
            if (!isSeparatorOrComment(after) && after != TokenType::rightBracket) {
                fail("expected a newline or comma between sequence values");
            }
            skipSeparators(nullptr);
        }
    }

    // Reads the column names of a table's header row.
    VARDEL_NOINLINE std::vector<std::u16string> tableColumns() {
        std::vector<std::u16string> columns;
        std::unordered_set<std::u16string> seen;
        while (!isSeparatorOrComment(current().type)) {
            const TokenType type = current().type;
            if (type != TokenType::word && type != TokenType::string) {
                fail("table headers must be bare or quoted keys");
            }
            if (seen.contains(current().text)) {
                failQuoted("duplicate table key \"", current().text);
            }
            seen.insert(current().text);
            columns.push_back(takeText());
        }
        if (columns.empty())
            fail("table header needs at least one column");
        return columns;
    }

    // Each row begins with '|' and holds exactly one value per column, with no separators between
    // cells. "[|a b\n|1 2]" gives a sequence of one map {a: 1, b: 2}, while "|1,2" fails as having
    // fewer than 2 cells because the comma ends the row.
    VARDEL_NOINLINE VValue table() {
        const std::vector<std::u16string> columns = tableColumns();
        skipSeparators(nullptr);
        VSeq rows;
        while (true) {
            if (current().type == TokenType::rightBracket) {
                drop();
                return rows;
            }
            if (current().type != TokenType::pipe)
                fail("expected '|' at the start of a table row");
            drop();
            VMap row;
            row.entries.reserve(columns.size());
            for (const auto& column : columns) {
                if (isBoundaryToken(current().type)) {
                    failCells("table row has fewer than ", columns.size());
                }
                MapEntry& entry = row.entries.emplace_back();
                entry.key = column;
                entry.value = annotatedValue();
            }
            const TokenType after = current().type;
            if (!isSeparatorOrComment(after) && after != TokenType::rightBracket) {
                failCells("table row has more than ", columns.size());
            }
            rows.items.emplace_back(std::move(row));
            skipSeparators(nullptr);
        }
    }

    Lexer lexer_;
    // Holds the tokens already read from the lexer; the parser looks at most two ahead.
    std::deque<Token> ahead_;
    int depth_ = 0;
};

}  // namespace

VardelDocument parse(std::u16string_view text) {
    // Lex the whole text first so that its first lexing error is reported
    // even when a parse error comes before it; tokens are not kept, which
    // keeps memory small for large texts.
    Lexer check(text);
    // Any lexing error escapes here as a `VardelException`, so the text is lexed twice when it is
    // valid.
    while (check.next().type != TokenType::eof) {
    }
    return Parser(text).document();
}

}  // namespace veltrin::vardel
