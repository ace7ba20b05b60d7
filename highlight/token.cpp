/*
 * Turns a TokenKind into its lowercase name and renders a Token as that name followed by its start
 * and end offsets in parentheses, so tokens can be printed as text.
 */
#include "highlight/token.h"

namespace veltrin::highlight {

std::string_view tokenKindName(TokenKind kind) {
    switch (kind) {
        case TokenKind::plain:
            return "plain";
        case TokenKind::comment:
            return "comment";
        case TokenKind::string:
            return "string";
        case TokenKind::number:
            return "number";
        case TokenKind::keyword:
            return "keyword";
        case TokenKind::name:
            return "name";
        case TokenKind::meta:
            return "meta";
        case TokenKind::punctuation:
            return "punctuation";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int; it falls
    // back to the plain name.
    return "plain";
}

std::string Token::toString() const {
    std::string out(tokenKindName(kind));
    out += '(';
    out += std::to_string(start);
    out += ',';
    out += std::to_string(end);
    out += ')';
    return out;
}

}  // namespace veltrin::highlight
