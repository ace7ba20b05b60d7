/*
 * Builds the document head, the view of each section, and a height guess for a section before it
 * is built. documentHead stacks the file name, a wrapping row of title, annotations and header
 * line, then the preamble beside a vertical rule. sectionView stacks the key title with its
 * annotations, a banner line, a divider, the note and the value view, and marks itself as the
 * target of the section key. estimatedSectionHeight counts values with a capped recursive walk.
 */
#include "app/ui/vardel_view/section_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/common/divider.h"
#include "app/ui/common/flow_layout.h"
#include "app/ui/common/monospace.h"
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/document_text.h"
#include "app/ui/vardel_view/value_views.h"
#include "vardel/note.h"

namespace veltrin::ui {

using namespace vardel;

namespace {

constexpr int kHeadline = 24;
constexpr int kSectionTitle = 22;
constexpr int kEstimateLimit = 4000;  // values counted per section at most

void addAnnotations(FlowLayout* flow, std::span<const Annotation> annotations,
                    const DocumentScope& scope) {
    for (const auto& annotation : annotations) {
        const QChar sigil = annotation.kind == Annotation::Kind::identifierAnnotation ? u'@' : u':';
        flow->addWidget(
            documentLabel(sigil + qstring(annotation.name), scope.palette().meta, false));
    }
}

int countValues(const VValue& value, int& budget) {
    // The budget is shared by reference across the whole walk, and each visited value spends one
    // unit. Once it reaches zero, further values count 0, so a huge section stops being counted
    // after about 4000 values.
    if (--budget <= 0)
        return 0;
    const auto& v = bare(value);
    int count = 1;
    if (const auto* map = std::get_if<VMap>(&v.variant())) {
        for (const auto& entry : map->entries)
            count += countValues(entry.value, budget) + (entry.comments.empty() ? 0 : 1);
    } else if (const auto* seq = std::get_if<VSeq>(&v.variant())) {
        for (const auto& item : seq->items)
            count += countValues(item, budget);
    } else if (const auto* text = std::get_if<VText>(&v.variant())) {
        // Long text adds one per 100 characters, at most 50; text of 2530 characters adds 25.
        count += static_cast<int>(std::min<std::size_t>(text->text.size() / 100, 50));
    }
    return count;
}

}  // namespace

QWidget* documentHead(const QString& name, const DocumentShape& shape, DocumentScope& scope) {
    const auto& palette = scope.palette();
    auto* head = new QWidget;
    auto* column = new QVBoxLayout(head);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(8);
    // An invalid QColor leaves the name in the ordinary text colour.
    column->addWidget(documentLabel(name, QColor(), kHeadline, QFont::Normal));

    auto* facts = new QWidget;
    auto* flow = new FlowLayout(facts, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    if (shape.title)
        flow->addWidget(
            documentLabel(qstring(*shape.title), palette.name, 16, QFont::Medium, false));
    addAnnotations(flow, shape.titleAnnotations, scope);
    auto* header =
        documentLabel(shape.headerLine ? qstring(*shape.headerLine) : QStringLiteral("no header"),
                      palette.muted, false);
    QFont mono = monospaceStyle(header);
    mono.setPixelSize(12);
    header->setFont(mono);
    flow->addWidget(header);
    column->addWidget(facts);

    const auto preamble = readNote(shape.preamble);
    if (!preamble.isEmpty()) {
        auto* block = new QHBoxLayout;
        block->setContentsMargins(0, 4, 0, 0);
        block->setSpacing(14);
        block->addWidget(new Divider(Qt::Vertical));
        auto* text = new QVBoxLayout;
        text->setSpacing(6);
        if (preamble.banner)
            text->addWidget(
                documentLabel(qstring(*preamble.banner), palette.muted, 0, QFont::Medium));
        if (!preamble.paragraphs.empty())
            text->addWidget(
                richLabel(paragraphsHtml(preamble.paragraphs, palette.muted, palette.name, 155)));
        block->addLayout(text, 1);
        column->addLayout(block);
    }
    return head;
}

QWidget* sectionView(const MapEntry& section, DocumentScope& scope) {
    const auto& palette = scope.palette();
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 20, 0, 12);
    column->setSpacing(8);

    auto* titleRow = new QWidget;
    auto* flow = new FlowLayout(titleRow, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(documentLabel(qstring(section.key), QColor(), kSectionTitle, QFont::Normal));
    addAnnotations(flow, annotationsOf(section.value), scope);
    column->addWidget(titleRow);

    const auto note = readNote(section.comments);
    // A banner-only note shows its banner as a small, lowercased, muted line; noteView returns
    // null for such a note, so the banner is not shown twice.
    if (note.isBannerOnly()) {
        auto* banner =
            documentLabel(qstring(*note.banner).toLower(), palette.muted, 12, QFont::Normal);
        column->addWidget(banner);
    }
    column->addWidget(new Divider);
    if (auto* notes = noteView(note, scope))
        column->addWidget(notes);
    // The section key is the path of the section's value, so paths of nested entries are built
    // from it.
    column->addWidget(valueView(section.value, section.key, scope));
    scope.mark(section.key, view);
    return view;
}

int estimatedSectionHeight(const MapEntry& section) {
    int budget = kEstimateLimit;
    // The estimate is 90px plus 28 per counted value. A map of three scalar entries, one of them
    // with comments, counts 1 + 3 + 1 = 5, giving 230.
    return 90 + 28 * countValues(section.value, budget);
}

}  // namespace veltrin::ui
