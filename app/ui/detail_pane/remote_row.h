// RemoteRow: one remote in the Remotes tab: a folder or cloud icon, the
// name with the divergence mark (how far the current branch is ahead of
// and behind the remote's copy, as of the last fetch), the URL, the
// progress line of a transfer running for it, and the fetch, pull, push
// and remove buttons. While a transfer runs its button turns into a
// spinner whose tooltip is the progress; clicking the spinner cancels it.
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "app/state/remote_transfers.h"
#include "app/worker/remote_records.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class ElidedLabel;
class TransferSpinner;

// The divergence mark's text and tooltip, as shown (arrows as "↑"/"↓").
struct DivergenceText {
    QString text;
    QString tooltip;
};
DivergenceText divergenceText(const RemoteData& remote);

class RemoteRow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string& remote, TransferKind kind)> start;
        std::function<void(TransferKind kind)> cancel;
        std::function<void(const std::string& remote)> remove;
    };

    RemoteRow(Actions actions, QWidget* parent = nullptr);
    // Shows `remote` of `repository` and what runs for it in `state`.
    void show_(const RemoteData& remote, const VeltrinState& state, const std::string& repository);

    const RemoteData& remote() const { return remote_; }
    // The fetch, pull or push button, and its spinner.
    QToolButton* button(TransferKind kind) const;
    TransferSpinner* spinner(TransferKind kind) const;
    QToolButton* removeButton() const { return remove_; }
    QWidget* mark() const { return mark_; }
    QLabel* progress() const { return progress_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void showMark();
    void paintArrow(QLabel* label);
    void applyTheme();

    Actions actions_;
    RemoteData remote_;
    bool shown_ = false;
    QLabel* icon_;
    ElidedLabel* name_;
    QWidget* mark_;
    QHBoxLayout* markLayout_;
    ElidedLabel* url_;
    QLabel* progress_;
    std::array<QToolButton*, 3> buttons_;
    std::array<TransferSpinner*, 3> spinners_;
    QToolButton* remove_;
    bool theming_ = false;
};

}  // namespace veltrin::ui
