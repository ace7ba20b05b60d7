/*
 * Turns grammar data into ready matchers. A Rule compiles its pattern when it is built. The
 * Grammar constructor checks the modes, then goes mode by mode and tries to join all of a mode's
 * rules into one alternation. When joining is refused or fails it stores null, and that mode is
 * then matched rule by rule. keywords produces the pattern source of a keyword rule from a list of
 * words.
 */
#include "highlight/grammar.h"

#include <algorithm>
#include <stdexcept>

#include "highlight/grammar_internal.h"

namespace veltrin::highlight {

// pattern is initialized from the parameter, so an invalid source throws before the Rule exists.
// enter is copied unchecked here; the Grammar constructor validates it against the mode count.
Rule::Rule(std::u16string_view source_, TokenKind kind_, RuleAction action)
    : source(source_),
      pattern(source_),
      kind(kind_),
      enter(action.enter),
      nest(action.nest),
      exit(action.exit) {}

namespace {

// Constructs that would mean something else once the rule is one branch of
// a larger pattern (recursion, subroutine calls, verbs, quoting).
bool joinable(const Rule& rule) {
    // Groups inside a rule would shift the numbers of every later rule's group, and the count
    // check after joining would reject the result anyway.
    if (rule.pattern.captureCount() != 0)
        return false;
    // These are plain substring tests on the source, so a class such as [(*] is refused too. Such
    // a mode simply falls back to rule-by-rule matching.
    for (std::u16string_view bad :
         {u"(?R", u"(?&", u"(?P", u"(?0", u"(?+", u"(?-1", u"(*", u"\\g", u"\\Q", u"\\E", u"\\K"}) {
        if (rule.source.find(bad) != std::u16string::npos)
            return false;
    }
    return true;
}

std::unique_ptr<detail::ModeMatcher> joinRules(const Mode& mode) {
    if (mode.rules.empty())
        return nullptr;
    // Example: rules "a" and "b+" give "(a)|(b+)", where group 1 stands for rule 0 and group 2 for
    // rule 1.
    std::u16string joined;
    for (const Rule& rule : mode.rules) {
        if (!joinable(rule))
            return nullptr;
        if (!joined.empty())
            joined += u'|';
        joined += u'(';
        joined += rule.source;
        joined += u')';
    }
    try {
        Regex16 alternation(joined);
        // Any count other than one group per rule means the wrapped sources changed the group
        // structure, so group numbers would not map to rules.
        if (alternation.captureCount() != mode.rules.size())
            return nullptr;
        return std::make_unique<detail::ModeMatcher>(detail::ModeMatcher{std::move(alternation)});
    } catch (const RegexError&) {
        return nullptr;  // matched rule by rule instead
    }
}

}  // namespace

Grammar::Grammar(std::string name, std::vector<Mode> modes)
    : name_(std::move(name)), modes_(std::move(modes)) {
    if (modes_.empty())
        throw std::invalid_argument("grammar " + name_ + " has no modes");
    if (modes_.size() > 65536)
        throw std::invalid_argument("grammar " + name_ + ": too many modes");
    for (const Mode& mode : modes_) {
        for (const Rule& rule : mode.rules) {
            // exit needs no such check: at depth 0 it goes to mode 0, which exists once the empty
            // case is rejected.
            if (rule.enter && (*rule.enter < 0 || *rule.enter >= static_cast<int>(modes_.size())))
                throw std::invalid_argument("grammar " + name_ + ": a rule enters mode " +
                                            std::to_string(*rule.enter) + ", which does not exist");
        }
        // Pushed in mode order, so matchers_[i] always belongs to modes_[i].
        matchers_.push_back(joinRules(mode));
    }
}

Grammar::~Grammar() = default;
Grammar::Grammar(Grammar&&) noexcept = default;
Grammar& Grammar::operator=(Grammar&&) noexcept = default;

const detail::ModeMatcher* Grammar::matcher(std::size_t index) const {
    // An out-of-range index also yields null, the same answer as a mode that is matched rule by
    // rule.
    return index < matchers_.size() ? matchers_[index].get() : nullptr;
}

std::u16string keywords(const std::vector<std::u16string_view>& words,
                        std::u16string_view alsoWord) {
    // Sorted on a copy, longest first, so where one word is a prefix of another, as "in" is of
    // "int", the longer is tried first. stable_sort keeps equal lengths in their given order.
    std::vector<std::u16string_view> sorted(words);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto a, auto b) { return a.size() > b.size(); });
    static constexpr std::u16string_view kSyntax = u"\\^$.*+?()[]{}|/";
    std::u16string joined;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i)
            joined += u'|';
        for (char16_t c : sorted[i]) {
            // Example: the word "a.b" is written as a\.b.
            if (kSyntax.find(c) != std::u16string_view::npos)
                joined += u'\\';
            joined += c;
        }
    }
    // For {"if", "int"} and the default alsoWord this gives (?:int|if)(?![A-Za-z0-9_$]). It
    // matches "int" in "int x" but not at the start of "intx".
    std::u16string out = u"(?:" + joined + u")(?![A-Za-z0-9_";
    out += alsoWord;
    out += u"])";
    return out;
}

}  // namespace veltrin::highlight
