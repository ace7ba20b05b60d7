#include "highlight/scanner.h"

#include <climits>
#include <stdexcept>

#include "highlight/grammar_internal.h"

namespace veltrin::highlight {

namespace {

constexpr std::int64_t kModeMask = 0xFFFF;
constexpr int kDepthShift = 16;
// Nesting deeper than this is not counted further, so that the packed state
// can never overflow.
constexpr std::int64_t kMaxDepth = std::int64_t{1} << 40;

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Units of the code point at `p`: a well-formed surrogate pair is one.
std::size_t codePointLength(std::u16string_view text, std::size_t p) {
    return isHigh(text[p]) && p + 1 < text.size() && isLow(text[p + 1]) ? 2 : 1;
}

// The matcher cannot match a lone surrogate, while the ECMAScript patterns
// treat one as a code point. Replacing each by U+FFFD (also one unit) keeps
// every offset and lets "." and negated classes take it.
std::u16string_view repairLoneSurrogates(std::u16string_view line, std::u16string& scratch) {
    std::size_t i = 0;
    for (; i < line.size(); ++i) {
        const char16_t c = line[i];
        if ((c & 0xF800) != 0xD800)
            continue;
        if (isHigh(c) && i + 1 < line.size() && isLow(line[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    if (i == line.size())
        return line;
    scratch.assign(line);
    for (; i < scratch.size(); ++i) {
        const char16_t c = scratch[i];
        if ((c & 0xF800) != 0xD800)
            continue;
        if (isHigh(c) && i + 1 < scratch.size() && isLow(scratch[i + 1])) {
            ++i;
        } else {
            scratch[i] = 0xFFFD;
        }
    }
    return scratch;
}

// Appends a span, merging it into the previous token when that one ends
// where it starts and has the same kind.
void emit(std::vector<Token>& tokens, std::size_t start, std::size_t end, TokenKind kind) {
    if (start >= end)
        return;
    if (!tokens.empty() && tokens.back().end == static_cast<int>(start) &&
        tokens.back().kind == kind) {
        tokens.back().end = static_cast<int>(end);
        return;
    }
    tokens.push_back({static_cast<int>(start), static_cast<int>(end), kind});
}

// The first rule from `first` on that matches non-empty anchored at `p`.
const Rule* firstRuleAt(const Mode& mode, std::size_t first, std::u16string_view text,
                        std::size_t p, Regex16Match& match, std::size_t& end) {
    for (std::size_t i = first; i < mode.rules.size(); ++i) {
        const Rule& rule = mode.rules[i];
        if (rule.pattern.matchAt(text, p, match) && match.end() > p) {
            end = match.end();
            return &rule;
        }
    }
    return nullptr;
}

void scanLine(const Grammar& grammar, std::int64_t& state, std::u16string_view line,
              std::vector<Token>& tokens, Regex16Match& match, std::u16string& scratch,
              bool ruleByRule) {
    tokens.clear();
    if (line.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("line too long to highlight");
    const std::u16string_view text = repairLoneSurrogates(line, scratch);
    const auto& modes = grammar.modes();

    std::size_t mode = static_cast<std::size_t>(state & kModeMask);
    std::int64_t depth = state >> kDepthShift;
    if (mode >= modes.size() || depth < 0) {
        mode = 0;
        depth = 0;
    }

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t pending = kNone;  // start of the run no rule matched
    std::size_t p = 0;
    const std::size_t n = text.size();
    while (p < n) {
        const Mode& current = modes[mode];
        const detail::ModeMatcher* matcher = ruleByRule ? nullptr : grammar.matcher(mode);
        const Rule* rule = nullptr;
        std::size_t at = p;
        std::size_t end = 0;
        if (matcher) {
            // The leftmost position where any rule matches, and there the
            // first rule that does: exactly what trying the rules at each
            // position in turn would find.
            if (!matcher->alternation.search(text, p, match)) {
                if (pending == kNone)
                    pending = p;
                p = n;
                break;
            }
            at = match.start();
            end = match.end();
            std::size_t index = 0;
            while (index + 1 < match.groupCount() && !match.group(index + 1).matched())
                ++index;
            rule = &current.rules[index];
            // An empty match does not count: the later rules get their turn.
            if (end == at)
                rule = firstRuleAt(current, index + 1, text, at, match, end);
        } else {
            rule = firstRuleAt(current, 0, text, p, match, end);
        }
        if (!rule) {
            if (pending == kNone)
                pending = p;
            p = at + codePointLength(text, at);
            continue;
        }
        if (pending == kNone && at > p)
            pending = p;
        if (pending != kNone) {
            emit(tokens, pending, at, current.kind);
            pending = kNone;
        }
        emit(tokens, at, end, rule->kind);
        p = end;
        if (rule->nest) {
            if (depth < kMaxDepth)
                ++depth;
        } else if (rule->exit) {
            if (depth > 0) {
                --depth;
            } else {
                mode = 0;
            }
        } else if (rule->enter) {
            mode = static_cast<std::size_t>(*rule->enter);
            depth = 0;
        }
    }
    if (pending != kNone)
        emit(tokens, pending, n, modes[mode].kind);
    state = modes[mode].spansLines ? static_cast<std::int64_t>(mode) + (depth << kDepthShift) : 0;
}

}  // namespace

std::vector<Token> Scanner::scan(std::u16string_view line) {
    std::vector<Token> tokens;
    scan(line, tokens);
    return tokens;
}

void Scanner::scan(std::u16string_view line, std::vector<Token>& tokens) {
    scanLine(*grammar_, state_, line, tokens, match_, repaired_, false);
}

namespace detail {

std::vector<Token> scanRuleByRule(const Grammar& grammar, std::int64_t& state,
                                  std::u16string_view line) {
    std::vector<Token> tokens;
    Regex16Match match;
    std::u16string scratch;
    scanLine(grammar, state, line, tokens, match, scratch, true);
    return tokens;
}

}  // namespace detail

}  // namespace veltrin::highlight
