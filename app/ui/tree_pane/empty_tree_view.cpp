/*
 * Builds the empty-state column, centred vertically by a stretch above and below. The two buttons'
 * clicks are forwarded as addRequested and cloneRequested. Theme-dependent icons and button
 * styling are set in applyTheme, which runs at construction and again on style or palette changes.
 */
#include "app/ui/tree_pane/empty_tree_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/filled_button.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

EmptyTreeView::EmptyTreeView(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    icon_ = new QLabel(this);
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);
    auto* heading = new QLabel(QStringLiteral("No repositories yet"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(textStyle(TextStyle::titleMedium, font()));
    column->addWidget(heading);
    text_ = new QLabel(QStringLiteral("Repositories are wherever they were cloned, so you choose "
                                      "which ones to show here."),
                       this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    new TextColor(text_, mutedText);
    column->addWidget(text_);
    add_ = new QPushButton(QStringLiteral("Add a repository"), this);
    add_->setObjectName(QStringLiteral("filledButton"));
    column->addWidget(add_, 0, Qt::AlignHCenter);
    clone_ = new QPushButton(QStringLiteral("Clone from a URL"), this);
    clone_->setFlat(true);
    column->addWidget(clone_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(add_, &QPushButton::clicked, this, &EmptyTreeView::addRequested);
    connect(clone_, &QPushButton::clicked, this, &EmptyTreeView::cloneRequested);
    applyTheme();
}

void EmptyTreeView::applyTheme() {
    // theming_ blocks re-entry: styling the button or setting icons can send a style or palette
    // change back here, which would recurse.
    if (theming_)
        return;
    theming_ = true;
    const ColorScheme& scheme = themeOf(this).scheme;
    icon_->setPixmap(
        materialIcon(QStringLiteral("folder_open"), scheme.onSurfaceVariant).pixmap(40, 40));
    styleFilledButton(add_, scheme, QStringLiteral("add"));
    clone_->setIcon(materialIcon(QStringLiteral("cloud_download"), scheme.primary));
    theming_ = false;
}

void EmptyTreeView::changeEvent(QEvent* event) {
    // The base handler runs first, then the widget recolours for the three event types that can
    // change theme colours.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange)
        applyTheme();
}

}  // namespace veltrin::ui
