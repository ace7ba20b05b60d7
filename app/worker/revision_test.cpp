/*
 * Tests Revision labels, editability, defaults, equality and hashing, plus which entry kinds
 * expand. Each table case is checked for both label and editability. The unordered set shows that
 * duplicate revisions collapse while a head and a branch carrying the same name stay distinct.
 */
#include "app/worker/revision.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "app/worker/entry_kind.h"

namespace veltrin {
namespace {

TEST(RevisionTest, LabelAndEditable) {
    struct Case {
        Revision revision;
        std::string label;
        bool editable;
    };
    for (const Case& c : {
             Case{Revision::workingTree(), "Working tree", true},
             Case{Revision::head(), "HEAD", false},
             Case{Revision::branch("main"), "main", false},
             Case{Revision{RevisionKind::branch, std::nullopt}, "", false},
         }) {
        EXPECT_EQ(c.revision.label(), c.label);
        EXPECT_EQ(c.revision.editable(), c.editable) << c.label;
    }
    EXPECT_EQ(Revision(), Revision::workingTree());
}

TEST(RevisionTest, EqualWhenKindAndNameAreEqual) {
    std::unordered_set<Revision> revisions{
        Revision::workingTree(),  Revision::head(),        Revision::branch("main"),
        Revision::branch("main"), Revision::branch("dev"), Revision{RevisionKind::head, "main"}};
    // Six inserts with one duplicate branch("main") leave five, so the head carrying "main" counts
    // apart from branch("main").
    EXPECT_EQ(revisions.size(), 5u);
    EXPECT_NE(Revision::branch("main"), (Revision{RevisionKind::head, "main"}));
}

TEST(EntryKindTest, OnlyDirectoriesExpand) {
    EXPECT_TRUE(isExpandable(EntryKind::directory));
    EXPECT_FALSE(isExpandable(EntryKind::file));
    EXPECT_FALSE(isExpandable(EntryKind::submodule));
}

}  // namespace
}  // namespace veltrin
