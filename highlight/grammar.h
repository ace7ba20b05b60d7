// Rule, Mode and Grammar: the data of a highlighter grammar, a small state
// machine whose modes each hold an ordered list of regular-expression rules
// (see scanner.h for how a line is cut with them), and `keywords`, which
// builds the source of a keyword rule.
//
// A Grammar compiles every rule once, when it is built, and holds no
// per-file state: one Grammar serves any number of Scanners on any threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/token.h"
#include "regex/regex.h"

namespace veltrin::highlight {

// What a rule does after it matched. At most one of the three is used;
// were several given, `nest` goes before `exit`, and `exit` before `enter`.
struct RuleAction {
    std::optional<int> enter = std::nullopt;  // switch to this mode, nesting depth 0
    bool nest = false;                        // raise the nesting depth by one
    bool exit = false;                        // lower the depth by one, or at depth 0 go to mode 0
};

// One alternative of a mode: a pattern (ECMAScript dialect, Unicode mode,
// case-sensitive), the kind of the token a match yields, and an action.
struct Rule {
    // Compiles `source`; throws RegexError when it is not a valid pattern.
    Rule(std::u16string_view source, TokenKind kind, RuleAction action = {});

    std::u16string source;
    Regex16 pattern;
    TokenKind kind;
    std::optional<int> enter;
    bool nest = false;
    bool exit = false;
};

// A state of the grammar: rules tried in order, the kind of text no rule
// matches, and whether a line may end in this mode and the next one start
// in it.
struct Mode {
    std::vector<Rule> rules;
    TokenKind kind = TokenKind::plain;
    bool spansLines = false;
};

namespace detail {
struct ModeMatcher;
}

class Grammar {
public:
    // Mode 0 is the initial mode. Throws std::invalid_argument when there
    // are no modes, more than 65536, or a rule enters a mode that does not
    // exist.
    Grammar(std::string name, std::vector<Mode> modes);
    ~Grammar();
    Grammar(Grammar&&) noexcept;
    Grammar& operator=(Grammar&&) noexcept;

    const std::string& name() const { return name_; }
    const std::vector<Mode>& modes() const { return modes_; }

    // The precompiled alternation of mode `index`'s rules, or null when the
    // mode must be matched rule by rule. For the scanner.
    const detail::ModeMatcher* matcher(std::size_t index) const;

private:
    std::string name_;
    std::vector<Mode> modes_;
    std::vector<std::unique_ptr<detail::ModeMatcher>> matchers_;
};

// The source of a keyword rule: the words, longest first, escaped and joined
// with "|", in "(?:" ... ")", followed by a look-ahead that refuses a
// following letter, digit, "_" or any character of `alsoWord` ("$" by
// default; inserted into a character class unchanged).
std::u16string keywords(const std::vector<std::u16string_view>& words,
                        std::u16string_view alsoWord = u"$");

}  // namespace veltrin::highlight
