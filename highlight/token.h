// TokenKind and Token: the coloured spans the highlighter cuts a line into.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace veltrin::highlight {

// The kind of a token. Each maps to one colour of the syntax palette, which
// walks the kinds in this order.
enum class TokenKind { plain, comment, string, number, keyword, name, meta, punctuation };

inline constexpr int kTokenKindCount = 8;

// "plain", "comment", ... : the kind's name as written in code.
std::string_view tokenKindName(TokenKind kind);

// A span of one line, in UTF-16 code units from the start of the line;
// `end` is always greater than `start`.
struct Token {
    int start = 0;
    int end = 0;
    TokenKind kind = TokenKind::plain;

    friend bool operator==(const Token&, const Token&) = default;

    // The kind's name, "(", start, ",", end, ")": "keyword(0,6)".
    std::string toString() const;
};

}  // namespace veltrin::highlight

template <>
struct std::hash<veltrin::highlight::Token> {
    std::size_t operator()(const veltrin::highlight::Token& t) const noexcept {
        std::size_t h = std::hash<int>()(t.start);
        h = h * 1000003u ^ std::hash<int>()(t.end);
        return h * 1000003u ^ static_cast<std::size_t>(t.kind);
    }
};
