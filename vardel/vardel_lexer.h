// The Vardel lexer: turns UTF-16 text, read by code point, into tokens.
// Internal to the reader (the parser pulls tokens from it); exposed in
// `detail` for the parser and the tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vardel/vardel_document.h"

namespace veltrin::vardel::detail {

enum class TokenType {
    header,
    comment,
    separator,
    leftBrace,
    rightBrace,
    leftBracket,
    rightBracket,
    pipe,
    string,
    number,
    timestamp,
    symbol,
    identifier,
    reference,
    hash,
    bytes,
    extension,
    trueLiteral,
    falseLiteral,
    nullLiteral,
    nan,
    inf,
    negativeInf,
    word,
    eof,
};

struct Token {
    TokenType type = TokenType::eof;
    // The value of comment, string, number, timestamp, symbol, identifier,
    // reference, extension and word tokens; the algorithm of a hash.
    std::u16string text;
    // The digest of a hash, the data of bytes.
    std::string bytes;
    // The value of a header token.
    std::optional<VardelHeader> header;
    // Position of the token's first character, both from 1.
    std::int64_t line = 1;
    std::int64_t column = 1;
};

// Reads `text` (which must outlive the lexer) one token at a time. Memory
// stays constant whatever the length of the text; each call does work in
// proportion to the characters it consumes.
class Lexer {
public:
    explicit Lexer(std::u16string_view text);

    // The next token; an eof token at the end, and again on every later
    // call. Throws VardelException on the first error.
    Token next();

    // All tokens of the text, ending with one eof token.
    std::vector<Token> lex();

private:
    Token lexToken(std::int64_t line, std::int64_t column);
    void bump();
    void skipTo(std::size_t end);
    std::size_t nameEnd(std::size_t from, bool allowColonAndEquals) const;
    std::size_t lineEnd() const;
    char32_t peekChar(std::size_t offset) const;
    bool startsWith(std::u16string_view prefix) const;
    std::u16string sigilPayload(char16_t sigil, bool allowColonAndEquals, std::int64_t line,
                                std::int64_t column);
    std::u16string readString();
    Token readHeader(std::int64_t line, std::int64_t column);
    std::size_t timestampPrefix() const;
    [[noreturn]] void fail(std::string message, std::int64_t line, std::int64_t column) const;

    std::u16string_view text_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 1;
    std::int64_t column_ = 1;
    bool atStart_ = true;
};

}  // namespace veltrin::vardel::detail
