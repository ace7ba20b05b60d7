/*
 * Lays out the error row and mirrors VeltrinState's error into it. sync hides the banner when the
 * state holds no error and otherwise shows the text. Copy sends the shown text to the clipboard,
 * and Dismiss asks the state to drop the error. The banner only hides on a later sync call, which
 * its owner must make, since no state signal is connected here. applyTheme paints the error
 * colours at construction and on style or palette changes.
 */
#include "app/ui/tree_pane/error_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/common/icons.h"
#include "app/ui/common/snack_bar.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

ErrorBanner::ErrorBanner(VeltrinState& state, QWidget* parent) : QFrame(parent), state_(state) {
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(8);
    icon_ = new QLabel(this);
    icon_->setFixedSize(20, 20);
    row->addWidget(icon_, 0, Qt::AlignTop);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    // Plain text, so markup-like characters in an error message show literally.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setFont(textStyle(TextStyle::bodyMedium, font()));
    row->addWidget(text_, 1);
    copy_ = new QToolButton(this);
    copy_->setToolTip(QStringLiteral("Copy"));
    copy_->setAutoRaise(true);
    copy_->setIconSize(QSize(18, 18));
    row->addWidget(copy_, 0, Qt::AlignTop);
    dismiss_ = new QPushButton(QStringLiteral("Dismiss"), this);
    dismiss_->setFlat(true);
    row->addWidget(dismiss_, 0, Qt::AlignTop);
    // Copies the label's text, which sync keeps equal to the state's error.
    connect(copy_, &QToolButton::clicked, this, [this] { copyToClipboard(text_->text()); });
    connect(dismiss_, &QPushButton::clicked, this, [this] { state_.dismissError(); });
    applyTheme();
    sync();
}

void ErrorBanner::sync() {
    const auto& error = state_.error();
    if (!error) {
        setVisible(false);
        return;
    }
    const QString text = QString::fromStdString(*error);
    // Skips setText when the text is unchanged, so repeated syncs leave the label alone.
    if (text_->text() != text)
        text_->setText(text);
    setVisible(true);
}

void ErrorBanner::applyTheme() {
    if (theming_)
        return;
    // setPalette below sends a PaletteChange to this widget; without the flag that event would
    // re-enter applyTheme.
    theming_ = true;
    // The banner's own palette is the error fill: read the theme from around it.
    const ColorScheme& scheme = themeOf(parentWidget() ? parentWidget() : this).scheme;
    // Starts from the current palette so only the two roles below change.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.errorContainer);
    palette.setColor(QPalette::WindowText, scheme.onErrorContainer);
    setPalette(palette);
    icon_->setPixmap(materialIcon(QStringLiteral("error"), scheme.error).pixmap(20, 20));
    copy_->setIcon(materialIcon(QStringLiteral("content_copy"), scheme.onErrorContainer));
    setTextColor(text_, scheme.onErrorContainer);
    theming_ = false;
}

void ErrorBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange)
        applyTheme();
}

}  // namespace veltrin::ui
