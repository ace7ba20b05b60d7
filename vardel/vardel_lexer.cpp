/*
 * Turns UTF-16 source into Vardel tokens carrying line and column positions. lex calls next until
 * the end-of-file token, which it keeps as the last element. next skips spaces, tabs and carriage
 * returns and hands each token start to lexToken. lexToken dispatches on the first character to
 * punctuation, strings, the header, comments, sigil forms, timestamps, numbers and words. Reading
 * moves pos_ either through bump, which steps one code point and tracks line feeds, or through
 * skipTo, which jumps across a run and counts its code points into the column. The first failure
 * throws a VardelException at the token's start, so lex never returns a partial list.
 */
#include "vardel/vardel_lexer.h"
#include "unicode/utf16.h"

#include "vardel/text_utils.h"
#include "vardel/vardel_exception.h"

namespace veltrin::vardel::detail {

namespace {

// Returned past the end of the text. It is larger than any UTF-16 unit, so it equals no character
// it is compared with.
constexpr char32_t kNone = 0xFFFFFFFF;

bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Comma or whitespace, which is what may follow -inf or a timestamp; the timestamp check also
// allows }, ] and |.
bool isBoundary(char32_t c) {
    return c == ',' || isWhitespace(c);
}

// The ASCII part of a name: letters, digits and _ - . / +. nameEnd uses this instead of isWordChar
// for units below 0x80.
bool isAsciiWordChar(char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == '+';
}

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Even number of hex digits (none allowed) to bytes; nullopt otherwise.
std::optional<std::string> decodeHex(std::u16string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

int base64Value(char16_t c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Base64 in the standard alphabet, padded with "=" to a multiple of four
// characters; nullopt for anything else.
std::optional<std::string> decodeBase64(std::u16string_view text) {
    // Each four characters carry 24 bits, written as three bytes. A final group ending in one or
    // two "=" keeps two or one byte. Padding counts as zero, and an "=" anywhere else fails in
    // base64Value. Bits left in the last data character of a padded group are dropped, not
    // checked.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // Only the last two characters can be padding; a third "=" is read as a data character and
    // fails.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            int v;
            if (last && k >= 4 - padding) {
                v = 0;
            } else {
                v = base64Value(text[i + k]);
                if (v < 0)
                    return std::nullopt;
            }
            group = group << 6 | static_cast<std::uint32_t>(v);
        }
        out += static_cast<char>(group >> 16);
        if (!last || padding < 2)
            out += static_cast<char>((group >> 8) & 0xFF);
        if (!last || padding < 1)
            out += static_cast<char>(group & 0xFF);
    }
    return out;
}

// The text matches -?\d+(\.\d+)?([eE][+-]?\d+)? as a whole.
bool validNumber(std::u16string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && isAsciiDigit(s[i]))
            ++i;
        return i > start;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == s.size();
}

// Accepts an optional sign and decimal digits, refusing any value above INT64_MAX. A minus sign is
// allowed only on zero, so "-0" gives 0 and "-1" gives none.
std::optional<std::int64_t> parseVersion(std::u16string_view word) {
    while (!word.empty() && isWhitespace(word.front()))
        word.remove_prefix(1);
    while (!word.empty() && isWhitespace(word.back()))
        word.remove_suffix(1);
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (word.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char16_t c : word) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        // Tests value * 10 + digit <= INT64_MAX before computing it. At value 922337203685477580,
        // digit 7 passes and gives INT64_MAX, while digit 8 fails.
        if (value > (INT64_MAX - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// A ":" followed by one of these words is refused, with a message pointing to the plain literal.
bool isLiteralName(std::u16string_view name) {
    return name == u"true" || name == u"false" || name == u"null" || name == u"nan" ||
           name == u"inf" || name == u"-inf";
}

Token makeToken(TokenType type, std::int64_t line, std::int64_t column, std::u16string text = {}) {
    Token token;
    token.type = type;
    token.text = std::move(text);
    token.line = line;
    token.column = column;
    return token;
}

}  // namespace

// A byte-order mark at the very start is stepped over without moving the column.
Lexer::Lexer(std::u16string_view text) : text_(text) {
    if (!text_.empty() && text_[0] == 0xFEFF)
        pos_ = 1;
}

// The eof token is always the last element, so the result is never empty.
std::vector<Token> Lexer::lex() {
    std::vector<Token> tokens;
    do {
        tokens.push_back(next());
    } while (tokens.back().type != TokenType::eof);
    return tokens;
}

// Line feeds are not skipped here; they become separator tokens. atStart_ turns false once any
// token has been read, which is what confines the header to the first token.
Token Lexer::next() {
    while (pos_ < text_.size()) {
        const char16_t c = text_[pos_];
        if (c == ' ' || c == '\t' || c == '\r') {
            bump();
            continue;
        }
        Token token = lexToken(line_, column_);
        atStart_ = false;
        return token;
    }
    return makeToken(TokenType::eof, line_, column_);
}

// Moves to end, counting code points into the column with a surrogate pair as one. It never
// updates the line, so callers pass only ranges without a line feed; anything that may cross one
// goes through bump.
void Lexer::skipTo(std::size_t end) {
    std::int64_t points = 0;
    for (std::size_t i = pos_; i < end; ++i) {
        const char16_t u = text_[i];
        // A low surrogate right after a high one ends a pair counted already.
        const bool pairEnd = u >= 0xDC00 && u <= 0xDFFF && i > pos_ && text_[i - 1] >= 0xD800 &&
                             text_[i - 1] <= 0xDBFF;
        if (!pairEnd)
            ++points;
    }
    column_ += points;
    pos_ = end;
}

// Returns the index just past the name starting at from. Non-ASCII code points are decoded and
// tested with isWordChar. The hash and byte forms pass true so that ":" and "=" (base64 padding)
// stay inside the name.
std::size_t Lexer::nameEnd(std::size_t from, bool allowColonAndEquals) const {
    std::size_t i = from;
    while (i < text_.size()) {
        const char16_t u = text_[i];
        if (u < 0x80) {
            if (!isAsciiWordChar(u) && !(allowColonAndEquals && (u == ':' || u == '=')))
                break;
            ++i;
            continue;
        }
        const Rune r = runeAt(text_, i);
        if (!isWordChar(r.value))
            break;
        i += r.length;
    }
    return i;
}

std::size_t Lexer::lineEnd() const {
    const std::size_t end = text_.find(u'\n', pos_);
    return end == std::u16string_view::npos ? text_.size() : end;
}

// Steps one code point of one or two units; a line feed starts a new line at column 1.
void Lexer::bump() {
    const Rune r = runeAt(text_, pos_);
    pos_ += r.length;
    if (r.value == '\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
}

// Returns the raw UTF-16 unit at the offset, not a decoded code point, which is enough for the
// ASCII comparisons it serves.
char32_t Lexer::peekChar(std::size_t offset) const {
    return pos_ + offset < text_.size() ? text_[pos_ + offset] : kNone;
}

bool Lexer::startsWith(std::u16string_view prefix) const {
    return text_.substr(pos_).starts_with(prefix);
}

// Always throws, so statements after a call on a failing path never run.
void Lexer::fail(std::string message, std::int64_t line, std::int64_t column) const {
    throw VardelException(std::move(message), line, column);
}

// The checks run in an order that matters: "--" and "->" come before the sigils and numbers,
// "-inf" before negative numbers, and timestamps before numbers. Each of these starts like a form
// checked later.
Token Lexer::lexToken(std::int64_t line, std::int64_t column) {
    const char32_t c = runeAt(text_, pos_).value;
    switch (c) {
        case '\n':
        // A line feed and a comma both separate and get the same token type.
        case ',':
            bump();
            return makeToken(TokenType::separator, line, column);
        case '{':
            bump();
            return makeToken(TokenType::leftBrace, line, column);
        case '}':
            bump();
            return makeToken(TokenType::rightBrace, line, column);
        case '[':
            bump();
            return makeToken(TokenType::leftBracket, line, column);
        case ']':
            bump();
            return makeToken(TokenType::rightBracket, line, column);
        case '|':
            bump();
            return makeToken(TokenType::pipe, line, column);
        case '"':
            return makeToken(TokenType::string, line, column, readString());
        case '%':
            return readHeader(line, column);
        default:
            break;
    }
    // The comment text runs after "--" and one optional space up to the line's end, without the
    // line feed. Trailing whitespace, such as the carriage return of "\r\n", is trimmed.
    if (startsWith(u"--")) {
        bump();
        bump();
        if (peekChar(0) == ' ')
            bump();
        const std::size_t start = pos_;
        skipTo(lineEnd());
        std::u16string_view rest = text_.substr(start, pos_ - start);
        while (!rest.empty() && isWhitespace(rest.back()))
            rest.remove_suffix(1);
        return makeToken(TokenType::comment, line, column, std::u16string(rest));
    }
    // Spaces or tabs may stand between "->" and "@". The token text is the name after "@".
    if (startsWith(u"->")) {
        bump();
        bump();
        while (peekChar(0) == ' ' || peekChar(0) == '\t')
            bump();
        if (peekChar(0) != '@')
            fail("reference must be written -> @name", line, column);
        return makeToken(TokenType::reference, line, column,
                         sigilPayload('@', false, line, column));
    }
    switch (c) {
        case '@':
            return makeToken(TokenType::identifier, line, column,
                             sigilPayload('@', false, line, column));
        case ':': {
            // A quoted symbol: the colon is consumed here and readString starts at the quote, so
            // any text can be a symbol name.
            if (peekChar(1) == '"') {
                bump();
                return makeToken(TokenType::symbol, line, column, readString());
            }
            std::u16string name = sigilPayload(':', false, line, column);
            if (isLiteralName(name)) {
                const std::string n = utf16ToUtf8(name);
                fail("\":" + n + "\" is a symbol named \"" + n +
                         "\", not the literal \xE2\x80\x94 write " + n,
                     line, column);
            }
            return makeToken(TokenType::symbol, line, column, std::move(name));
        }
        case '!':
            return makeToken(TokenType::extension, line, column,
                             sigilPayload('!', false, line, column));
        case '#': {
            // Splits at the first colon into a non-empty algorithm, which becomes the token text,
            // and a hex digest kept in token.bytes. An "=" or a further colon ends up in the
            // digest and fails hex decoding. An empty digest is accepted.
            const std::u16string name = sigilPayload('#', true, line, column);
            const std::size_t colon = name.find(u':');
            if (colon == std::u16string::npos || colon == 0) {
                fail("hash must be written #algorithm:hex", line, column);
            }
            auto digest = decodeHex(std::u16string_view(name).substr(colon + 1));
            if (!digest) {
                fail("hash digest must contain an even number of hexadecimal digits", line, column);
            }
            Token token = makeToken(TokenType::hash, line, column, name.substr(0, colon));
            token.bytes = std::move(*digest);
            return token;
        }
        case '~': {
            // The part before the first colon picks the decoding. An empty data part decodes to no
            // bytes with either encoding.
            const std::u16string name = sigilPayload('~', true, line, column);
            const std::size_t colon = name.find(u':');
            if (colon == std::u16string::npos) {
                fail("bytes must be written ~hex:data or ~b64:data", line, column);
            }
            const std::u16string_view encoding = std::u16string_view(name).substr(0, colon);
            const std::u16string_view data = std::u16string_view(name).substr(colon + 1);
            std::optional<std::string> bytes;
            if (encoding == u"hex") {
                bytes = decodeHex(data);
                if (!bytes)
                    fail("hex bytes need an even number of hexadecimal digits", line, column);
            } else if (encoding == u"b64") {
                bytes = decodeBase64(data);
                if (!bytes)
                    fail("invalid base64 byte string", line, column);
            } else {
                fail("unknown byte encoding \"" + utf16ToUtf8(encoding) + "\"; use hex or b64",
                     line, column);
            }
            Token token = makeToken(TokenType::bytes, line, column);
            token.bytes = std::move(*bytes);
            return token;
        }
        case '&':
        case '$':
        case '^':
        case '*':
        case '?':
        case '\\':
            // These reserved sigils cannot start any token.
            fail(std::string("reserved sigil \"") + static_cast<char>(c) + "\"", line, column);
        default:
            break;
    }
    // "-inf" is a token only when followed by the end, a comma or whitespace. Otherwise the text
    // goes on to the number and word rules.
    if (startsWith(u"-inf") &&
        (pos_ + 4 == text_.size() || isBoundary(runeAt(text_, pos_ + 4).value))) {
        for (int i = 0; i < 4; ++i)
            bump();
        return makeToken(TokenType::negativeInf, line, column);
    }
    if (isAsciiDigit(c)) {
        // A digit may start a timestamp. timestampPrefix returns 0 when the text lacks that shape,
        // and the number rule takes over.
        if (const std::size_t length = timestampPrefix(); length > 0) {
            const std::size_t start = pos_;
            skipTo(start + length);
            return makeToken(TokenType::timestamp, line, column,
                             std::u16string(text_.substr(start, length)));
        }
    }
    if (isAsciiDigit(c) || (c == '-' && isAsciiDigit(peekChar(1)))) {
        const std::size_t start = pos_;
        std::size_t end = pos_;
        // The number runs up to a delimiter, so trailing letters are included and then rejected by
        // validNumber rather than starting a new word. For example, "12ab" fails as a whole.
        while (end < text_.size()) {
            // Whitespace characters are all single units.
            const char16_t d = text_[end];
            if (isWhitespace(d) || d == ',' || d == '{' || d == '}' || d == '[' || d == ']' ||
                d == '|') {
                break;
            }
            ++end;
        }
        skipTo(end);
        std::u16string_view number = text_.substr(start, pos_ - start);
        std::u16string_view mantissa = number;
        // A trailing "f" marks a float. It is removed only for validation and kept in the token
        // text, so "2f" yields "2f".
        if (mantissa.ends_with(u'f'))
            mantissa.remove_suffix(1);
        if (!validNumber(mantissa)) {
            fail("\"" + utf16ToUtf8(number) + "\" is not a valid number or word", line, column);
        }
        return makeToken(TokenType::number, line, column, std::u16string(number));
    }
    // Only a word character can start a word. Any other character is reported as its whole code
    // point, in quotes.
    if (!isWordChar(c)) {
        fail("unexpected character " + jsonQuote(text_.substr(pos_, runeAt(text_, pos_).length)),
             line, column);
    }
    const std::size_t start = pos_;
    skipTo(nameEnd(pos_, false));
    std::u16string word(text_.substr(start, pos_ - start));
    TokenType type = TokenType::word;
    if (word == u"true") {
        type = TokenType::trueLiteral;
    } else if (word == u"false") {
        type = TokenType::falseLiteral;
    } else if (word == u"null") {
        type = TokenType::nullLiteral;
    } else if (word == u"nan") {
        type = TokenType::nan;
    } else if (word == u"inf") {
        type = TokenType::inf;
    }
    // Literal tokens carry their meaning in the type, so their text is emptied; only words keep
    // theirs.
    if (type != TokenType::word)
        word.clear();
    return makeToken(type, line, column, std::move(word));
}

// Steps over the sigil and reads the name after it. An empty name fails at the sigil's position.
std::u16string Lexer::sigilPayload(char16_t sigil, bool allowColonAndEquals, std::int64_t line,
                                   std::int64_t column) {
    bump();
    const std::size_t start = pos_;
    skipTo(nameEnd(pos_, allowColonAndEquals));
    if (pos_ == start) {
        fail(std::string(1, static_cast<char>(sigil)) + " must be followed by a name", line,
             column);
    }
    return std::u16string(text_.substr(start, pos_ - start));
}

// The token text is the decoded content without quotes. An unterminated string or escape is
// reported at the opening quote, and an unknown escape at its backslash.
std::u16string Lexer::readString() {
    const std::int64_t line = line_;
    const std::int64_t column = column_;
    bump();
    std::u16string out;
    while (true) {
        // Copy the run of plain characters up to the next quote, backslash or
        // line feed in one step.
        std::size_t end = pos_;
        while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
               text_[end] != '\n') {
            ++end;
        }
        // The run holds no line feed, so skipTo may count it.
        if (end > pos_) {
            out.append(text_.substr(pos_, end - pos_));
            skipTo(end);
        }
        if (pos_ >= text_.size())
            fail("unterminated string", line, column);
        const char16_t c = text_[pos_];
        if (c == '"') {
            bump();
            return out;
        }
        // A raw line feed stays in the text, and bump moves the position to the next line.
        if (c == '\n') {
            out += c;
            bump();
            continue;
        }
        const std::int64_t escapeLine = line_;
        const std::int64_t escapeColumn = column_;
        bump();
        if (pos_ >= text_.size())
            fail("unterminated string escape", line, column);
        // The escaped code point is read before bump, so the error message can quote its units
        // from just behind pos_.
        const Rune escaped = runeAt(text_, pos_);
        bump();
        switch (escaped.value) {
            case 'n':
                out += u'\n';
                break;
            case 't':
                out += u'\t';
                break;
            case 'r':
                out += u'\r';
                break;
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            default:
                // Placed at the backslash, also when the escaped character is
                // a line feed.
                fail("unknown string escape \\" +
                         utf16ToUtf8(text_.substr(pos_ - escaped.length, escaped.length)),
                     escapeLine, escapeColumn);
        }
    }
}

// The header is the rest of the line from "%", split on spaces and tabs into "%vardel", a version
// and at most one label, so a label cannot contain a space. Example: "%vardel 2 notes" gives
// version 2 and label "notes".
Token Lexer::readHeader(std::int64_t line, std::int64_t column) {
    // atStart_ is true only before the first token. A byte-order mark or leading spaces may come
    // first, but not an earlier line, since its line feed is a token.
    if (!atStart_)
        fail("the %vardel header is only valid at the start of a document", line, column);
    const std::size_t start = pos_;
    skipTo(lineEnd());
    std::u16string_view rest = text_.substr(start, pos_ - start);
    // A line ended by "\r\n" keeps no carriage return in its label.
    while (rest.ends_with(u'\r'))
        rest.remove_suffix(1);
    std::vector<std::u16string_view> words;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
        const std::size_t wordStart = i;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\t')
            ++i;
        if (i > wordStart)
            words.push_back(rest.substr(wordStart, i - wordStart));
    }
    if (words.empty() || words[0] != u"%vardel")
        fail("expected %vardel header", line, column);
    std::optional<std::int64_t> version;
    if (words.size() >= 2)
        version = parseVersion(words[1]);
    // A missing version and one that parseVersion refuses get the same message.
    if (!version)
        fail("header needs a non-negative integer version", line, column);
    if (words.size() >= 4)
        fail("header accepts at most one label", line, column);
    Token token = makeToken(TokenType::header, line, column);
    token.header = VardelHeader{*version, std::nullopt};
    if (words.size() == 3)
        token.header->label = std::u16string(words[2]);
    return token;
}

// Returns the length of a timestamp at pos_, or 0. Four digits, a hyphen and two digits are
// required. A day, a time with optional seconds and fraction, and a zone may follow, each only
// after the part before it. Digits are not range-checked. A part that does not match fully is left
// out.
std::size_t Lexer::timestampPrefix() const {
    const auto at = [&](std::size_t i) -> char32_t {
        return pos_ + i < text_.size() ? text_[pos_ + i] : kNone;
    };
    const auto digits = [&](std::size_t i, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            if (!isAsciiDigit(at(i + k)))
                return false;
        }
        return true;
    };
    // \d{4}-\d{2}
    if (!digits(0, 4) || at(4) != '-' || !digits(5, 2))
        return 0;
    std::size_t end = 7;
    // (-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:\d{2})?)?)?
    if (at(end) == '-' && digits(end + 1, 2)) {
        end += 3;
        // A space may separate date and time, so one timestamp token can contain a space. A space
        // not followed by a time leaves the date alone, and the boundary check accepts it.
        if ((at(end) == 'T' || at(end) == ' ') && digits(end + 1, 2) && at(end + 3) == ':' &&
            digits(end + 4, 2)) {
            end += 6;
            if (at(end) == ':' && digits(end + 1, 2)) {
                end += 3;
                if (at(end) == '.' && digits(end + 1, 1)) {
                    end += 2;
                    while (isAsciiDigit(at(end)))
                        ++end;
                }
            }
            if (at(end) == 'Z') {
                end += 1;
            } else if ((at(end) == '+' || at(end) == '-') && digits(end + 1, 2) &&
                       at(end + 3) == ':' && digits(end + 4, 2)) {
                end += 6;
            }
        }
    }
    // A prefix followed by any other character is not a timestamp, so the whole run is read as a
    // number, which fails on its hyphen.
    if (pos_ + end == text_.size())
        return end;
    const char32_t next = runeAt(text_, pos_ + end).value;
    if (isBoundary(next) || next == '}' || next == ']' || next == '|')
        return end;
    return 0;
}

}  // namespace veltrin::vardel::detail
