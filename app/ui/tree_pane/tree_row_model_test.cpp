// The row model reports only what changed between two snapshots, so the
// view keeps its scroll position and current row.
#include "app/ui/tree_pane/tree_row_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace veltrin::ui {
namespace {

TreeRowModel::Item repositoryItem(const std::string& path) {
    RepositorySummary summary;
    summary.path = path;
    summary.name = path;
    summary.available = true;
    return {TreeRow{0, path, std::nullopt, summary}};
}

TreeRowModel::Item entryItem(const std::string& repository, const std::string& path,
                             int depth = 1) {
    EntryData entry;
    entry.name = path.substr(path.rfind('/') + 1);
    entry.path = path;
    return {TreeRow{depth, repository, entry, std::nullopt}};
}

struct Spies {
    explicit Spies(TreeRowModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset) {}
    QSignalSpy inserted, removed, changed, reset;
};

TEST(TreeRowModelTest, ReportsOnlyTheRowsThatDiffer) {
    TreeRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItems({repositoryItem("r"), repositoryItem("s")});
    const QPersistentModelIndex second = model.index(1);

    Spies expand(model);
    model.setItems(
        {repositoryItem("r"), entryItem("r", "a"), entryItem("r", "b"), repositoryItem("s")});
    ASSERT_EQ(expand.inserted.count(), 1);
    EXPECT_EQ(expand.inserted[0][1].toInt(), 1);
    EXPECT_EQ(expand.inserted[0][2].toInt(), 2);
    EXPECT_EQ(expand.removed.count() + expand.changed.count() + expand.reset.count(), 0);
    EXPECT_EQ(second.row(), 3);  // the row after the block kept its index

    Spies same(model);
    model.setItems(
        {repositoryItem("r"), entryItem("r", "a"), entryItem("r", "b"), repositoryItem("s")});
    EXPECT_EQ(same.inserted.count() + same.removed.count() + same.changed.count(), 0);

    Spies draft(model);
    auto edited = entryItem("r", "b");
    edited.draft = true;
    model.setItems({repositoryItem("r"), entryItem("r", "a"), edited, repositoryItem("s")});
    ASSERT_EQ(draft.changed.count(), 1);
    EXPECT_EQ(draft.changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(draft.changed[0][1].toModelIndex().row(), 2);
    EXPECT_EQ(draft.inserted.count() + draft.removed.count(), 0);
    EXPECT_TRUE(model.index(2).data(TreeRowModel::DraftRole).toBool());

    Spies collapse(model);
    model.setItems({repositoryItem("r"), repositoryItem("s")});
    ASSERT_EQ(collapse.removed.count(), 1);
    EXPECT_EQ(collapse.removed[0][1].toInt(), 1);
    EXPECT_EQ(collapse.removed[0][2].toInt(), 2);
    EXPECT_EQ(collapse.inserted.count() + collapse.reset.count(), 0);
    EXPECT_EQ(second.row(), 1);
}

TEST(TreeRowModelTest, RepositorySubtitles) {
    RepositorySummary summary;
    summary.name = "r";
    summary.available = true;
    EXPECT_EQ(TreeRowModel::subtitleOf(summary), "no branch");
    summary.branch = "main";
    EXPECT_EQ(TreeRowModel::subtitleOf(summary), "main");
    summary.branch.reset();
    summary.detached = true;
    EXPECT_EQ(TreeRowModel::subtitleOf(summary), "detached at ");
    summary.headId = "0123456789abcdef0123456789abcdef01234567";
    EXPECT_EQ(TreeRowModel::subtitleOf(summary), "detached at 01234567");
    EXPECT_EQ(TreeRowModel::subtitleOf(summary.unavailable(UnavailableReason::notARepository)),
              "not a repository");
    EXPECT_EQ(TreeRowModel::subtitleOf(summary.unavailable(UnavailableReason::missing)),
              "unavailable");
}

}  // namespace
}  // namespace veltrin::ui
