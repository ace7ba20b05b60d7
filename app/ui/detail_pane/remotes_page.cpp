/*
 * Lays out the Remotes tab: a heading with an Add button, a busy indicator, an empty notice, one
 * RemoteRow per remote and up to three outcome cards. update_ reads VeltrinState and brings the
 * rows and cards into line with it. Rows are reused while the remote names and their order are
 * unchanged, and a card is rebuilt only when its outcome changed. Row and card buttons either call
 * into VeltrinState directly or start the fire-and-forget flows with this page as their context.
 */
#include "app/ui/detail_pane/remotes_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/common/text_color.h"
#include "app/ui/detail_pane/outcome_card.h"
#include "app/ui/detail_pane/remote_flows.h"
#include "app/ui/detail_pane/remote_row.h"

namespace veltrin::ui {

RemotesPage::RemotesPage(VeltrinState& state, std::string repository, QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      heading_(new Heading(QStringLiteral("Remotes"), std::nullopt, this)),
      add_(new QPushButton(QStringLiteral("Add"))),
      busy_(new QWidget(this)),
      empty_(new QLabel(QStringLiteral("No remotes. Add one to fetch from it."), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    add_->setFlat(true);
    add_->setIcon(materialIcon(QStringLiteral("add")));
    add_->setIconSize(QSize(18, 18));
    // The flow's task is not kept. Because this page is its context, the flow stops if the page is
    // destroyed while it waits.
    connect(add_, &QPushButton::clicked, this, [this] { _addRemote(this, state_, repository_); });
    heading_->setAction(add_);
    layout->addWidget(heading_);

    auto* busy = new QVBoxLayout(busy_);
    busy->setContentsMargins(16, 16, 16, 16);
    busy->addWidget(new BusyIndicator(busy_), 0, Qt::AlignHCenter);
    layout->addWidget(busy_);
    empty_->setContentsMargins(16, 4, 16, 8);
    empty_->setWordWrap(true);
    new TextColor(empty_, mutedText);
    layout->addWidget(empty_);
    rowLayout_ = new QVBoxLayout;
    rowLayout_->setSpacing(0);
    layout->addLayout(rowLayout_);
    cardLayout_ = new QVBoxLayout;
    cardLayout_->setContentsMargins(16, 8, 16, 0);
    cardLayout_->setSpacing(12);
    layout->addLayout(cardLayout_);
    layout->addStretch();
    // Run once here so that the page reflects the state from the start.
    update_();
}

// Searches the rows linearly by name and returns null when no row shows that remote.
RemoteRow* RemotesPage::rowOf(const std::string& name) const {
    for (auto* row : rows_)
        if (row->remote().name == name)
            return row;
    return nullptr;
}

// The result is in pull, push, fetch order, skipping absent cards.
std::vector<OutcomeCard*> RemotesPage::cards() const {
    std::vector<OutcomeCard*> out;
    for (auto* card : {pullCard_, pushCard_, fetchCard_})
        if (card)
            out.push_back(card);
    return out;
}

void RemotesPage::update_() {
    // A list loaded for another repository is not this one's.
    const bool loaded = state_.remotes() && state_.remotesRepository() == repository_;
    // While nothing is loaded, this shared empty list makes updateRows drop every row. Being
    // static lets `remotes` stay a reference in both branches.
    static const std::vector<RemoteData> none;
    const auto& remotes = loaded ? *state_.remotes() : none;
    // The count stays absent rather than zero until the list is loaded. A loaded empty list gives
    // 0 and shows the empty notice.
    heading_->setCount(loaded ? std::optional<int>(int(remotes.size())) : std::nullopt);
    busy_->setVisible(!loaded);
    empty_->setVisible(loaded && remotes.empty());
    updateRows(remotes);
    updateCards();
}

void RemotesPage::updateRows(const std::vector<RemoteData>& remotes) {
    // Rows are reused only when the names match position by position. A remote that is renamed,
    // added or reordered rebuilds all rows, while changes to a remote's URL or counts reach the
    // existing rows through show_.
    bool same = remotes.size() == rows_.size();
    for (std::size_t i = 0; same && i < remotes.size(); ++i)
        same = rows_[i]->remote().name == remotes[i].name;
    if (!same) {
        for (auto* row : rows_) {
            rowLayout_->removeWidget(row);
            row->hide();
            // Each old row is taken out of the layout and hidden at once but destroyed later. A
            // row whose own remove button led here is therefore not deleted inside its click
            // handler.
            row->deleteLater();
        }
        rows_.clear();
        RemoteRow::Actions actions;
        // One Actions value is copied into each row, and all its lambdas capture this page and its
        // repository_. A row's push button never forces; forcing comes only from the push card.
        actions.start = [this](const std::string& remote, TransferKind kind) {
            if (kind == TransferKind::fetch)
                _fetch(this, state_, repository_, remote);
            else if (kind == TransferKind::pull)
                _pull(this, state_, repository_, remote);
            else
                _push(this, state_, repository_, remote, false);
        };
        // Cancelling goes straight to the state by kind, whichever remote the row shows.
        actions.cancel = [this](TransferKind kind) { state_.cancelTransfer(kind); };
        actions.remove = [this](const std::string& remote) {
            state_.removeRemote(repository_, remote);
        };
        for (std::size_t i = 0; i < remotes.size(); ++i) {
            auto* row = new RemoteRow(actions, this);
            rows_.push_back(row);
            rowLayout_->addWidget(row);
        }
    }
    for (std::size_t i = 0; i < remotes.size(); ++i)
        rows_[i]->show_(remotes[i], state_, repository_);
}

void RemotesPage::updateCards() {
    // Cards are made anew only when their outcome changed; the order of the
    // layout is pull, push, fetch.
    // The old card goes later: its own close button may be what changed it.
    const auto replace = [this](OutcomeCard*& card, OutcomeCard* made) {
        if (card) {
            cardLayout_->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
        card = made;
    };
    // Comparing against the outcome last shown keeps the same card and its buttons across repeated
    // update_ calls while nothing changed.
    if (state_.lastPull() != shownPull_) {
        shownPull_ = state_.lastPull();
        replace(pullCard_, shownPull_ ? OutcomeCard::forPull(
                                            *shownPull_, [this] { state_.dismissLastPull(); }, this)
                                      : nullptr);
    }
    if (state_.lastPush() != shownPush_) {
        shownPush_ = state_.lastPush();
        // The remote name is copied out here so the force lambda pushes to the remote this outcome
        // came from, even after shownPush_ changes.
        const auto remote = shownPush_ ? shownPush_->remote : std::string();
        replace(pushCard_,
                shownPush_
                    ? OutcomeCard::forPush(
                          *shownPush_, [this] { state_.dismissLastPush(); },
                          [this, remote] { _push(this, state_, repository_, remote, true); }, this)
                    : nullptr);
    }
    if (state_.lastFetch() != shownFetch_) {
        shownFetch_ = state_.lastFetch();
        replace(fetchCard_, shownFetch_
                                ? OutcomeCard::forFetch(
                                      *shownFetch_, [this] { state_.dismissLastFetch(); }, this)
                                : nullptr);
    }
    // A new card starts outside the layout and is appended at the end, which can break the pull,
    // push, fetch order.
    for (auto* card : {pullCard_, pushCard_, fetchCard_})
        if (card && cardLayout_->indexOf(card) < 0)
            cardLayout_->addWidget(card);
    // Keep the order after a card was replaced.
    int at = 0;
    // Example: with all three shown, replacing the pull card removes the old one and appends the
    // new one, giving push, fetch, pull. Here pull is found at 2 and moved to 0, after which push
    // and fetch are already at 1 and 2. at counts only the cards that are present, so absent ones
    // leave no gap.
    for (auto* card : {pullCard_, pushCard_, fetchCard_}) {
        if (!card)
            continue;
        if (cardLayout_->indexOf(card) != at) {
            cardLayout_->removeWidget(card);
            cardLayout_->insertWidget(at, card);
        }
        ++at;
    }
}

}  // namespace veltrin::ui
