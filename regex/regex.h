// Regex and Regex16: the project's one regular-expression type, with
// ECMAScript (Unicode mode) behaviour, over UTF-8 (`std::string_view`, for
// repository paths) or UTF-16 (`std::u16string_view`, for text shown in the
// UI, the highlighter and Vardel).
//
// A pattern is compiled once, JIT-compiled, and then matched any number of
// times, from any thread, as long as each thread brings its own RegexMatch
// (the reusable match buffers; matching allocates nothing once the buffers
// are large enough).
//
// Behaviour (ECMAScript with the "u" flag): "\w", "\d" and "\b" are
// ASCII-only, "\s" is the ECMAScript whitespace set (Unicode space
// separators and U+FEFF included), "\p{L}" and friends work, "." takes one
// whole code point but no CR, LF, U+2028 or U+2029, "$" matches only at the
// very end, "\uhhhh" and "\u{h...}" are code points, "[]" never matches and
// "[^]" matches anything, and a backreference to an unset group matches the
// empty string. Subjects need not be well-formed: an ill-formed sequence (a
// lone surrogate, a stray UTF-8 byte) is never matched by anything, but the
// text around it still matches normally.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrin {

// A pattern that does not compile, or a match that gives up (a resource
// limit was hit). `what()` is "Invalid regular expression: /<pattern>/: "
// + message for compile errors, "Regular expression failed: " + message for
// match failures. The pattern is kept as UTF-8.
class RegexError : public std::runtime_error {
public:
    RegexError(std::string text, std::string message, std::string pattern,
               std::optional<std::size_t> offset);
    const std::string& message() const { return message_; }
    const std::string& pattern() const { return pattern_; }
    // Offset in code units of the pattern where compiling failed.
    const std::optional<std::size_t>& offset() const { return offset_; }

private:
    std::string message_;
    std::string pattern_;
    std::optional<std::size_t> offset_;
};

struct RegexOptions {
    bool caseInsensitive = false;
};

// A span of code units in the subject; `start == npos` for a group that did
// not take part in the match.
struct RegexSpan {
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t start = npos;
    std::size_t end = npos;
    bool matched() const { return start != npos; }
    std::size_t size() const { return end - start; }
};

template <class CharT>
class BasicRegex;

// Reusable match buffers and the result of the last successful match. Not
// shareable between threads; cheap to keep one per scanner or per loop.
template <class CharT>
class BasicRegexMatch {
public:
    using View = std::basic_string_view<CharT>;
    BasicRegexMatch();
    ~BasicRegexMatch();
    BasicRegexMatch(BasicRegexMatch&&) noexcept;
    BasicRegexMatch& operator=(BasicRegexMatch&&) noexcept;

    // Valid after a successful match only. Group 0 is the whole match.
    std::size_t groupCount() const { return groups_; }  // including group 0
    RegexSpan group(std::size_t index) const;
    std::size_t start() const { return group(0).start; }
    std::size_t end() const { return group(0).end; }
    // The text of a group (empty for an unset group). The view points into
    // the subject the match was made on.
    View text(std::size_t index = 0) const;

private:
    friend class BasicRegex<CharT>;
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
    View subject_;
    std::size_t groups_ = 0;
};

template <class CharT>
class BasicRegex {
public:
    using View = std::basic_string_view<CharT>;
    using Match = BasicRegexMatch<CharT>;

    // Compiles `pattern` (UTF-8 for Regex, UTF-16 for Regex16). Throws
    // RegexError when it does not compile.
    explicit BasicRegex(View pattern, RegexOptions options = {});
    ~BasicRegex();
    BasicRegex(BasicRegex&&) noexcept;
    BasicRegex& operator=(BasicRegex&&) noexcept;

    // Matches anchored at `position` (look-behind may inspect the text
    // before it). Returns false when there is no match there or when
    // `position` is past the end. On success `match` holds the spans. Throws
    // RegexError only when a resource limit is hit.
    bool matchAt(View subject, std::size_t position, Match& match) const;

    // The leftmost match starting at or after `position`.
    bool search(View subject, std::size_t position, Match& match) const;

    // Convenience forms with a thread-local match buffer: the end of the
    // anchored match at `position`, or npos.
    std::size_t matchEnd(View subject, std::size_t position) const;
    // True when the whole subject matches.
    bool fullMatch(View subject) const;

    // Number of capturing groups (group 0 not counted).
    std::size_t captureCount() const;

private:
    struct Code;
    bool run(int variant, View subject, std::size_t position, Match& match) const;
    std::unique_ptr<Code> code_;
};

using Regex = BasicRegex<char>;
using Regex16 = BasicRegex<char16_t>;
using RegexMatch = BasicRegexMatch<char>;
using Regex16Match = BasicRegexMatch<char16_t>;

extern template class BasicRegex<char>;
extern template class BasicRegex<char16_t>;
extern template class BasicRegexMatch<char>;
extern template class BasicRegexMatch<char16_t>;

}  // namespace veltrin
