/*
 * Shows a selected submodule: a header over a stack of loading, message and detail pages. update_
 * acts only while the selection is a SubmoduleSelected. It shows the loading page until
 * state_.submodule() holds data for that same path, and the message page when that data carries an
 * error. Otherwise it fills the status chip, the facts that are present, the open button and the
 * not-cloned hint. restyle reapplies the open button's filled style on palette and style changes.
 */
#include "app/ui/detail_pane/submodule_view.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <variant>

#include "app/state/veltrin_state.h"
#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/filled_button.h"
#include "app/ui/common/header_bar.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/monospace.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/hint_label.h"
#include "app/ui/detail_pane/repository_facts.h"

namespace veltrin::ui {

namespace {

// Used as stack indices, so the order must match the order the constructor adds the pages in.
enum Page { loadingPage, messagePage, detailPage };

// Same order as the facts array built in update_.
constexpr const char* kCaptions[] = {"URL", "Branch", "Recorded commit", "Checked-out commit"};

// "libs/core" gives "core"; a path without a slash is returned whole.
QString lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return QString::fromStdString(slash == std::string::npos ? path : path.substr(slash + 1));
}

// Keeps the first 8 characters; a shorter id stays whole.
std::optional<QString> shortId(const std::optional<std::string>& id) {
    if (!id)
        return std::nullopt;
    return QString::fromStdString(id->substr(0, 8));
}

std::optional<QString> text(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

// Without a URL only the first sentence remains, and trimmed() drops its trailing space.
QString notClonedText(const SubmoduleData& data) {
    QString text = "Nothing is cloned here yet, so there is nothing to browse. ";
    if (data.url)
        text += "Clone " + QString::fromStdString(*data.url) + " into " +
                QString::fromStdString(data.path) + " to explore it.";
    return text.trimmed();
}

}  // namespace

// Undescribed and any status not listed get the help icon and "not in .gitmodules".
SubmoduleStatusLook lookOf(SubmoduleStatus status) {
    switch (status) {
        case SubmoduleStatus::notInitialised:
            return {"download", "not cloned"};
        case SubmoduleStatus::current:
            return {"check_circle", "up to date"};
        case SubmoduleStatus::moved:
            return {"sync_problem", "checked out elsewhere"};
        case SubmoduleStatus::undescribed:
            break;
    }
    return {"help", "not in .gitmodules"};
}

SubmoduleView::SubmoduleView(VeltrinState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      header_(new Header(this)),
      pages_(new QStackedWidget(this)),
      message_(new HintLabel) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header_);
    layout->addWidget(pages_, 1);

    // Added in Page order: loading, message, detail.
    pages_->addWidget(centredBusyIndicator(pages_));
    message_->setContentsMargins(24, 24, 24, 24);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pages_->addWidget(message_);
    pages_->addWidget(makeDetail());
    // Runs after makeDetail, which creates the open_ button that restyle styles.
    restyle();
    update_();
}

QWidget* SubmoduleView::makeDetail() {
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    // A placeholder icon until update_ sets the real one.
    chip_ = new FactChip("help", content);
    column->addWidget(chip_, 0, Qt::AlignLeft);
    column->addSpacing(20);

    // One caption and value pair per fact, at the same index as kCaptions.
    for (std::size_t i = 0; i < values_.size(); ++i) {
        captions_[i] = new QLabel(kCaptions[i], content);
        captions_[i]->setFont(textStyle(TextStyle::bodySmall, font()));
        new TextColor(captions_[i], mutedText);
        values_[i] = new QLabel(content);
        values_[i]->setFont(monospaceStyle(this));
        values_[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        values_[i]->setWordWrap(true);
        column->addWidget(captions_[i]);
        column->addSpacing(2);
        column->addWidget(values_[i]);
        column->addSpacing(12);
    }

    column->addSpacing(12);  // 24 after the last fact's own 12
    open_ = new QPushButton("Open as a repository", content);
    open_->setObjectName("filledButton");
    connect(open_, &QPushButton::clicked, this, [this] {
        // An empty openPath_ means there is nothing to open, and update_ hides the button then as
        // well.
        if (!openPath_.isEmpty())
            state_.openSubmoduleRepository(openPath_.toStdString());
    });
    column->addWidget(open_, 0, Qt::AlignLeft);
    notCloned_ = new QLabel(content);
    notCloned_->setWordWrap(true);
    notCloned_->setFont(textStyle(TextStyle::bodySmall, font()));
    notCloned_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new TextColor(notCloned_, mutedText);
    column->addWidget(notCloned_);
    column->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

void SubmoduleView::update_() {
    const auto* selected = std::get_if<SubmoduleSelected>(&state_.selection());
    // Any other selection leaves the view as it is.
    if (!selected)
        return;
    const auto& data = state_.submodule();
    // Data for another path is still from an earlier selection, so the last path component stands
    // as the title until the right data arrives.
    if (!data || data->path != selected->submodule) {
        header_->setTitle(lastComponent(selected->submodule));
        header_->setSubtitle(QString::fromStdString(selected->submodule));
        pages_->setCurrentIndex(loadingPage);
        return;
    }
    header_->setTitle(QString::fromStdString(data->name));
    header_->setSubtitle(QString::fromStdString(data->path));
    if (data->error) {
        message_->setText(QString::fromStdString(*data->error));
        pages_->setCurrentIndex(messagePage);
        return;
    }

    const auto look = lookOf(data->status);
    chip_->setIcon(look.icon);
    chip_->setText(look.text);
    const std::array<std::optional<QString>, 4> facts = {
        text(data->url), text(data->branch), shortId(data->recorded), shortId(data->checkedOut)};
    // An absent fact hides both its caption and its value; with no branch, the Branch caption is
    // hidden too.
    for (std::size_t i = 0; i < facts.size(); ++i) {
        captions_[i]->setVisible(facts[i].has_value());
        values_[i]->setVisible(facts[i].has_value());
        values_[i]->setText(facts[i].value_or(QString()));
    }
    openPath_ = QString::fromStdString(data->openPath.value_or(""));
    open_->setVisible(data->openPath.has_value());
    // The hint appears only when nothing can be opened and the submodule is not cloned.
    const bool notCloned = !data->openPath && data->status == SubmoduleStatus::notInitialised;
    notCloned_->setVisible(notCloned);
    notCloned_->setText(notCloned ? notClonedText(*data) : QString());
    pages_->setCurrentIndex(detailPage);
}

void SubmoduleView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void SubmoduleView::restyle() {
    // Blocks re-entry: a palette or style change raised while the button is being styled would
    // otherwise call restyle again.
    if (restyling_)
        return;
    restyling_ = true;
    const auto& scheme = themeOf(this).scheme;
    styleFilledButton(open_, scheme, QStringLiteral("dataset_linked"));
    restyling_ = false;
}

}  // namespace veltrin::ui
