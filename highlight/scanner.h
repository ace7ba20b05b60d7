// Scanner: cuts one line of text into tokens with a Grammar, carrying the
// grammar's state from the end of one line to the start of the next.
//
// The state is an opaque, comparable integer: the mode index in its low 16
// bits and the nesting depth above them (mode + depth * 65536). A caller
// that highlights a file keeps the state each line ended in and sets it
// before scanning the next line; when a re-scanned line ends in the same
// state as before, the lines after it need no re-scan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "highlight/grammar.h"
#include "highlight/token.h"

namespace veltrin::highlight {

class Scanner {
public:
    // The grammar must outlive the scanner. A new scanner has state 0.
    explicit Scanner(const Grammar& grammar, std::int64_t state = 0)
        : grammar_(&grammar), state_(state) {}

    const Grammar& grammar() const { return *grammar_; }
    std::int64_t state() const { return state_; }
    // Any value is accepted: a state whose mode index is out of range (one
    // kept from another grammar, say) or that is negative is read as 0.
    void setState(std::int64_t state) { state_ = state; }

    // The tokens of `line` (which holds no line terminator), in order,
    // covering it without gaps, no two adjacent tokens of one kind; updates
    // the state to the one at the end of the line (0 unless the final mode
    // spans lines). Offsets are UTF-16 code units. Throws std::length_error
    // for a line longer than INT_MAX code units, and RegexError only when a
    // rule exhausts the matcher's resource limits on a pathological line
    // (the caller may then show the line unhighlighted). Cost: usually
    // linear in the line; a rule that fails only after scanning to the end
    // of the line, at many positions of one line, makes it quadratic.
    std::vector<Token> scan(std::u16string_view line);

    // As above, into `tokens` (cleared first), reusing its capacity and the
    // scanner's buffers: no allocation per line once they are large enough.
    void scan(std::u16string_view line, std::vector<Token>& tokens);

private:
    const Grammar* grammar_;
    std::int64_t state_;
    Regex16Match match_;
    std::u16string repaired_;
};

namespace detail {

// Scans the way the model describes it, trying each rule anchored at each
// position; the result is the same as Scanner::scan's. For tests.
std::vector<Token> scanRuleByRule(const Grammar& grammar, std::int64_t& state,
                                  std::u16string_view line);

}  // namespace detail

}  // namespace veltrin::highlight
