// merge prints the outcome and the commit or the conflicted paths, with
// exit statuses 0, 1 and 128; merge-base prints what git merge-base --all
// prints.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

// "base" adds a.txt and b.txt, and branch clean changes a.txt. Branch clash starts at main before
// main's own commit and changes b.txt; main then changes b.txt differently. So clean merges
// cleanly and clash conflicts on b.txt.
TEST(MergeCommand, PrintsOutcomesAndBases) {
    veltrin::testing::TempDir dir;
    const auto repo = dir / "repo";
    veltrin::testing::gitInit(repo);
    git(repo, {"config", "user.name", "M E Rger"});
    git(repo, {"config", "user.email", "merger@example.com"});
    writeFile(repo / "a.txt", "a\n");
    writeFile(repo / "b.txt", "b\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-qm", "base"});
    git(repo, {"checkout", "-qb", "clean"});
    writeFile(repo / "a.txt", "a clean\n");
    git(repo, {"commit", "-qam", "clean"});
    git(repo, {"checkout", "-qb", "clash", "main"});
    writeFile(repo / "b.txt", "b clash\n");
    git(repo, {"commit", "-qam", "clash"});
    git(repo, {"checkout", "-q", "main"});
    writeFile(repo / "b.txt", "b main\n");
    git(repo, {"commit", "-qam", "main"});

    // main and clean share one merge base, "base", and the output must match git's.
    auto result = runCommand(mergeBaseCommand, repo, {"--all", "main", "clean"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.out, git(repo, {"merge-base", "--all", "main", "clean"}));

    // The merge commit's subject comes from the message "Merge clean\n" that mergeCommand builds.
    result = runCommand(mergeCommand, repo, {"clean"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.out, "merged\n" + git(repo, {"rev-parse", "HEAD"}));
    EXPECT_EQ(gitLine(repo, {"log", "-1", "--format=%s"}), "Merge clean");

    // Merging the same branch again finds it already in HEAD's history, so only the outcome line
    // is printed and no commit.
    result = runCommand(mergeCommand, repo, {"clean"});
    EXPECT_EQ(result.out, "alreadyUpToDate\n");
    EXPECT_EQ(result.status, 0);

    result = runCommand(mergeCommand, repo, {"clash"});
    EXPECT_EQ(result.status, 1) << result.error;
    EXPECT_EQ(result.out, "conflicted\nb.txt\n");

    // The conflicted merge left in place blocks another merge, which fails with status 128.
    result = runCommand(mergeCommand, repo, {"clash"});
    EXPECT_EQ(result.status, 128);
    EXPECT_EQ(result.error, "Bad state: a merge is already in progress");
    // A name that does not resolve fails with 128; no argument is a usage error, status 2.
    EXPECT_EQ(runCommand(mergeCommand, repo, {"nothing"}).status, 128);
    EXPECT_EQ(runCommand(mergeCommand, repo, {}).status, 2);
}

}  // namespace
}  // namespace veltrin::tool
