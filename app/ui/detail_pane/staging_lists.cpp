/*
 * Renders the state's staging area as two sections, Staged and Not staged, each a heading with a
 * count and a move-all button, a column of StagingRow widgets and a text for when it is empty.
 * update_ reads state_.staging() and shows a busy indicator while that has no value; otherwise it
 * fills both sections, reusing rows by position and removing surplus ones from the end. Row
 * buttons and the all buttons call setStaged on the state, and tapping a row calls selectFile.
 * shownState and rowLabel pick the single state a row's label and colour show.
 */
#include "app/ui/detail_pane/staging_lists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/file_state_label.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/text_color.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

// A path both staged and changed again shows its staged state in the Staged list and its unstaged
// state in the other; a row with neither an unstaged state nor untracked falls back to its staged
// state.
std::optional<FileState> shownState(const StatusRow& row, bool staged) {
    if (staged)
        return row.staged;
    if (row.unstaged)
        return row.unstaged;
    if (row.untracked)
        return FileState::untracked;
    return row.staged;
}

QString rowLabel(const StatusRow& row, bool staged) {
    // A conflict takes precedence over every other state.
    if (row.conflicted)
        return "U";
    const auto state = shownState(row, staged);
    // The label view is converted with its explicit size; a row with no shown state gets an empty
    // label.
    return state ? QString::fromUtf8(label(*state).data(), label(*state).size()) : QString();
}

namespace {

// The colour of a row's label: that of its shown state, or of the
// conflicted state for "U".
std::optional<QColor> rowColor(const StatusRow& row, bool staged, const QWidget* context) {
    if (row.conflicted)
        return statusColor(FileState::conflicted, context);
    const auto state = shownState(row, staged);
    return state ? statusColor(*state, context) : std::nullopt;
}

}  // namespace

// The colour lambda reads row_ and staged_ each time it is applied, so the colour follows the row
// set later by setRow.
StagingRow::StagingRow(bool staged, std::function<void(const std::string&)> onToggle,
                       std::function<void(const std::string&)> onTap, QWidget* parent)
    : QWidget(parent),
      staged_(staged),
      onToggle_(std::move(onToggle)),
      onTap_(std::move(onTap)),
      label_(new QLabel(this)),
      labelColor_(new TextColor(
          label_, [this](const QWidget* context) { return rowColor(row_, staged_, context); })),
      path_(new ElidedLabel(this)),
      button_(new QToolButton(this)) {
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 2, 8, 2);
    row->setSpacing(12);
    label_->setFixedWidth(20);
    label_->setAlignment(Qt::AlignCenter);
    label_->setFont(textStyle(TextStyle::labelLarge, font()));
    row->addWidget(label_);
    row->addWidget(path_, 1);
    button_->setAutoRaise(true);
    button_->setToolTip(staged ? "Unstage" : "Stage");
    button_->setIcon(materialIcon(staged ? "remove" : "add"));
    // The arrow cursor over the button sets it apart from the pointing hand that marks the row's
    // tap.
    button_->setCursor(Qt::ArrowCursor);
    row->addWidget(button_);
    // Reads row_.path when clicked, so a reused row toggles the path it shows now.
    connect(button_, &QToolButton::clicked, this, [this] { onToggle_(row_.path); });
}

void StagingRow::setRow(const StatusRow& row) {
    // Skips unchanged rows; the empty-path check keeps a first row that equals the default
    // StatusRow from leaving the labels blank.
    if (row == row_ && !row_.path.empty())
        return;
    row_ = row;
    label_->setText(rowLabel(row, staged_));
    path_->setFullText(QString::fromStdString(row.path));
    labelColor_->apply();
}

void StagingRow::mouseReleaseEvent(QMouseEvent* event) {
    // A tap counts only when the left button is released inside the row, so dragging out cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onTap_(row_.path);
    QWidget::mouseReleaseEvent(event);
}

StagingLists::StagingLists(VeltrinState& state, std::string repository, QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      busy_(new QWidget(this)),
      lists_(new QWidget(this)) {
    auto* busy = new QVBoxLayout(busy_);
    busy->setContentsMargins(24, 24, 24, 24);
    busy->addWidget(centredBusyIndicator(busy_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(busy_);
    layout->addWidget(lists_);
    // The stretch keeps both sections at the top of the tab.
    layout->addStretch();
    auto* lists = new QVBoxLayout(lists_);
    lists->setContentsMargins(0, 0, 0, 8);
    lists->setSpacing(0);
    staged_ = makeSection("Staged", "Unstage all", true, lists);
    notStaged_ = makeSection("Not staged", "Stage all", false, lists);
    // Filled at once so the first view matches the state.
    update_();
}

StagingLists::Section StagingLists::makeSection(const QString& title, const QString& allText,
                                                bool staged, QVBoxLayout* into) {
    Section section;
    section.heading = new Heading(title, 0, lists_);
    section.all = new QPushButton(allText);
    section.all->setFlat(true);
    section.heading->setAction(section.all);
    // The all button moves the section's paths to the other list: in Staged it calls
    // setAll(false), in Not staged setAll(true).
    connect(section.all, &QPushButton::clicked, this, [this, staged] { setAll(!staged); });
    section.rows = new QWidget(lists_);
    section.rowLayout = new QVBoxLayout(section.rows);
    section.rowLayout->setContentsMargins(0, 0, 0, 0);
    section.rowLayout->setSpacing(0);
    section.empty = new QLabel(lists_);
    section.empty->setContentsMargins(16, 4, 16, 8);
    section.empty->setWordWrap(true);
    new TextColor(section.empty, mutedText);
    into->addWidget(section.heading);
    into->addWidget(section.rows);
    into->addWidget(section.empty);
    return section;
}

void StagingLists::update_() {
    const auto& area = state_.staging();
    // The busy indicator stands in for the lists until the staging area has a value.
    busy_->setVisible(!area);
    lists_->setVisible(area.has_value());
    if (!area)
        return;
    fill(staged_, area->staged(), true);
    fill(notStaged_, area->notStaged(), false);
    // The Staged text tells a clean tree apart from one whose changes are not staged yet; fill
    // shows it only when the list is empty.
    if (area->staged().empty())
        staged_.empty->setText(area->isEmpty() ? "The working tree is clean."
                                               : "Nothing staged yet.");
    notStaged_.empty->setText("Nothing to stage.");
}

void StagingLists::fill(Section& section, const std::vector<StatusRow>& rows, bool staged) {
    section.heading->setCount(static_cast<int>(rows.size()));
    section.all->setVisible(!rows.empty());
    section.empty->setVisible(rows.empty());
    section.rows->setVisible(!rows.empty());
    // Rows are reused by position: with 3 rows shown and 5 paths, rows 0 to 2 are refilled and 2
    // are created; with 5 shown and 2 paths, the loop below removes 3 from the end.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == section.shown.size()) {
            auto* row = new StagingRow(
                staged,
                [this, staged](const std::string& path) {
                    // A row's button moves its path to the other list.
                    state_.setStaged(repository_, path, !staged);
                },
                [this](const std::string& path) { state_.selectFile(repository_, path); },
                section.rows);
            section.rowLayout->addWidget(row);
            row->show();
            section.shown.push_back(row);
        }
        section.shown[i]->setRow(rows[i]);
    }
    while (section.shown.size() > rows.size()) {
        // Later: the row may be the one whose button is being handled.
        auto* row = section.shown.back();
        section.shown.pop_back();
        // Hidden and taken out of the layout at once so it vanishes now, while deletion waits for
        // the event loop.
        row->hide();
        section.rowLayout->removeWidget(row);
        row->deleteLater();
    }
}

QCoro::Task<> StagingLists::setAll(bool staged) {
    const auto& area = state_.staging();
    if (!area)
        co_return;
    std::vector<std::string> paths;
    // The paths are copied first, so the loop does not walk the staging area while each awaited
    // call may change it.
    for (const auto& row : staged ? area->notStaged() : area->staged())
        paths.push_back(row.path);
    // The state and repository are copied into locals, and the QPointer ends the loop if this
    // widget is deleted while a call is awaited.
    QPointer<StagingLists> self(this);
    auto& state = state_;
    const auto repository = repository_;
    for (const auto& path : paths) {
        co_await state.setStaged(repository, path, staged);
        if (!self)
            co_return;
    }
}

}  // namespace veltrin::ui
