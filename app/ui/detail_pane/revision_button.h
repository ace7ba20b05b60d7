// RevisionButton: shows which revision a repository is browsed at (its
// label and a drop-down arrow) and opens a menu of the revisions to look
// at instead: the working tree, HEAD, the branches and the first 20 tags.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <string>
#include <vector>

#include "app/worker/browsing_records.h"
#include "app/worker/revision.h"

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class RevisionButton : public QToolButton {
    Q_OBJECT
public:
    // At most this many tags are offered.
    static constexpr std::size_t kMaxTags = 20;

    RevisionButton(VeltrinState& state, std::string repository, QWidget* parent = nullptr);

    // Shows `revision` and offers the branches and tags of `summary`.
    void setChoices(const Revision& revision, const RepositorySummary& summary);
    // The menu that is open, if any.
    QMenu* openedMenu() const { return menu_; }

private:
    void openMenu();

    VeltrinState& state_;
    std::string repository_;
    std::vector<std::string> branches_;
    std::vector<std::string> tags_;
    QPointer<QMenu> menu_;
};

}  // namespace veltrin::ui
