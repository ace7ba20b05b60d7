// Scalar text, reference links, prose and chips.
#include <QHBoxLayout>
#include <QLabel>

#include "app/ui/common/flow_layout.h"
#include "app/ui/common/monospace.h"
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/document_text.h"
#include "app/ui/vardel_view/value_views.h"
#include "vardel/document_shape.h"
#include "vardel/scalar_label.h"

namespace veltrin::ui {

using namespace vardel;

namespace {

// Timestamps, hashes and bytes are set in the monospace face.
bool isMonospace(const VValue& v) {
    return v.is<VTimestamp>() || v.is<VHash>() || v.is<VBytes>();
}

// The label of a bare scalar; a number too long to write out carries its
// exact value as the tooltip.
QWidget* bareScalar(const VValue& v, DocumentScope& scope) {
    // A reference scalar becomes a link to its anchor instead of a plain label.
    if (const auto* reference = std::get_if<VReference>(&v.variant()))
        return referenceLink(reference->name, scope);
    auto* label = documentLabel(qstring(scalarLabel(v)), scalarColor(v, scope.palette()));
    if (isMonospace(v))
        label->setFont(monospaceStyle(label));
    if (const auto full = fullNumberText(v))
        label->setToolTip(qstring(*full));
    return label;
}

QString annotationText(const Annotation& annotation) {
    // Identifier annotations get '@' and any other kind gets ':'; an identifier annotation named x
    // shows as "@x".
    const QChar sigil = annotation.kind == Annotation::Kind::identifierAnnotation ? u'@' : u':';
    return sigil + qstring(annotation.name);
}

}  // namespace

// Without annotations this is the bare scalar's label alone; otherwise it is a wrapping row of
// annotation labels followed by the label of the bare value.
QWidget* scalarText(const VValue& value, DocumentScope& scope) {
    const auto annotations = annotationsOf(value);
    if (annotations.empty())
        return bareScalar(value, scope);
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& annotation : annotations)
        flow->addWidget(documentLabel(annotationText(annotation), scope.palette().meta, false));
    // bare(value) is passed so the annotations already shown in front are not part of the label.
    flow->addWidget(bareScalar(bare(value), scope));
    return row;
}

QWidget* referenceLink(const std::u16string& name, DocumentScope& scope) {
    const QString text = QStringLiteral("-> @") + qstring(name);
    const auto path = scope.anchors().resolve(name);
    // A name the anchors cannot resolve shows as a muted plain label with a tooltip, and it has no
    // link.
    if (!path) {
        auto* label = documentLabel(text, scope.palette().muted);
        label->setToolTip(QStringLiteral("not declared in this document"));
        return label;
    }
    auto* label = new QLabel(
        QStringLiteral("<a href=\"#\" style=\"color:%1; text-decoration:underline\">%2</a>")
            .arg(scope.palette().link.name(), text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    label->setToolTip(qstring(*path));
    QObject::connect(label, &QLabel::linkActivated, label,
                     [&scope, target = *path](const QString&) { scope.goTo(target); });
    return label;
}

QWidget* proseView(const std::u16string& text, DocumentScope& scope) {
    const std::vector<std::u16string> lines{text};
    // One trimmed paragraph; a text that is only a rule line shows nothing.
    const auto note = readNote(lines);
    const auto& palette = scope.palette();
    return richLabel(paragraphsHtml(note.paragraphs, palette.text, palette.name, 150));
}

QWidget* chipsView(std::span<const VValue> items, DocumentScope& scope) {
    const auto& palette = scope.palette();
    // An empty sequence shows an italic, muted "empty" instead of an empty row.
    if (items.empty()) {
        auto* empty = documentLabel(QStringLiteral("empty"), palette.muted);
        QFont font = empty->font();
        font.setItalic(true);
        empty->setFont(font);
        return empty;
    }
    auto* row = new QWidget;
    auto* flow = new FlowLayout(row, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const auto& item : items) {
        auto* chip = documentLabel(qstring(scalarLabel(item)), scalarColor(item, palette), false);
        // A style sheet gives each chip a rounded, padded border in the palette's outline colour.
        chip->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px;"
                                           " padding: 2px 10px; }")
                                .arg(palette.outline.name()));
        flow->addWidget(chip);
    }
    return row;
}

}  // namespace veltrin::ui
