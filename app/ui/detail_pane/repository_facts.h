// RepositoryFacts: the wrapping row of chips under a repository's header —
// where HEAD is, how many paths changed and are untracked, how many
// branches and tags there are.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "app/worker/browsing_records.h"

class QLabel;

namespace veltrin::ui {

// The chips' texts in order: HEAD ("detached at 1234abcd", "detached at —",
// the branch name or "no branch"), "N changed", "N untracked",
// "1 branch"/"N branches", "1 tag"/"N tags".
std::array<QString, 5> factTexts(const RepositorySummary& summary);

// One chip: an optional icon (18 units) and a text on an outlined,
// rounded background.
class FactChip : public QWidget {
    Q_OBJECT
public:
    explicit FactChip(const QString& icon = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    // Replaces the icon (a chip made without one gets none).
    void setIcon(const QString& icon);
    QString icon() const { return iconName_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    QString iconName_;
    QLabel* icon_ = nullptr;
    QLabel* text_;
};

class RepositoryFacts : public QWidget {
    Q_OBJECT
public:
    explicit RepositoryFacts(QWidget* parent = nullptr);
    // Shows the facts of `summary`; chips whose text is unchanged stay.
    void setSummary(const RepositorySummary& summary);

private:
    std::array<FactChip*, 5> chips_;
};

}  // namespace veltrin::ui
