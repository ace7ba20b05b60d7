/*
 * A two-page stack: an explanation page and the document view. The explanation shows an icon, "Not
 * a document yet", the source's own message and a hint. setSource picks the page. A null source,
 * or one with no document, shows the explanation with says() or "nothing to read"; otherwise the
 * source goes to the view. Until the first setSource the explanation page is current with an empty
 * message.
 */
#include "app/ui/vardel_view/document_pane.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/ui/common/icons.h"
#include "app/ui/common/monospace.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/vardel_view/vardel_document_view.h"

namespace veltrin::ui {

DocumentPane::DocumentPane(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget;
    layout->addWidget(stack_);

    explanation_ = new QWidget;
    auto* column = new QVBoxLayout(explanation_);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(materialIcon(QStringLiteral("report")).pixmap(40, 40));
    new TextColor(icon, mutedText);
    column->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Not a document yet"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(textStyle(TextStyle::titleMedium, title->font()));
    column->addWidget(title);
    says_ = new QLabel;
    says_->setAlignment(Qt::AlignCenter);
    says_->setWordWrap(true);
    // The message is shown as plain text, never interpreted as markup, and can be selected and
    // copied with the mouse.
    says_->setTextFormat(Qt::PlainText);
    says_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    says_->setFont(monospaceStyle(says_));
    new TextColor(says_, mutedText);
    column->addWidget(says_);
    auto* hint = new QLabel(QStringLiteral("The File view shows it as it stands."));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    new TextColor(hint, mutedText);
    column->addWidget(hint);
    column->addStretch(1);
    // This page is added first, so it is the stack's current page until setSource changes it.
    stack_->addWidget(explanation_);

    view_ = new VardelDocumentView;
    stack_->addWidget(view_);
}

void DocumentPane::setSource(std::shared_ptr<const vardel::DocumentSource> source,
                             const QString& name) {
    if (!source || !source->document()) {
        // The source's says() message is used when present; otherwise, including for a null
        // source, the fallback text is shown.
        says_->setText(source && source->says() ? QString::fromStdString(*source->says())
                                                : QStringLiteral("nothing to read"));
        stack_->setCurrentWidget(explanation_);
        return;
    }
    // The view keeps its last document while the explanation page covers it; the source pointer's
    // ownership moves into the view.
    view_->setDocument(std::move(source), name);
    stack_->setCurrentWidget(view_);
}

bool DocumentPane::showsExplanation() const {
    return stack_->currentWidget() == explanation_;
}

}  // namespace veltrin::ui
