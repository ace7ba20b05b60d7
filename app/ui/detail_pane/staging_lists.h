// The staging lists of a repository's Staged tab: the staged paths and the
// paths not staged yet, each under a heading with its count and a button
// moving all of them, one row per path with a button moving that path.
// Tapping a row opens the file.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/worker/browsing_records.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class ElidedLabel;
class Heading;
class TextColor;

// The state a row shows: in the staged list its staged state; in the other
// its unstaged state, untracked, or else its staged state. None when the
// row has none of these.
std::optional<FileState> shownState(const StatusRow& row, bool staged);
// The label at the left of a row: "U" for a conflicted path, else the
// shown state's label ("" when there is none).
QString rowLabel(const StatusRow& row, bool staged);

// One path: its label in the status colour, the path, and a Stage or
// Unstage button.
class StagingRow : public QWidget {
    Q_OBJECT
public:
    StagingRow(bool staged, std::function<void(const std::string&)> onToggle,
               std::function<void(const std::string&)> onTap, QWidget* parent = nullptr);
    void setRow(const StatusRow& row);
    const StatusRow& row() const { return row_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool staged_;
    std::function<void(const std::string&)> onToggle_;
    std::function<void(const std::string&)> onTap_;
    StatusRow row_;
    QLabel* label_;
    TextColor* labelColor_;
    ElidedLabel* path_;
    QToolButton* button_;
};

class StagingLists : public QWidget {
    Q_OBJECT
public:
    StagingLists(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    // Shows the state's staging area, reusing the rows already there.
    void update_();

private:
    struct Section {
        Heading* heading;
        QPushButton* all;
        QWidget* rows;
        QVBoxLayout* rowLayout;
        std::vector<StagingRow*> shown;
        QLabel* empty;
    };
    Section makeSection(const QString& title, const QString& allText, bool staged,
                        QVBoxLayout* into);
    void fill(Section& section, const std::vector<StatusRow>& rows, bool staged);
    // Moves every path of the list, one after the other.
    QCoro::Task<> setAll(bool staged);

    VeltrinState& state_;
    std::string repository_;
    QWidget* busy_;
    QWidget* lists_;
    Section staged_;
    Section notStaged_;
};

}  // namespace veltrin::ui
