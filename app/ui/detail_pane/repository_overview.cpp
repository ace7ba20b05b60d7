/*
 * Shows one repository in one of three forms on a QStackedWidget: a hint when the state has no
 * summary for it, a form for an unavailable repository giving the reason with an optional "Create"
 * button, and the full view with header, facts and tabs. The constructor builds the forms in the
 * order of the Form enum, then restyle and update_. update_ reads the summary from VeltrinState,
 * picks the form and, for the full view, feeds the header, revision button, facts and tab titles
 * before calling each tab page's update_. restyle uses reasonIcon_ and create_, so makeUnavailable
 * must run before it.
 */
#include "app/ui/detail_pane/repository_overview.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/divider.h"
#include "app/ui/common/header_bar.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/page_stack.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/branches_page.h"
#include "app/ui/detail_pane/commit_box.h"
#include "app/ui/detail_pane/hint_label.h"
#include "app/ui/detail_pane/history_page.h"
#include "app/ui/detail_pane/remotes_page.h"
#include "app/ui/detail_pane/repository_facts.h"
#include "app/ui/detail_pane/revision_button.h"
#include "app/ui/detail_pane/staging_lists.h"
#include "app/ui/settings_page/settings_page.h"

namespace veltrin::ui {

namespace {

// Indices into forms_, which match the order the constructor adds the forms in.
enum Form { noSummary, unavailable, available };
// Tab indices, which match the order of addTab in makeAvailable.
enum Tab { historyTab, stagedTab, branchesTab, remotesTab };

QString stagedTabText(const std::optional<StagingArea>& area) {
    // No staging area or nothing staged gives plain "Staged"; 3 staged gives "Staged (3)".
    const auto count = area ? area->staged().size() : 0;
    return count > 0 ? "Staged (" + QString::number(count) + ")" : QString("Staged");
}

// The count is always shown, "(0)" included.
QString countedTabText(const QString& title, std::size_t count) {
    return title + " (" + QString::number(count) + ")";
}

// `page` scrolling, without a frame.
QScrollArea* scrolling(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    return scroll;
}

}  // namespace

RepositoryOverview::RepositoryOverview(VeltrinState& state, std::string repository, QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      forms_(new QStackedWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(forms_);
    // Added in Form order: hint, unavailable, available.
    forms_->addWidget(new HintLabel(kNothingSelected, forms_));
    forms_->addWidget(makeUnavailable());
    forms_->addWidget(makeAvailable());
    // Runs after makeUnavailable, because it sets reasonIcon_ and create_.
    restyle();
    // Last, once every form and page exists.
    update_();
}

QWidget* RepositoryOverview::makeUnavailable() {
    auto* form = new QWidget(forms_);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    unavailableHeader_ = new Header(form);
    layout->addWidget(unavailableHeader_);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(24, 24, 24, 24);
    middle->setSpacing(8);
    middle->addStretch();
    reasonIcon_ = new QLabel(form);
    reasonIcon_->setAlignment(Qt::AlignCenter);
    middle->addWidget(reasonIcon_);
    reason_ = new QLabel(form);
    reason_->setAlignment(Qt::AlignCenter);
    reason_->setWordWrap(true);
    middle->addWidget(reason_);
    detail_ = new QLabel(form);
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setWordWrap(true);
    detail_->setFont(textStyle(TextStyle::bodySmall, font()));
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    middle->addWidget(detail_);
    middle->addSpacing(8);
    create_ = new QPushButton("Create a repository here", form);
    create_->setDefault(true);
    connect(create_, &QPushButton::clicked, this,
            [this] { state_.initialiseRepository(repository_); });
    middle->addWidget(create_, 0, Qt::AlignHCenter);
    stays_ =
        new QLabel("It stays in the tree: a missing drive should not lose your arrangement.", form);
    stays_->setAlignment(Qt::AlignCenter);
    stays_->setWordWrap(true);
    stays_->setFont(textStyle(TextStyle::bodySmall, font()));
    middle->addWidget(stays_);
    new TextColor(stays_, mutedText);
    new TextColor(detail_, mutedText);
    middle->addStretch();
    layout->addLayout(middle, 1);
    return form;
}

QWidget* RepositoryOverview::makeAvailable() {
    auto* form = new QWidget(forms_);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_ = new Header(form);
    revision_ = new RevisionButton(state_, repository_);
    auto* refresh = new QToolButton;
    refresh->setAutoRaise(true);
    refresh->setIcon(materialIcon("refresh"));
    refresh->setToolTip("Re-read from disk");
    connect(refresh, &QToolButton::clicked, this, [this] { state_.refresh(repository_); });
    auto* settings = new QToolButton;
    settings->setAutoRaise(true);
    settings->setIcon(materialIcon("settings"));
    settings->setToolTip("Settings");
    settings->setAccessibleName("Settings");
    connect(settings, &QToolButton::clicked, this, &RepositoryOverview::openSettings);
    header_->setActions({revision_, refresh, settings});
    layout->addWidget(header_);

    facts_ = new RepositoryFacts(form);
    layout->addWidget(facts_);
    layout->addWidget(new Divider(Qt::Horizontal, form));

    tabs_ = new QTabWidget(form);
    tabs_->setDocumentMode(true);
    tabs_->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    history_ = new HistoryPage(state_, repository_);
    tabs_->addTab(history_, "History");

    // Staging lists scroll above a commit box that keeps its own height; the scroll area takes
    // stretch 1.
    auto* staged = new QWidget;
    auto* stagedLayout = new QVBoxLayout(staged);
    stagedLayout->setContentsMargins(0, 0, 0, 0);
    stagedLayout->setSpacing(0);
    auto* scroll = new QScrollArea(staged);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    staging_ = new StagingLists(state_, repository_);
    scroll->setWidget(staging_);
    stagedLayout->addWidget(scroll, 1);
    commitBox_ = new CommitBox(state_, repository_, staged);
    stagedLayout->addWidget(commitBox_);
    tabs_->addTab(staged, "Staged");
    branches_ = new BranchesPage(state_, repository_);
    // Both counts start at 0; update_ sets the real ones.
    tabs_->addTab(scrolling(branches_), countedTabText("Branches", 0));
    remotes_ = new RemotesPage(state_, repository_);
    tabs_->addTab(scrolling(remotes_), countedTabText("Remotes", 0));
    layout->addWidget(tabs_, 1);
    return form;
}

void RepositoryOverview::openSettings() {
    const auto summary = state_.summaryFor(repository_);
    auto* page = new SettingsPage(state_, repository_, summary ? summary->name : repository_);
    // Closes the settings page when it asks to leave; the page is the context, so the connection
    // goes when it does.
    connect(page, &SettingsPage::leaveRequested, page, [page] { closePage(page); });
    openPage(this, page);
}

void RepositoryOverview::update_() {
    const auto summary = state_.summaryFor(repository_);
    const auto path = QString::fromStdString(repository_);
    // With no summary only the hint form is shown, and nothing else is touched.
    if (!summary) {
        forms_->setCurrentIndex(noSummary);
        return;
    }
    if (!summary->available) {
        unavailableHeader_->setTitle(QString::fromStdString(summary->name));
        unavailableHeader_->setSubtitle(path);
        QString reason = "unavailable";
        // The reason's description comes first, then the detail text, then "unavailable".
        if (summary->reason)
            reason = QString::fromUtf8(description(*summary->reason).data(),
                                       description(*summary->reason).size());
        else if (summary->detail)
            reason = QString::fromStdString(*summary->detail);
        reason_->setText(reason);
        detail_->setText(summary->detail ? QString::fromStdString(*summary->detail) : QString());
        detail_->setVisible(summary->detail.has_value());
        // Create is offered only when there is a reason and canInitialise allows it; otherwise the
        // note that the entry stays in the tree is shown.
        const bool initialisable = summary->reason && canInitialise(*summary->reason);
        create_->setVisible(initialisable);
        stays_->setVisible(!initialisable);
        // restyle only when initialisable flips, since the icon and its colour depend on it.
        if (initialisable != initialisable_) {
            initialisable_ = initialisable;
            restyle();
        }
        forms_->setCurrentIndex(unavailable);
        return;
    }
    header_->setTitle(QString::fromStdString(summary->name));
    header_->setSubtitle(path);
    revision_->setChoices(state_.revisionFor(repository_), *summary);
    facts_->setSummary(*summary);
    const auto stagedText = stagedTabText(state_.staging());
    // Titles are set only when they differ.
    if (tabs_->tabText(stagedTab) != stagedText)
        tabs_->setTabText(stagedTab, stagedText);
    const auto setTabText = [this](int tab, const QString& text) {
        if (tabs_->tabText(tab) != text)
            tabs_->setTabText(tab, text);
    };
    setTabText(branchesTab, countedTabText("Branches", summary->branches.size()));
    // The count is shown only when the loaded remotes belong to this repository; another
    // repository's list shows as 0.
    const bool remotesLoaded = state_.remotes() && state_.remotesRepository() == repository_;
    setTabText(remotesTab, countedTabText("Remotes", remotesLoaded ? state_.remotes()->size() : 0));
    // Pages update after the header and tab titles.
    history_->update_();
    staging_->update_();
    branches_->update_();
    remotes_->update_();
    commitBox_->update_();
    // The form is switched last, after its contents are current.
    forms_->setCurrentIndex(available);
}

void RepositoryOverview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void RepositoryOverview::restyle() {
    const auto& scheme = themeOf(this).scheme;
    // Initialisable: a folder icon in the neutral colour. Otherwise: an error icon in the error
    // colour.
    const auto color = initialisable_ ? scheme.onSurfaceVariant : scheme.error;
    reasonIcon_->setPixmap(
        materialIcon(initialisable_ ? "folder_open" : "error", color).pixmap(40, 40));
    create_->setIcon(materialIcon("add"));
}

}  // namespace veltrin::ui
