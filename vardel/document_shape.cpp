/*
 * Derives a DocumentShape from a parsed document: a body of one non-empty map becomes a title with
 * that map's entries as sections, and any other body is its own sections. Comment lines before the
 * first pair are rescanned from the source text when needed, and the header is rebuilt as text.
 */
#include "vardel/document_shape.h"

#include "vardel/text_utils.h"

namespace veltrin::vardel {

const VValue& bare(const VValue& value) {
    const VValue* v = &value;
    while (const auto* annotated = std::get_if<VAnnotated>(&v->variant()))
        v = &annotated->value();
    return *v;
}

// Only the outermost wrapper's annotations; inner layers are not merged.
std::span<const Annotation> annotationsOf(const VValue& value) {
    if (const auto* annotated = std::get_if<VAnnotated>(&value.variant()))
        return annotated->annotations;
    return {};
}

std::u16string_view trimmed(std::u16string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isWhitespace(text[begin]))
        ++begin;
    while (end > begin && isWhitespace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::u16string> leadingComments(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // Uses <= so a last line without a newline is still read; an empty text gives one empty line
    // and no comments.
    while (start <= text.size()) {
        auto end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const auto line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        // A "%" line is skipped before any comment but ends the scan after one.
        if (line.front() == u'%') {
            if (!lines.empty())
                break;
            continue;
        }
        if (!line.starts_with(u"--"))
            break;
        auto comment = line.substr(2);
        if (!comment.empty() && comment.front() == u' ')
            comment.remove_prefix(1);
        while (!comment.empty() && isWhitespace(comment.back()))
            comment.remove_suffix(1);
        lines.emplace_back(comment);
    }
    // e.g. "-- a", "--", "-- b", "--" gives "a", "", "b": inner blank comments stay, trailing ones
    // go.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

DocumentShape DocumentShape::of(const VardelDocument& document,
                                std::optional<std::u16string_view> sourceText) {
    DocumentShape shape;
    const auto& body = document.body.entries;
    const VMap* inner = nullptr;
    // An empty map or a lone non-map value gives no title.
    if (body.size() == 1)
        if (const auto* map = std::get_if<VMap>(&bare(body.front().value).variant());
            map && !map->entries.empty())
            inner = map;
    if (inner) {
        const auto& entry = body.front();
        shape.title = entry.key;
        const auto annotations = annotationsOf(entry.value);
        shape.titleAnnotations.assign(annotations.begin(), annotations.end());
        shape.preamble = entry.comments;
        shape.sections = inner->entries;
    } else {
        shape.sections = body;
    }
    // The rescan is skipped only for an untitled body whose first section already holds comments.
    const bool recover =
        shape.title || shape.sections.empty() || shape.sections.front().comments.empty();
    if (shape.preamble.empty() && sourceText && recover)
        shape.preamble = leadingComments(*sourceText);
    if (document.header) {
        std::u16string line = u"%vardel ";
        // Widens the version's ASCII digits one by one; e.g. version 2 with label "notes" gives
        // "%vardel 2 notes".
        for (const char c : std::to_string(document.header->version))
            line += static_cast<char16_t>(c);
        if (document.header->label)
            line += u" " + *document.header->label;
        shape.headerLine = std::move(line);
    }
    return shape;
}

}  // namespace veltrin::vardel
