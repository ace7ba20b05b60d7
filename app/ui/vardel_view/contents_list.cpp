/*
 * Two widgets for a document's section list. ContentsList shows one item per key, with the key as
 * its tooltip. It turns clicks and Enter into chosen(row) and rebuilds its style sheet from the
 * theme on each palette change. setCurrent moves the highlight without emitting chosen.
 * ContentsCard puts a compact ContentsList under a header; clicking the header or its toggle
 * button both go through setExpanded, which shows or hides the list. The card's setSections sizes
 * the list to its rows, up to a fixed cap.
 */
#include "app/ui/vardel_view/contents_list.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/common/icons.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

// Pixel cap on the compact list's height; longer lists scroll inside it.
constexpr int kCompactListHeight = 320;

}  // namespace

ContentsList::ContentsList(bool compact, QWidget* parent) : QListWidget(parent), compact_(compact) {
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSpacing(compact ? 0 : 1);
    restyle();
    // A click jumps even to the section already current; Enter jumps to
    // the one reached with the arrow keys.
    const auto choose = [this](QListWidgetItem* item) { emit chosen(row(item)); };
    connect(this, &QListWidget::itemClicked, this, choose);
    connect(this, &QListWidget::itemActivated, this, choose);
}

void ContentsList::restyle() {
    const auto& scheme = themeOf(this).scheme;
    // The compact list pads items 3px vertically, the full one 6px; colours come from the theme's
    // scheme as "#rrggbb" names.
    const QString sheet = QStringLiteral(
                              "QListWidget { background: transparent; }"
                              "QListWidget::item { padding: %1px 8px; border-radius: 8px; }"
                              "QListWidget::item:selected { background: %2; color: %3; }"
                              "QListWidget::item:hover:!selected { background: %4; }")
                              .arg(compact_ ? 3 : 6)
                              .arg(scheme.primaryContainer.name(), scheme.onPrimaryContainer.name(),
                                   scheme.surfaceContainerHigh.name());
    // Skips setting an identical sheet, since setting one restyles the widget and causes further
    // change events.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void ContentsList::changeEvent(QEvent* event) {
    QListWidget::changeEvent(event);
    // Setting the sheet in restyle can deliver another PaletteChange while restyle is still
    // running; the flag makes that nested event do nothing.
    if (event->type() == QEvent::PaletteChange && !restyling_) {
        restyling_ = true;
        restyle();
        restyling_ = false;
    }
}

void ContentsList::setSections(const QStringList& keys) {
    clear();
    // Items are added in key order, so item i holds keys[i], which the tooltip loop relies on.
    addItems(keys);
    for (int i = 0; i < count(); ++i)
        item(i)->setToolTip(keys[i]);
    // A non-empty list starts on its first section; an empty one gets row -1, meaning no current
    // row.
    setCurrentRow(keys.isEmpty() ? -1 : 0);
}

void ContentsList::setCurrent(int index) {
    // Setting the same row again is skipped.
    if (index != currentRow())
        setCurrentRow(index);
}

ContentsCard::ContentsCard(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    column->setSpacing(4);

    header_ = new QWidget;
    header_->setCursor(Qt::PointingHandCursor);
    // The card filters the header's events, so a left-button release anywhere on the header
    // toggles the list.
    header_->installEventFilter(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(materialIcon(QStringLiteral("list")).pixmap(22, 22));
    row->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Contents"));
    title->setFont(textStyle(TextStyle::titleSmall, title->font()));
    titles->addWidget(title);
    subtitle_ = new QLabel;
    subtitle_->setFont(textStyle(TextStyle::bodySmall, subtitle_->font()));
    new TextColor(subtitle_, mutedText);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    toggle_ = new QToolButton;
    toggle_->setAutoRaise(true);
    toggle_->setIcon(materialIcon(QStringLiteral("expand_more")));
    toggle_->setToolTip(QStringLiteral("Show contents"));
    connect(toggle_, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
    row->addWidget(toggle_);
    column->addWidget(header_);

    list_ = new ContentsList(true);
    // The card starts collapsed; isExpanded reads the list's own hidden flag.
    list_->hide();
    column->addWidget(list_);
}

void ContentsCard::setSections(const QStringList& keys) {
    subtitle_->setText(QString::number(keys.size()) + QStringLiteral(" sections"));
    list_->setSections(keys);
    // Measures the first row, with a floor of 20. For example, 10 sections at 24px give 244px,
    // while 20 sections give 484px, which is capped at 320.
    const int rowHeight = std::max(list_->sizeHintForRow(0), 20);
    list_->setFixedHeight(std::min(kCompactListHeight, rowHeight * int(keys.size()) + 4));
}

bool ContentsCard::isExpanded() const {
    // isHidden reports the list's own state even while the card itself is not on screen, where
    // isVisible would answer false.
    return !list_->isHidden();
}

void ContentsCard::setExpanded(bool expanded) {
    list_->setVisible(expanded);
    toggle_->setIcon(
        materialIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more")));
    toggle_->setToolTip(expanded ? QStringLiteral("Hide contents")
                                 : QStringLiteral("Show contents"));
}

void ContentsCard::paintEvent(QPaintEvent*) {
    const auto& scheme = themeOf(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Insetting by half a pixel puts the 1px outline on pixel centres, so it is not clipped at the
    // widget edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, scheme.surfaceContainerLow);
    painter.setPen(scheme.outlineVariant);
    painter.drawPath(path);
}

bool ContentsCard::eventFilter(QObject* watched, QEvent* event) {
    // Only a left release toggles; returning true keeps the header from handling it further.
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        setExpanded(!isExpanded());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace veltrin::ui
