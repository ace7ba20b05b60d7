// RemotesPage: the Remotes tab of a repository's overview: the heading
// with the number of remotes and an "Add" button, a busy indicator until
// the list is loaded, one RemoteRow per remote (or a line saying there are
// none), then the cards of the last pull, push and fetch. Follows the
// state in place through update_(): rows are kept while the remotes'
// names stay, so a spinner or an open tooltip is not rebuilt away.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/worker/pull_records.h"
#include "app/worker/push_outcome.h"
#include "app/worker/remote_records.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class Heading;
class OutcomeCard;
class RemoteRow;

class RemotesPage : public QWidget {
    Q_OBJECT
public:
    RemotesPage(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    void update_();

    Heading* heading() const { return heading_; }
    QPushButton* addButton() const { return add_; }
    QWidget* busy() const { return busy_; }
    QLabel* emptyText() const { return empty_; }
    const std::vector<RemoteRow*>& rows() const { return rows_; }
    // The row of the remote named `name`, or null.
    RemoteRow* rowOf(const std::string& name) const;
    // The cards shown, in order (pull, push, fetch, each when present).
    std::vector<OutcomeCard*> cards() const;

private:
    void updateRows(const std::vector<RemoteData>& remotes);
    void updateCards();

    VeltrinState& state_;
    std::string repository_;
    Heading* heading_;
    QPushButton* add_;
    QWidget* busy_;
    QLabel* empty_;
    QVBoxLayout* rowLayout_;
    QVBoxLayout* cardLayout_;
    std::vector<RemoteRow*> rows_;
    OutcomeCard* pullCard_ = nullptr;
    OutcomeCard* pushCard_ = nullptr;
    OutcomeCard* fetchCard_ = nullptr;
    std::optional<PullOutcome> shownPull_;
    std::optional<PushOutcome> shownPush_;
    std::optional<FetchOutcome> shownFetch_;
};

}  // namespace veltrin::ui
