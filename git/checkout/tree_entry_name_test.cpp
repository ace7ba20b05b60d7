/*
 * Checks isSafeTreeEntryName against names it must refuse and near-misses it must accept.
 */
#include "git/checkout/tree_entry_name.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrin {
namespace {

TEST(TreeEntryName, RefusesNamesThatLeaveTheFolderOrReachAGitFolder) {
    // Refused names: empty and dot names, any letter case of ".git" with trailing dots or spaces,
    // the short name, either separator, stream suffixes and an embedded NUL. The NUL name is built
    // with an explicit length so the NUL survives.
    const std::string refused[] = {"",
                                   ".",
                                   "..",
                                   ".git",
                                   ".GIT",
                                   ".Git.",
                                   ".git ",
                                   ".git. .",
                                   "git~1",
                                   "GIT~1",
                                   "a/b",
                                   "a\\b",
                                   "..\\x",
                                   ".git::$INDEX_ALLOCATION",
                                   ".git:x",
                                   "a/../b",
                                   std::string("a\0b", 3)};
    for (const auto& name : refused)
        EXPECT_FALSE(isSafeTreeEntryName(name)) << name;
    // These only resemble ".git": extra text before or after, a leading space (only trailing
    // spaces are dropped), "..." (only exactly "." and ".." are refused) and a colon in a name
    // other than .git.
    for (const std::string name :
         {"a", ".gitignore", ".github", "git", "x.git", "...", "a:b", ".git~1", "git~2", " .git"})
        EXPECT_TRUE(isSafeTreeEntryName(name)) << name;
}

}  // namespace
}  // namespace veltrin
