// PCRE2 behind Regex/Regex16. This is the only file that includes pcre2.h.
#define PCRE2_CODE_UNIT_WIDTH 0
#include "regex/regex.h"

#include "unicode/utf16.h"

#include <pcre2.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace veltrin {

namespace {

// The PCRE2 calls of one code-unit width.
template <class CharT>
struct Pcre;

// The 8-bit specialization: each static member forwards to the width-suffixed PCRE2 function,
// which must be named explicitly because PCRE2_CODE_UNIT_WIDTH is 0, and converts char pointers to
// PCRE2's unsigned code-unit pointer type.
template <>
struct Pcre<char> {
    using Code = pcre2_code_8;
    using MatchData = pcre2_match_data_8;
    using MatchContext = pcre2_match_context_8;
    using CompileContext = pcre2_compile_context_8;
    using JitStack = pcre2_jit_stack_8;
    static PCRE2_SPTR8 sptr(const char* p) { return reinterpret_cast<PCRE2_SPTR8>(p); }
    static Code* compile(std::string_view p, uint32_t options, int* error, PCRE2_SIZE* offset,
                         CompileContext* context) {
        return pcre2_compile_8(sptr(p.data()), p.size(), options, error, offset, context);
    }
    static CompileContext* compileContextCreate() {
        return pcre2_compile_context_create_8(nullptr);
    }
    static void compileContextFree(CompileContext* c) { pcre2_compile_context_free_8(c); }
    static void setExtra(CompileContext* c, uint32_t extra) {
        pcre2_set_compile_extra_options_8(c, extra);
    }
    static void codeFree(Code* c) { pcre2_code_free_8(c); }
    static int jitCompile(Code* c) { return pcre2_jit_compile_8(c, PCRE2_JIT_COMPLETE); }
    static uint32_t captureCount(const Code* c) {
        uint32_t n = 0;
        pcre2_pattern_info_8(c, PCRE2_INFO_CAPTURECOUNT, &n);
        return n;
    }
    static MatchData* matchDataCreate(uint32_t pairs) {
        return pcre2_match_data_create_8(pairs, nullptr);
    }
    static void matchDataFree(MatchData* m) { pcre2_match_data_free_8(m); }
    static PCRE2_SIZE* ovector(MatchData* m) { return pcre2_get_ovector_pointer_8(m); }
    static MatchContext* matchContextCreate() { return pcre2_match_context_create_8(nullptr); }
    static void matchContextFree(MatchContext* c) { pcre2_match_context_free_8(c); }
    static JitStack* jitStackCreate(size_t start, size_t max) {
        return pcre2_jit_stack_create_8(start, max, nullptr);
    }
    static void jitStackFree(JitStack* s) { pcre2_jit_stack_free_8(s); }
    static void jitStackAssign(MatchContext* c, JitStack* s) {
        pcre2_jit_stack_assign_8(c, nullptr, s);
    }
    static int match(const Code* c, std::string_view s, size_t start, uint32_t options,
                     MatchData* m, MatchContext* context) {
        return pcre2_match_8(c, sptr(s.data()), s.size(), start, options, m, context);
    }
    static int jitMatch(const Code* c, std::string_view s, size_t start, MatchData* m,
                        MatchContext* context) {
        return pcre2_jit_match_8(c, sptr(s.data()), s.size(), start, 0, m, context);
    }
    static std::string errorText(int error) {
        PCRE2_UCHAR8 buffer[256];
        const int n = pcre2_get_error_message_8(error, buffer, sizeof buffer);
        // A negative count from PCRE2 (an unknown error code, or a message that did not fit the
        // 256-unit buffer) gives a generic text carrying the number instead.
        return n < 0 ? "unknown error " + std::to_string(error)
                     : std::string(reinterpret_cast<const char*>(buffer), n);
    }
    static std::string toUtf8(std::string_view p) { return std::string(p); }
};

// The 16-bit specialization makes the same calls on char16_t patterns and subjects; only errorText
// and toUtf8 differ, since their results are narrowed to UTF-8.
template <>
struct Pcre<char16_t> {
    using Code = pcre2_code_16;
    using MatchData = pcre2_match_data_16;
    using MatchContext = pcre2_match_context_16;
    using CompileContext = pcre2_compile_context_16;
    using JitStack = pcre2_jit_stack_16;
    static PCRE2_SPTR16 sptr(const char16_t* p) { return reinterpret_cast<PCRE2_SPTR16>(p); }
    static Code* compile(std::u16string_view p, uint32_t options, int* error, PCRE2_SIZE* offset,
                         CompileContext* context) {
        return pcre2_compile_16(sptr(p.data()), p.size(), options, error, offset, context);
    }
    static CompileContext* compileContextCreate() {
        return pcre2_compile_context_create_16(nullptr);
    }
    static void compileContextFree(CompileContext* c) { pcre2_compile_context_free_16(c); }
    static void setExtra(CompileContext* c, uint32_t extra) {
        pcre2_set_compile_extra_options_16(c, extra);
    }
    static void codeFree(Code* c) { pcre2_code_free_16(c); }
    static int jitCompile(Code* c) { return pcre2_jit_compile_16(c, PCRE2_JIT_COMPLETE); }
    static uint32_t captureCount(const Code* c) {
        uint32_t n = 0;
        pcre2_pattern_info_16(c, PCRE2_INFO_CAPTURECOUNT, &n);
        return n;
    }
    static MatchData* matchDataCreate(uint32_t pairs) {
        return pcre2_match_data_create_16(pairs, nullptr);
    }
    static void matchDataFree(MatchData* m) { pcre2_match_data_free_16(m); }
    static PCRE2_SIZE* ovector(MatchData* m) { return pcre2_get_ovector_pointer_16(m); }
    static MatchContext* matchContextCreate() { return pcre2_match_context_create_16(nullptr); }
    static void matchContextFree(MatchContext* c) { pcre2_match_context_free_16(c); }
    static JitStack* jitStackCreate(size_t start, size_t max) {
        return pcre2_jit_stack_create_16(start, max, nullptr);
    }
    static void jitStackFree(JitStack* s) { pcre2_jit_stack_free_16(s); }
    static void jitStackAssign(MatchContext* c, JitStack* s) {
        pcre2_jit_stack_assign_16(c, nullptr, s);
    }
    static int match(const Code* c, std::u16string_view s, size_t start, uint32_t options,
                     MatchData* m, MatchContext* context) {
        return pcre2_match_16(c, sptr(s.data()), s.size(), start, options, m, context);
    }
    static int jitMatch(const Code* c, std::u16string_view s, size_t start, MatchData* m,
                        MatchContext* context) {
        return pcre2_jit_match_16(c, sptr(s.data()), s.size(), start, 0, m, context);
    }
    static std::string errorText(int error) {
        PCRE2_UCHAR16 buffer[256];
        const int n = pcre2_get_error_message_16(error, buffer, 256);
        if (n < 0)
            return "unknown error " + std::to_string(error);
        return std::string(buffer, buffer + n);  // PCRE2's messages are ASCII
    }
    // UTF-16 to UTF-8 for error texts; a lone surrogate becomes U+FFFD.
    static std::string toUtf8(std::u16string_view p) { return utf16ToUtf8(p); }
};

// ECMAScript-compatible behaviour. PCRE2_MATCH_INVALID_UTF lets subjects be
// ill-formed (bytes of a path, a lone surrogate in a line) without undefined
// behaviour and without re-validating the whole subject on every call.
constexpr uint32_t kOptions = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY |
                              PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS |
                              PCRE2_MATCH_INVALID_UTF;

// The JIT stack a match may grow to; deep repetitions of groups over a long
// line need more than PCRE2's 32 KiB default. Reserved lazily.
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 64 * 1024 * 1024;

// Indexes Code's forms, jitted and once arrays and the extra compile options in Code::form; run
// receives it as an int.
enum Variant { kSearch = 0, kAnchored = 1, kFull = 2 };

// Widens each char of `text` to CharT and records `from` once per appended unit, so a whole
// expansion maps back to the single pattern offset it replaces.
template <class CharT>
void appendAscii(std::basic_string<CharT>& out, std::vector<size_t>& origin, std::string_view text,
                 size_t from) {
    for (char c : text) {
        out += static_cast<CharT>(c);
        origin.push_back(from);
    }
}

// Rewrites the pieces whose ECMAScript meaning PCRE2 does not share:
// "\s"/"\S" (ECMAScript whitespace includes the Unicode space separators
// and U+FEFF) and "." outside a class (ECMAScript excludes CR, LF, U+2028
// and U+2029). Everything else is passed through. `origin` receives, for
// every unit of the result and one past its end, the offset in `pattern` it
// came from, so that compile errors point into the caller's text.
template <class CharT>
std::basic_string<CharT> toPcre(std::basic_string_view<CharT> pattern,
                                std::vector<size_t>& origin) {
    static constexpr std::string_view kSpace = "\\p{Xps}\\uFEFF";
    std::basic_string<CharT> out;
    out.reserve(pattern.size() + 16);
    origin.clear();
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const CharT c = pattern[i];
        // Only a backslash with a following unit is treated as an escape; a trailing lone
        // backslash falls through to the plain copy below and PCRE2 reports it.
        if (c == CharT('\\') && i + 1 < pattern.size()) {
            const CharT next = pattern[i + 1];
            if (next == CharT('s')) {
                appendAscii(out, origin, inClass ? "" : "[", i);
                appendAscii(out, origin, kSpace, i);
                appendAscii(out, origin, inClass ? "" : "]", i);
            } else if (next == CharT('S')) {
                // Inside a class, U+FEFF stays a non-space here.
                appendAscii(out, origin, inClass ? "\\P{Xps}" : "[^", i);
                if (!inClass)
                    appendAscii(out, origin, kSpace, i);
                appendAscii(out, origin, inClass ? "" : "]", i);
            } else if (next == CharT('Q')) {
                // PCRE2's literal quoting (not ECMAScript): copy it unchanged.
                size_t end = i + 2;
                while (end < pattern.size() &&
                       !(pattern[end] == CharT('\\') && end + 1 < pattern.size() &&
                         pattern[end + 1] == CharT('E')))
                    ++end;
                // `end` stops on the backslash of "\E" or at the pattern's end; adding 2 takes in
                // "\E" and the clamp covers a quote left open. For "\Qa.b\E" the scan stops at 5
                // and end becomes 7, so all seven units, dot included, are copied unrewritten.
                end = std::min(end + 2, pattern.size());
                for (size_t k = i; k < end; ++k) {
                    out += pattern[k];
                    origin.push_back(k);
                }
                // The loop's increment then lands on the first unit after the quote.
                i = end - 1;
                continue;
            } else {
                // Any other escape is copied as a pair, so an escaped "[", "]" or "." never opens
                // a class or gets the dot rewrite.
                out += c;
                out += next;
                origin.push_back(i);
                origin.push_back(i + 1);
            }
            ++i;
            continue;
        }
        // Inside a class only "]" changes state; "." and "[" are copied literally, so the dot is
        // not rewritten there.
        if (inClass) {
            if (c == CharT(']'))
                inClass = false;
            out += c;
            origin.push_back(i);
        } else if (c == CharT('[')) {
            // A "]" right after "[" or "[^" closes the class (empty classes).
            inClass = true;
            out += c;
            origin.push_back(i);
            // The "^" is copied with its own origin entry, and scanning resumes inside the class
            // just after it.
            if (i + 1 < pattern.size() && pattern[i + 1] == CharT('^')) {
                out += pattern[++i];
                origin.push_back(i);
            }
        } else if (c == CharT('.')) {
            // The dot becomes a class excluding the four ECMAScript line terminators; all 19 units
            // it expands to get origin i.
            appendAscii(out, origin, "[^\\n\\r\\u2028\\u2029]", i);
        } else {
            out += c;
            origin.push_back(i);
        }
    }
    // The extra entry maps an error offset at the very end of the translated text to the end of
    // the caller's pattern.
    origin.push_back(pattern.size());
    return out;
}

}  // namespace

RegexError::RegexError(std::string text, std::string message, std::string pattern,
                       std::optional<std::size_t> offset)
    : std::runtime_error(std::move(text)),
      message_(std::move(message)),
      pattern_(std::move(pattern)),
      offset_(offset) {}

// ---- Match buffers ----

template <class CharT>
struct BasicRegexMatch<CharT>::Buffers {
    using P = Pcre<CharT>;
    // PCRE2 match data holding `pairs` offset pairs; null until the first reserve.
    typename P::MatchData* data = nullptr;
    uint32_t pairs = 0;
    // Match context carrying the JIT stack, made once per Buffers on the first reserve and kept
    // for every later match.
    typename P::MatchContext* context = nullptr;
    typename P::JitStack* stack = nullptr;

    ~Buffers() {
        if (data)
            P::matchDataFree(data);
        if (context)
            P::matchContextFree(context);
        if (stack)
            P::jitStackFree(stack);
    }

    // Ensures the data holds `needed` offset pairs, never fewer than 8, and creates the context
    // and JIT stack on first use. Needing 3 pairs gives 8; a later pattern needing 11 replaces
    // them with 11. The new block is allocated before the old one is freed, so a failed allocation
    // throws bad_alloc and leaves the current data in place.
    void reserve(uint32_t needed) {
        if (!context) {
            context = P::matchContextCreate();
            stack = P::jitStackCreate(kJitStackStart, kJitStackMax);
            if (!context || !stack)
                throw std::bad_alloc();
            P::jitStackAssign(context, stack);
        }
        if (pairs >= needed)
            return;
        auto* fresh = P::matchDataCreate(std::max<uint32_t>(needed, 8));
        if (!fresh)
            throw std::bad_alloc();
        if (data)
            P::matchDataFree(data);
        data = fresh;
        pairs = std::max<uint32_t>(needed, 8);
    }
};

// Only the empty Buffers holder is allocated here; the PCRE2 objects are made by the first run.
template <class CharT>
BasicRegexMatch<CharT>::BasicRegexMatch() : buffers_(std::make_unique<Buffers>()) {}
template <class CharT>
BasicRegexMatch<CharT>::~BasicRegexMatch() = default;
// A moved-from match has no buffers; group then returns unmatched spans and run allocates fresh
// buffers.
template <class CharT>
BasicRegexMatch<CharT>::BasicRegexMatch(BasicRegexMatch&&) noexcept = default;
template <class CharT>
BasicRegexMatch<CharT>& BasicRegexMatch<CharT>::operator=(BasicRegexMatch&&) noexcept = default;

// Returns an unmatched span for an index at or past groups_ (which run sets to 0 before every
// attempt) and for a group whose ovector start is PCRE2_UNSET.
template <class CharT>
RegexSpan BasicRegexMatch<CharT>::group(std::size_t index) const {
    if (index >= groups_ || !buffers_ || !buffers_->data)
        return {};
    const PCRE2_SIZE* ov = Pcre<CharT>::ovector(buffers_->data);
    if (ov[2 * index] == PCRE2_UNSET)
        return {};
    return {ov[2 * index], ov[2 * index + 1]};
}

// Slices the subject view stored by the last successful run, so the result is valid only while
// that subject's storage lives.
template <class CharT>
auto BasicRegexMatch<CharT>::text(std::size_t index) const -> View {
    const RegexSpan s = group(index);
    if (!s.matched())
        return {};
    return subject_.substr(s.start, s.end - s.start);
}

// ---- Compiled pattern ----

template <class CharT>
struct BasicRegex<CharT>::Code {
    using P = Pcre<CharT>;
    std::basic_string<CharT> pattern;
    uint32_t options = 0;
    // Capture count of the anchored form, set by the constructor and used to size match buffers
    // and groups_.
    uint32_t captures = 0;
    // Compiled forms, made on first use: unanchored, anchored at the start
    // position, anchored at both ends. JIT needs the anchoring at compile
    // time to be used at all.
    std::array<typename P::Code*, 3> forms{};
    std::array<bool, 3> jitted{};
    // One flag per form, so each form is compiled at most once even when several threads match the
    // same pattern at the same time.
    std::array<std::once_flag, 3> once;

    ~Code() {
        for (auto* c : forms)
            if (c)
                P::codeFree(c);
    }

    // Compiles one form; throws RegexError.
    typename P::Code* compileForm(uint32_t extraOptions) const {
        // Translates the pattern afresh and compiles it with the form's anchoring added. `origin`
        // turns PCRE2's error offset, counted in translated units, back into a pattern offset:
        // "a.(" translates to 21 units with origin entries 0, nineteen 1s, 2 and the sentinel 3,
        // so an offset of 21 maps to 3.
        typename P::CompileContext* context = P::compileContextCreate();
        if (!context)
            throw std::bad_alloc();
        P::setExtra(context, PCRE2_EXTRA_ALT_BSUX);
        std::vector<size_t> origin;
        const std::basic_string<CharT> translated = toPcre<CharT>(pattern, origin);
        int error = 0;
        PCRE2_SIZE offset = 0;
        auto* code = P::compile(translated, options | extraOptions, &error, &offset, context);
        // The context is freed before the result is checked, so it is released on the error path
        // too.
        P::compileContextFree(context);
        if (!code) {
            const std::string message = P::errorText(error);
            const std::string utf8 = P::toUtf8(pattern);
            throw RegexError("Invalid regular expression: /" + utf8 + "/: " + message, message,
                             utf8, origin[std::min<size_t>(offset, origin.size() - 1)]);
        }
        return code;
    }

    const typename P::Code* form(Variant v) {
        // If compileForm throws, call_once leaves the flag unset, so the exception reaches the
        // caller and a later call tries again.
        std::call_once(once[v], [&] {
            static constexpr uint32_t kExtra[3] = {0, PCRE2_ANCHORED,
                                                   PCRE2_ANCHORED | PCRE2_ENDANCHORED};
            forms[v] = compileForm(kExtra[v]);
            // A pattern the JIT cannot take still works through the
            // interpreter.
            jitted[v] = P::jitCompile(forms[v]) == 0;
        });
        return forms[v];
    }
};

template <class CharT>
BasicRegex<CharT>::BasicRegex(View pattern, RegexOptions options)
    : code_(std::make_unique<Code>()) {
    code_->pattern.assign(pattern);
    code_->options = kOptions | (options.caseInsensitive ? PCRE2_CASELESS : 0);
    // The anchored form is what most callers use; compiling it here reports
    // pattern errors at construction.
    code_->form(kAnchored);
    // All three forms come from the same translated pattern, so the anchored form's capture count
    // serves for each of them.
    code_->captures = Pcre<CharT>::captureCount(code_->forms[kAnchored]);
}

template <class CharT>
BasicRegex<CharT>::~BasicRegex() = default;
template <class CharT>
BasicRegex<CharT>::BasicRegex(BasicRegex&&) noexcept = default;
template <class CharT>
BasicRegex<CharT>& BasicRegex<CharT>::operator=(BasicRegex&&) noexcept = default;

template <class CharT>
std::size_t BasicRegex<CharT>::captureCount() const {
    return code_->captures;
}

template <class CharT>
bool BasicRegex<CharT>::run(int variant, View subject, std::size_t position, Match& match) const {
    using P = Pcre<CharT>;
    // Cleared first, so a failed or rejected attempt leaves the match reporting no groups instead
    // of stale spans.
    match.groups_ = 0;
    // A position equal to the size is allowed, so an empty match can be found at the very end.
    if (position > subject.size())
        return false;
    // PCRE2 refuses a null subject pointer, which an empty view may carry.
    static constexpr CharT kEmpty[1] = {};
    if (subject.data() == nullptr)
        subject = View(kEmpty, 0);
    const auto* code = code_->form(static_cast<Variant>(variant));
    if (!match.buffers_)
        match.buffers_ = std::make_unique<typename Match::Buffers>();  // moved-from match
    auto& buffers = *match.buffers_;
    // One pair more than the capture count, for group 0.
    buffers.reserve(code_->captures + 1);
    // The JIT entry point skips the interpreter's checks, which the
    // options of every form make unnecessary (no UTF check is needed with
    // PCRE2_MATCH_INVALID_UTF; the position was checked above).
    int rc = code_->jitted[variant]
                 ? P::jitMatch(code, subject, position, buffers.data, buffers.context)
                 : P::match(code, subject, position, 0, buffers.data, buffers.context);
    // The retry passes PCRE2_NO_JIT so the interpreter is used even though the form was
    // JIT-compiled.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // Very deep backtracking: the interpreter keeps its frames on the
        // heap and has its own limits.
        rc = P::match(code, subject, position, PCRE2_NO_JIT, buffers.data, buffers.context);
    }
    // Both count as no match; groups_ stays 0 from the reset above.
    if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL)
        return false;
    // Any other negative code is thrown as RegexError with PCRE2's message and no offset.
    if (rc < 0) {
        const std::string message = P::errorText(rc);
        throw RegexError("Regular expression failed: " + message, message,
                         P::toUtf8(code_->pattern), std::nullopt);
    }
    // The subject is stored only on success; when it was swapped for kEmpty, text views point at
    // that static array.
    match.subject_ = subject;
    match.groups_ = code_->captures + 1;
    return true;
}

template <class CharT>
bool BasicRegex<CharT>::matchAt(View subject, std::size_t position, Match& match) const {
    return run(kAnchored, subject, position, match);
}

template <class CharT>
bool BasicRegex<CharT>::search(View subject, std::size_t position, Match& match) const {
    return run(kSearch, subject, position, match);
}

template <class CharT>
std::size_t BasicRegex<CharT>::matchEnd(View subject, std::size_t position) const {
    // One buffer per thread and per character type, shared by every pattern of that type; the end
    // is read out before returning, so later calls reusing it do no harm.
    thread_local Match match;
    return run(kAnchored, subject, position, match) ? match.end() : RegexSpan::npos;
}

template <class CharT>
bool BasicRegex<CharT>::fullMatch(View subject) const {
    // The kFull form is anchored at both ends, so only a match covering the whole subject from
    // position 0 succeeds.
    thread_local Match match;
    return run(kFull, subject, 0, match);
}

// Explicit instantiations pairing with the extern template declarations, so these templates'
// member functions are compiled only here.
template class BasicRegex<char>;
template class BasicRegex<char16_t>;
template class BasicRegexMatch<char>;
template class BasicRegexMatch<char16_t>;

}  // namespace veltrin
