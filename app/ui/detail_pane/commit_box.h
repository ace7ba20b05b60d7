// CommitBox: the bottom of a repository's Staged tab — the card naming the
// last commit made (until dismissed), the message field, the identity
// commits are made with, and the commit button. The message typed stays as
// long as the box exists; it is cleared once a commit is made.
#pragma once

#include <QFrame>

#include <string>

#include <QCoro/QCoroTask>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class ElidedLabel;
class TextColor;

// "Committing…" while a commit is made, else "Commit 1 file" or
// "Commit N files".
QString commitButtonText(int staged, bool committing);

class CommitBox : public QFrame {
    Q_OBJECT
public:
    CommitBox(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    // Follows the state: hidden while the staging area is not loaded.
    void update_();

    QPlainTextEdit* messageField() const { return message_; }
    QPushButton* commitButton() const { return commit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> commit();
    void fitMessageHeight();
    void restyle();

    VeltrinState& state_;
    std::string repository_;
    QWidget* cardHolder_ = nullptr;
    QFrame* card_;
    QLabel* tick_;
    QLabel* committed_;
    ElidedLabel* summary_;
    QToolButton* dismiss_;
    QPlainTextEdit* message_;
    ElidedLabel* identity_;
    TextColor* identityColor_ = nullptr;
    QPushButton* commit_;
    bool identityMissing_ = false;
};

}  // namespace veltrin::ui
