// The outcome cards of the Remotes tab: what the last pull, push and fetch
// did, each until dismissed. The texts are free functions so they can be
// checked on their own; OutcomeCard draws one card: a flat fill (success,
// neutral or error), the title, one monospace line per reference or path,
// the error in small text, an optional "Force push" button, and a close
// button at the right.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/worker/pull_records.h"
#include "app/worker/push_outcome.h"
#include "app/worker/remote_records.h"

class QPushButton;
class QToolButton;

namespace veltrin::ui {

// A pull is ok with no error (its own or its fetch's), no conflicted path
// and no sign-in wanted.
bool pullIsOk(const PullOutcome& outcome);
// A push is ok with no error, no refused reference and no sign-in wanted.
bool pushIsOk(const PushOutcome& outcome);
// A push can be forced when it has no error and a reference was refused
// for not being a fast-forward.
bool pushCanBeForced(const PushOutcome& outcome);

QString pullTitle(const PullOutcome& outcome);
QString pushTitle(const PushOutcome& outcome);
QString fetchTitle(const FetchOutcome& outcome);

class OutcomeCard : public QFrame {
    Q_OBJECT
public:
    enum class Fill { success, neutral, error };
    struct Content {
        Fill fill = Fill::neutral;
        QString title;
        std::vector<QString> lines;    // monospace, one per reference or path
        std::optional<QString> error;  // small text at the end
        bool canForce = false;         // ends with "Force push"
    };

    OutcomeCard(const Content& content, std::function<void()> dismiss,
                std::function<void()> force = {}, QWidget* parent = nullptr);

    static OutcomeCard* forPull(const PullOutcome& outcome, std::function<void()> dismiss,
                                QWidget* parent = nullptr);
    static OutcomeCard* forPush(const PushOutcome& outcome, std::function<void()> dismiss,
                                std::function<void()> force, QWidget* parent = nullptr);
    static OutcomeCard* forFetch(const FetchOutcome& outcome, std::function<void()> dismiss,
                                 QWidget* parent = nullptr);

    const Content& content() const { return content_; }
    QToolButton* closeButton() const { return close_; }
    // Null unless the push can be forced.
    QPushButton* forceButton() const { return force_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    Content content_;
    std::vector<QWidget*> texts_;
    QToolButton* close_;
    QPushButton* force_ = nullptr;
    bool theming_ = false;
};

}  // namespace veltrin::ui
