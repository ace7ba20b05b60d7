/*
 * Turns comment lines into a Note and cuts prose into plain and code pieces. readNote trims each
 * line, drops rule lines, and lifts the short line just above the first rule into the banner. The
 * lines that remain become paragraphs, split at empty lines. summary prefers the banner, else a
 * first paragraph shortened to nine words. fragments stands apart from both and works on any text.
 */
#include "vardel/note.h"

#include <algorithm>

#include "vardel/document_shape.h"
#include "vardel/text_utils.h"

namespace veltrin::vardel {

namespace {

// Banners longer than this are taken as ordinary lines.
constexpr std::size_t kBannerLimit = 65;
// A first paragraph with more words than this is cut to that many words and ends in an ellipsis.
constexpr std::size_t kSummaryWords = 9;

// A rule needs at least three units, so "--", ".." or an empty line stays text. Every unit must be
// one of the listed dashes, stars, dots, tildes or underscore.
bool isRuleLine(std::u16string_view line) {
    static constexpr std::u16string_view kRuleChars = u"=-\u2013\u2014*_~\u00B7.";
    return line.size() >= 3 && std::all_of(line.begin(), line.end(), [](char16_t c) {
               return kRuleChars.find(c) != std::u16string_view::npos;
           });
}

}  // namespace

Note readNote(std::span<const std::u16string> lines) {
    Note note;
    std::vector<std::u16string_view> kept;
    for (const auto& raw : lines) {
        const auto line = trimmed(raw);
        if (!isRuleLine(line)) {
            kept.push_back(line);
            continue;
        }
        // Only the first rule can make a banner, and only from a non-empty last kept line under 65
        // units. With {"", "---", "x"} that line is empty, so nothing is lifted. The rule line is
        // dropped either way.
        if (!note.banner && !kept.empty() && !kept.back().empty() &&
            kept.back().size() < kBannerLimit) {
            note.banner = std::u16string(kept.back());
            kept.pop_back();
        }
    }
    // Leading and trailing empty lines are skipped, and a run of empty lines inside never yields
    // an empty paragraph, since only non-empty paragraphs are pushed.
    auto begin = kept.begin();
    auto end = kept.end();
    while (begin != end && begin->empty())
        ++begin;
    while (end != begin && (end - 1)->empty())
        --end;
    std::u16string paragraph;
    for (auto it = begin; it != end; ++it) {
        if (it->empty()) {
            if (!paragraph.empty())
                note.paragraphs.push_back(std::move(paragraph));
            paragraph.clear();
            continue;
        }
        // Lines of one paragraph join with a single space: " one" and "two " become "one two".
        if (!paragraph.empty())
            paragraph += u' ';
        paragraph += *it;
    }
    if (!paragraph.empty())
        note.paragraphs.push_back(std::move(paragraph));
    return note;
}

std::u16string Note::summary() const {
    if (banner)
        return *banner;
    if (paragraphs.empty())
        return {};
    const std::u16string_view first = paragraphs.front();
    // Words are runs of non-whitespace units. The count only decides whether to shorten, so "one
    // two  three" comes back with its double space.
    std::vector<std::u16string_view> words;
    std::size_t i = 0;
    while (i < first.size()) {
        while (i < first.size() && isWhitespace(first[i]))
            ++i;
        const std::size_t start = i;
        while (i < first.size() && !isWhitespace(first[i]))
            ++i;
        if (i > start)
            words.push_back(first.substr(start, i - start));
    }
    if (words.size() <= kSummaryWords)
        return paragraphs.front();
    // Takes nine words joined by single spaces, then U+2026. The lines "1 2 3 4 5 6" and "7 8 9 10
    // 11 12" summarise as "1 2 3 4 5 6 7 8 9…".
    std::u16string out;
    for (std::size_t w = 0; w < kSummaryWords; ++w) {
        if (w > 0)
            out += u' ';
        out += words[w];
    }
    return out + u"\u2026";
}

std::vector<Fragment> fragments(std::u16string_view text) {
    // parts ends with one piece more than there are backticks. Pieces at odd indexes lie after an
    // opening tick.
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto tick = text.find(u'`', start);
        if (tick == std::u16string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, tick - start));
        start = tick + 1;
    }
    // With no backtick or a single one, the whole text, even an empty one, is one plain piece.
    if (parts.size() <= 2)
        return {Fragment{std::u16string(text), false}};
    std::vector<Fragment> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool odd = i % 2 == 1;
        // An odd piece that is also last had no closing tick, so it keeps its tick and is plain:
        // "`a` b `c" ends with plain "`c".
        if (odd && i + 1 == parts.size())
            out.push_back({u"`" + std::u16string(parts[i]), false});
        else if (!parts[i].empty())
            out.push_back({std::u16string(parts[i]), odd});
    }
    return out;
}

}  // namespace veltrin::vardel
