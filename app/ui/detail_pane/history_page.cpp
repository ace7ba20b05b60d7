/*
 * Lists a repository's commit history. HistoryModel exposes each CommitData through roles for the
 * summary, the 8-character id, an author/time subtitle and the full id. CommitRowDelegate paints
 * the short id in monospace at the left, with the summary above the subtitle to its right.
 * HistoryPage stacks a busy indicator (index 0) over the list (index 1) and shows the list once
 * the state has a history. A click asks the state to select the clicked commit in repository_. The
 * page follows the state only when update_ is called again.
 */
#include "app/ui/detail_pane/history_page.h"

#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/formatting.h"
#include "app/ui/common/monospace.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

namespace {

constexpr int kPadding = 16;  // left and right of the row
constexpr int kGap = 16;      // between the id and the texts
constexpr int kVertical = 8;  // above and below the texts

QString subtitleOf(const CommitData& commit) {
    auto text = QString::fromStdString(commit.author) + " · " + _when(commit.time);
    // The subtitle gains " · merge" when a commit has two or more parents.
    if (commit.parents.size() >= 2)
        text += " · merge";
    return text;
}

// paint and sizeHint share this font, so the row height matches the painted subtitle.
QFont subtitleFont(const QFont& base) {
    return textStyle(TextStyle::bodySmall, base);
}

}  // namespace

void HistoryModel::setCommits(const std::vector<CommitData>& commits) {
    // An unchanged list skips the reset, which keeps the scroll position across notifications.
    if (commits == commits_)
        return;
    beginResetModel();
    commits_ = commits;
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(commits_.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& commit = commits_[index.row()];
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(commit.summary);
        case shortIdRole:
            return QString::fromStdString(commit.id.substr(0, 8));
        case subtitleRole:
            return subtitleOf(commit);
        case idRole:
            // The full id, not the short one, is what the click handler passes to selectCommit.
            return QString::fromStdString(commit.id);
        default:
            return {};
    }
}

void CommitRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const auto* widget = option.widget;
    auto* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const auto& scheme = themeOf(widget).scheme;
    const bool selected = option.state & QStyle::State_Selected;
    const auto rect = option.rect.adjusted(kPadding, kVertical, -kPadding, -kVertical);

    painter->save();
    const auto mono = monospaceStyle(widget);
    const QFontMetrics monoMetrics(mono);
    // The id column is as wide as eight zeros in the monospace font. Since all its glyphs share
    // one width, any 8-character id fits.
    const int idWidth = monoMetrics.horizontalAdvance(QStringLiteral("00000000"));
    painter->setFont(mono);
    painter->setPen(scheme.primary);
    painter->drawText(QRect(rect.left(), rect.top(), idWidth, rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(HistoryModel::shortIdRole).toString());

    const int textLeft = rect.left() + idWidth + kGap;
    const int textWidth = std::max(0, rect.right() - textLeft);
    const QFont titleFont = option.font;
    const QFont smallFont = subtitleFont(option.font);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics smallMetrics(smallFont);
    const int textHeight = titleMetrics.height() + smallMetrics.height();
    // The title-plus-subtitle block is centred in the inset rect. For example, a 35 px rect
    // holding 31 px of text starts 2 px down.
    const int top = rect.top() + (rect.height() - textHeight) / 2;

    painter->setFont(titleFont);
    painter->setPen(selected ? scheme.onPrimaryContainer : scheme.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    painter->setFont(smallFont);
    painter->setPen(selected ? scheme.onPrimaryContainer : scheme.onSurfaceVariant);
    painter->drawText(
        QRect(textLeft, top + titleMetrics.height(), textWidth, smallMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        smallMetrics.elidedText(index.data(HistoryModel::subtitleRole).toString(), Qt::ElideRight,
                                textWidth));
    painter->restore();
}

QSize CommitRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics titleMetrics(option.font);
    const QFontMetrics smallMetrics(subtitleFont(option.font));
    // The height is the title line, the subtitle line, 8 px above and below, and 4 px of slack.
    // For example, 17 + 14 + 16 + 4 = 51. The 200 width is only nominal, since the list stretches
    // rows to its width.
    return {200, titleMetrics.height() + smallMetrics.height() + 2 * kVertical + 4};
}

HistoryPage::HistoryPage(VeltrinState& state, std::string repository, QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      pages_(new QStackedWidget(this)),
      model_(new HistoryModel(this)),
      list_(new QListView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    pages_->addWidget(centredBusyIndicator(pages_));
    list_->setModel(model_);
    list_->setItemDelegate(new CommitRowDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // With no selection, a click only navigates, and rows keep no highlight.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    pages_->addWidget(list_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        state_.selectCommit(repository_, index.data(HistoryModel::idRole).toString().toStdString());
    });
    update_();
}

void HistoryPage::update_() {
    const auto& history = state_.history();
    // While history is empty, the model keeps its previous rows, and only the busy page is shown.
    if (history)
        model_->setCommits(*history);
    pages_->setCurrentIndex(history ? 1 : 0);
}

}  // namespace veltrin::ui
