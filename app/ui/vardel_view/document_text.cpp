/*
 * Builds the text widgets of the document viewer. It converts UTF-16 views to QString and makes
 * mouse-selectable plain-text labels, optionally recoloured through a TextColor attached to the
 * label. It also renders paragraphs as HTML, with code fragments in monospace, for rich-text
 * labels. The font overload of documentLabel builds on the plain one, and the output of
 * paragraphsHtml is what richLabel is given to show.
 */
#include "app/ui/vardel_view/document_text.h"

#include "app/ui/common/text_color.h"
#include "vardel/note.h"

namespace veltrin::ui {

QString qstring(std::u16string_view text) {
    // The char16_t units are reinterpreted as QChar, both 16-bit, and the size is passed
    // explicitly, so the view needs no terminating null.
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

void paint(QWidget* label, const QColor& color) {
    // The lambda captures the colour by value and returns it whatever widget it is asked about.
    new TextColor(label, [color](const QWidget*) { return std::optional<QColor>(color); });
}

QLabel* documentLabel(const QString& text, const QColor& color, bool wrap) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setCursor(Qt::IBeamCursor);
    // An invalid colour, such as QColor(), attaches no TextColor, so the label keeps the ordinary
    // text colour.
    if (color.isValid())
        paint(label, color);
    return label;
}

QLabel* documentLabel(const QString& text, const QColor& color, int pixelSize, QFont::Weight weight,
                      bool wrap) {
    auto* label = documentLabel(text, color, wrap);
    QFont font = label->font();
    // A pixelSize of 0 or less keeps the label's inherited size; the weight is applied either way.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QString paragraphsHtml(std::span<const std::u16string> paragraphs, const QColor& color,
                       const QColor& codeColor, int lineHeightPercent) {
    QString html;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // The first paragraph gets no top margin and each later one 6px, so the block starts
        // flush; three paragraphs get margins 0, 6 and 6.
        html += QStringLiteral("<p style=\"line-height:%1%; margin-top:%2px; color:%3\">")
                    .arg(lineHeightPercent)
                    .arg(i == 0 ? 0 : 6)
                    .arg(color.name());
        for (const auto& fragment : vardel::fragments(paragraphs[i])) {
            // Each fragment is escaped before it is inserted, so angle brackets in the document
            // show as text rather than as markup.
            const QString text = qstring(fragment.text).toHtmlEscaped();
            if (fragment.isCode)
                html += QStringLiteral("<span style=\"font-family:monospace; color:%1\">%2</span>")
                            .arg(codeColor.name(), text);
            else
                html += text;
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

QLabel* richLabel(const QString& html) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

}  // namespace veltrin::ui
