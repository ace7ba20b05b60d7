// BranchesPage: the Branches tab of a repository's overview: the heading
// with the number of branches, then one row per local branch in the
// summary's order (the checked-out one marked), each with a menu to rename
// or delete it; or a line saying there are none yet. Follows the summary
// in place through update_().
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class Heading;

class BranchesPage : public QWidget {
    Q_OBJECT
public:
    BranchesPage(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    void update_();

    Heading* heading() const { return heading_; }
    // The menu button of each row, in order.
    const std::vector<QToolButton*>& menuButtons() const { return menuButtons_; }
    // The menu of `branch` (not shown; deleted once hidden).
    QMenu* menuFor(const std::string& branch);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    VeltrinState& state_;
    std::string repository_;
    Heading* heading_;
    QLabel* empty_;
    QWidget* rows_;
    QVBoxLayout* rowLayout_;
    std::vector<QToolButton*> menuButtons_;
    std::vector<QLabel*> icons_;
    // What the rows show: the branches and the checked-out one.
    std::vector<std::string> branches_;
    std::string current_;
    bool built_ = false;
};

}  // namespace veltrin::ui
