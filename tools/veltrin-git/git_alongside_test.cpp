// git working on the same repository at the same time: while veltrin-git
// stages, commits and fetches in a loop, git commits, packs references,
// repacks everything and fetches beside it. Neither side may corrupt the
// repository (git fsck stays clean), our commits that succeed stay in the
// history, and every failure of ours is a refusal that protects git's
// work: a lock git holds, reported as such rather than overwritten; a
// reference git moved since we read it; or, after such a refusal, nothing
// left to commit.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/child_process.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

TEST(GitAlongside, NeitherSideCorruptsTheOther) {
    testing::TempDir dir;
    const auto remote = dir / "remote";
    const auto repo = dir / "repo";
    testing::gitInit(remote);
    for (int i = 0; i < 120; ++i)
        writeFile(remote / ("f" + std::to_string(i)), std::to_string(i) + "\n");
    git(remote, {"add", "-A"});
    git(remote, {"commit", "-q", "-m", "first"});
    git(dir.path(), {"clone", "-q", remote.string(), repo.string()});
    git(repo, {"config", "user.name", "Our Side"});
    git(repo, {"config", "user.email", "ours@example.com"});
    git(repo, {"config", "gc.auto", "20"});  // so that gc --auto really packs
    writeFile(repo / "theirs.txt", "\n");
    git(repo, {"add", "theirs.txt"});
    git(repo, {"commit", "-q", "-m", "their file"});

    constexpr int kRounds = 10;
    std::atomic<bool> oursDone = false;
    std::thread theirs([&] {
        const std::vector<std::vector<std::string>> commands = {
            {"commit", "-q", "-m", "theirs", "--only", "theirs.txt"},
            {"gc", "--auto", "--quiet"},
            {"repack", "-a", "-d", "-q"},
            {"pack-refs", "--all"},
            {"fetch", "-q", "origin"},
        };
        for (int i = 0; !oursDone; ++i) {
            // Their commits take their own file only, not what we staged.
            writeFile(repo / "theirs.txt", std::to_string(i) + "\n");
            if (i % 5 == 4) {
                writeFile(remote / ("g" + std::to_string(i)), std::to_string(i) + "\n");
                git(remote, {"add", "-A"});
                git(remote, {"commit", "-q", "-m", "remote " + std::to_string(i)});
            }
            // git may meet a lock of ours; that is its business.
            testing::runProcess(repo, "git", commands[std::size_t(i) % commands.size()]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    std::vector<std::string> ourCommits;
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto name = "ours" + std::to_string(round);
        writeFile(repo / name, name + "\n");
        const std::vector<std::vector<std::string>> steps = {
            {"add", name}, {"commit", "-m", name}, {"fetch", "origin"}};
        for (const auto& step : steps) {
            const auto run = runBounded(repo, step, {}, {120, 384});
            if (run.status == 0) {
                if (step[0] == "commit")
                    ourCommits.push_back(name);
                continue;
            }
            const bool refusal = run.err.find(".lock") != std::string::npos ||
                                 run.err.find(" moved to ") != std::string::npos ||
                                 run.err.find("nothing is staged") != std::string::npos;
            EXPECT_TRUE(refusal) << step[0] << " failed otherwise: " << run.describe();
            ++refused;
        }
    }
    oursDone = true;
    theirs.join();

    const auto fsck = testing::runProcess(repo, "git", {"fsck", "--full", "--no-progress"});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    const auto log = git(repo, {"log", "--format=%s", "HEAD"});
    for (const auto& subject : ourCommits)
        EXPECT_NE(log.find(subject + "\n"), std::string::npos) << subject << " was lost";
    EXPECT_FALSE(ourCommits.empty());
    std::cout << kRounds << " rounds beside git: " << ourCommits.size() << " commits of ours, "
              << refused << " steps refused to protect git's work\n";
}

}  // namespace
}  // namespace veltrin::tool
