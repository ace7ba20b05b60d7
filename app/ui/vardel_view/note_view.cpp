/*
 * Implements the collapsible note: a header row with an icon, the elided summary and a toggle
 * button, above a hidden rich-text body holding the note's paragraphs. A left click on the header,
 * caught by the event filter, and a click on the toggle button both call setExpanded. That call
 * shows or hides the body and swaps the toggle's icon and tooltip. noteView is the factory, and it
 * returns null for notes that have nothing to expand.
 */
#include "app/ui/vardel_view/note_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/icons.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/document_text.h"
#include "app/ui/vardel_view/value_views.h"

namespace veltrin::ui {

NoteView::NoteView(const vardel::Note& note, const VardelPalette& palette, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    header_ = new QWidget;
    header_->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget with no clicked signal, so its clicks are caught in
    // eventFilter.
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("subject"), palette.muted).pixmap(18, 18));
    row->addWidget(icon);
    auto* summary = new ElidedLabel(qstring(note.summary()));
    paint(summary, palette.muted);
    row->addWidget(summary, 1);
    toggle_ = new QToolButton;
    toggle_->setAutoRaise(true);
    toggle_->setToolTip(QStringLiteral("Show note"));
    toggle_->setIcon(materialIcon(QStringLiteral("expand_more"), palette.muted));
    connect(toggle_, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    row->addWidget(toggle_);
    column->addWidget(header_);

    body_ = richLabel(paragraphsHtml(note.paragraphs, palette.muted, palette.name, 150));
    QFont small = body_->font();
    small.setPixelSize(12);
    body_->setFont(small);
    body_->setContentsMargins(26, 0, 0, 4);
    // The note starts collapsed; isExpanded reads the body's hidden state, so the body's
    // visibility is the only expanded flag.
    body_->hide();
    column->addWidget(body_);
}

bool NoteView::isExpanded() const {
    return !body_->isHidden();
}

void NoteView::setExpanded(bool expanded) {
    body_->setVisible(expanded);
    toggle_->setToolTip(expanded ? QStringLiteral("Hide note") : QStringLiteral("Show note"));
    toggle_->setIcon(
        materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                     documentPalette(this).muted));
}

bool NoteView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        setExpanded(!isExpanded());
        // Returning true consumes the release, so the header sees no further handling of it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* noteView(const vardel::Note& note, DocumentScope& scope) {
    // A banner-only note has no paragraphs to expand, so it gets no note view.
    if (note.isEmpty() || note.isBannerOnly())
        return nullptr;
    return new NoteView(note, scope.palette());
}

}  // namespace veltrin::ui
