// DetailPane: the right-hand side of the main page. It shows what the
// state has selected — a hint while nothing is, a repository's overview, a
// file, a commit or a submodule — and follows every notification in place: a view
// stays (with its open tab, scroll positions and typed text) as long as
// the selection keeps its kind.
#pragma once

#include <QWidget>

#include <optional>

#include "app/state/veltrin_state.h"

class QStackedWidget;

namespace veltrin::ui {

class CommitView;
class FileDetail;
class HintLabel;
class RepositoryOverview;
class SubmoduleView;

class DetailPane : public QWidget {
    Q_OBJECT
public:
    explicit DetailPane(VeltrinState& state, QWidget* parent = nullptr);

    // The views shown now; null when the selection is of another kind.
    RepositoryOverview* overview() const { return overview_; }
    FileDetail* fileDetail() const { return file_; }
    CommitView* commitView() const { return commit_; }
    SubmoduleView* submoduleView() const { return submodule_; }

private:
    void update_();
    // Lets go of the views the selection does not need any more.
    void dropViewsExcept(const QWidget* keep);

    VeltrinState& state_;
    QStackedWidget* stack_;
    HintLabel* nothing_;
    RepositoryOverview* overview_ = nullptr;
    FileDetail* file_ = nullptr;
    CommitView* commit_ = nullptr;
    SubmoduleView* submodule_ = nullptr;
    std::optional<FileSelected> shownFile_;
};

}  // namespace veltrin::ui
