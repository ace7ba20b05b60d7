/*
 * Builds the detail view of one commit. A stack switches between a busy indicator, shown while the
 * state has no commit detail, and a column holding the header, the message block, the
 * changed-files heading, the rename note, and the changed-path list beside a diff area.
 * ChangedFilesModel turns the changes into rows, and ChangedFileDelegate paints each row as a
 * state mark followed by the path. update_ copies the state's commit detail, chosen file and file
 * diff into the widgets. Clicking a path or the back button only asks the state for a change, so
 * what is shown changes only when update_ runs again.
 */
#include "app/ui/detail_pane/commit_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <variant>

#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/file_state_label.h"
#include "app/ui/common/divider.h"
#include "app/ui/common/formatting.h"
#include "app/ui/common/header_bar.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/hint_label.h"
#include "app/ui/file_view/diff_view.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

namespace {

// These indices follow the order in which the constructor adds pages to pages_: the busy indicator
// first, then the detail column.
enum Page { loadingPage, detailPage };
// These indices follow the order of the diffArea_ pages added in the constructor: the hint, then
// the busy indicator, then diff_.
enum DiffPage { choosePage, diffLoadingPage, diffPage };

// This width serves both as the list's fixed width and as the width the delegate reports, so rows
// fill the list exactly.
constexpr int kListWidth = 280;
constexpr const char* kRenamePassSkipped =
    "Too many files changed to look for renamed files with edits (diff.renameLimit): "
    "they are listed as deleted and added.";

// Trimming lets a message that differs from the summary only by surrounding whitespace count as
// equal. For example, "Just the summary\n" and "Just the summary" compare equal.
QString trimmed(const std::string& text) {
    return QString::fromStdString(text).trimmed();
}

}  // namespace

// An unchanged list skips the model reset. A reset would drop the view's selection and scroll
// position on every state notification.
void ChangedFilesModel::setChanges(const std::vector<ChangeData>& changes) {
    if (changes == changes_)
        return;
    beginResetModel();
    changes_ = changes;
    endResetModel();
}

// The scan is linear, and the first matching path wins. The result -1 makes update_ clear the list
// selection.
int ChangedFilesModel::rowOf(const std::string& path) const {
    for (std::size_t i = 0; i < changes_.size(); ++i)
        if (changes_[i].path == path)
            return static_cast<int>(i);
    return -1;
}

// The list is flat: any valid parent has no children.
int ChangedFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(changes_.size());
}

// stateRole carries the FileState as an int, and the delegate casts it back.
QVariant ChangedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& change = changes_[index.row()];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(change.path);
    if (role == stateRole)
        return static_cast<int>(change.state);
    return {};
}

void ChangedFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The style draws the item background (selection, hover) with the text cleared, so the
    // delegate alone paints the mark and the path.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const auto* widget = option.widget;
    auto* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const auto& scheme = themeOf(widget).scheme;
    const bool selected = option.state & QStyle::State_Selected;
    const auto text = selected ? scheme.onPrimaryContainer : scheme.onSurface;
    const auto state = static_cast<FileState>(index.data(ChangedFilesModel::stateRole).toInt());
    // The content is inset 12 px from each side of the row.
    const auto rect = option.rect.adjusted(12, 0, -12, 0);

    painter->save();
    const auto labelFont = textStyle(TextStyle::labelLarge, option.font);
    painter->setFont(labelFont);
    // When statusColor has no colour for the state, the mark falls back to the row's text colour.
    painter->setPen(statusColor(state, widget).value_or(text));
    const auto mark = label(state);
    painter->drawText(QRect(rect.left(), rect.top(), 20, rect.height()), Qt::AlignCenter,
                      QString::fromUtf8(mark.data(), mark.size()));

    // The path starts after the 20 px mark column and a 12 px gap. For example, with rect.left()
    // at 12, the path starts at 44.
    const int left = rect.left() + 20 + 12;
    // The width is clamped at 0, so a very narrow row never gets a negative width.
    const int width = std::max(0, rect.right() - left);
    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(
        QRect(left, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(option.font).elidedText(index.data().toString(), Qt::ElideMiddle, width));
    painter->restore();
}

QSize ChangedFileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Each row is one font height plus 16 px of padding. This matches the list width, and
    // setUniformItemSizes lets the list rely on it for every row.
    return {kListWidth, QFontMetrics(option.font).height() + 16};
}

CommitView::CommitView(VeltrinState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      pages_(new QStackedWidget(this)),
      header_(new Header),
      messageArea_(new QScrollArea),
      message_(new QLabel),
      heading_(new Heading("Changed files", 0)),
      renameNote_(new HintLabel(kRenamePassSkipped)),
      model_(new ChangedFilesModel(this)),
      files_(new QListView),
      diffArea_(new QStackedWidget),
      diff_(new DiffView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // The busy indicator becomes loadingPage (index 0).
    pages_->addWidget(centredBusyIndicator(pages_));

    auto* detail = new QWidget(pages_);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The back button acts only while the selection is still a commit, whose repository it needs
    // for backFromCommit.
    header_->setBack([this] {
        if (const auto* commit = std::get_if<CommitSelected>(&state_.selection()))
            state_.backFromCommit(commit->repository);
    });
    column->addWidget(header_);

    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    message_->setContentsMargins(16, 16, 16, 16);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messageArea_->setWidget(message_);
    messageArea_->setWidgetResizable(true);
    messageArea_->setFrameShape(QFrame::NoFrame);
    // The message block is capped at 200 px tall and scrolls past that. Its Maximum vertical
    // policy keeps it from taking space from the list and diff.
    messageArea_->setMaximumHeight(200);
    messageArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column->addWidget(messageArea_);
    column->addWidget(heading_);
    renameNote_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    renameNote_->setContentsMargins(16, 0, 16, 8);
    column->addWidget(renameNote_);

    auto* sideBySide = new QHBoxLayout;
    sideBySide->setSpacing(0);
    files_->setModel(model_);
    files_->setItemDelegate(new ChangedFileDelegate(files_));
    files_->setUniformItemSizes(true);
    files_->setFixedWidth(kListWidth);
    files_->setFrameShape(QFrame::NoFrame);
    files_->setSelectionMode(QAbstractItemView::SingleSelection);
    files_->setMouseTracking(true);
    // A click only asks the state to select the path. The list's highlight follows on the next
    // update_, from state_.commitFile().
    connect(files_, &QListView::clicked, this, [this](const QModelIndex& index) {
        state_.selectCommitFile(index.data().toString().toStdString());
    });
    sideBySide->addWidget(files_);
    sideBySide->addWidget(new Divider(Qt::Vertical, detail));
    // The hint, the busy indicator and diff_ are added in DiffPage order.
    diffArea_->addWidget(new HintLabel("Select a file to see what changed", diffArea_));
    diffArea_->addWidget(centredBusyIndicator(diffArea_));
    diffArea_->addWidget(diff_);
    // A stretch of 1 gives the diff all the width the fixed-width list leaves.
    sideBySide->addWidget(diffArea_, 1);
    column->addLayout(sideBySide, 1);
    pages_->addWidget(detail);
    // Runs once so a new view already shows what the state holds.
    update_();
}

void CommitView::update_() {
    const auto& detail = state_.commitDetail();
    // Without a detail, only the page switches; the other widgets keep their previous content.
    if (!detail) {
        pages_->setCurrentIndex(loadingPage);
        return;
    }
    const auto& commit = detail->commit;
    header_->setTitle(QString::fromStdString(commit.summary));
    // The subtitle is the first 8 characters of the id, the author, and the _when text, separated
    // by " · ".
    header_->setSubtitle(QString::fromStdString(commit.id.substr(0, 8)) + " · " +
                         QString::fromStdString(commit.author) + " · " + _when(commit.time));

    const auto message = trimmed(commit.message);
    // The message block is shown only when the trimmed message differs from the trimmed summary.
    const bool saysMore = message != trimmed(commit.summary);
    if (message_->text() != message)
        message_->setText(message);
    messageArea_->setVisible(saysMore);

    heading_->setCount(static_cast<int>(detail->changes.size()));
    renameNote_->setVisible(detail->renamePassSkipped);
    model_->setChanges(detail->changes);

    const auto& file = state_.commitFile();
    // row is -1 when no file is chosen or the chosen path is not in this commit's changes.
    const int row = file ? model_->rowOf(*file) : -1;
    auto* selection = files_->selectionModel();
    if (row < 0) {
        selection->clearSelection();
    } else if (!selection->isRowSelected(row)) {
        selection->select(model_->index(row), QItemSelectionModel::ClearAndSelect);
        // Setting the current index too puts keyboard focus navigation on the chosen row.
        files_->setCurrentIndex(model_->index(row));
    }

    // There are three diff cases: no file chosen shows the hint, a file chosen without its diff
    // yet shows the busy page, and otherwise the diff is shown.
    if (!file) {
        diffArea_->setCurrentIndex(choosePage);
    } else if (!state_.commitFileDiff()) {
        diffArea_->setCurrentIndex(diffLoadingPage);
    } else {
        diff_->setDiff(*state_.commitFileDiff());
        diffArea_->setCurrentIndex(diffPage);
    }
    pages_->setCurrentIndex(detailPage);
}

}  // namespace veltrin::ui
