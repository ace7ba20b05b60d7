// Crash safety: veltrin-git is killed (SIGKILL) at random moments while it
// stages, commits, writes the configuration, renames a branch, installs a
// fetched pack and checks out. After every kill git must find the
// repository sound (`git fsck --full`, `git status`), and a lock file the
// killed process left behind must be reported by the next operation that
// needs it, never deleted behind the user's back.
//
// The moment of each kill is drawn from a fixed seed, between the time the
// program needs to start and read the repository (measured with a command
// that only reads) and a little past how long that operation last took when
// it ran to the end (a guess that grows while every run is killed), so the
// kills land inside the work rather than in start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <iostream>
#include <random>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/child_process.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::writeFile;

constexpr int kRounds = 200;

void commitAll(const fs::path& repo, const std::string& message) {
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "--allow-empty", "-m", message});
}

// Writes `count` files under `folder` whose text depends on `round`.
void writeFiles(const fs::path& folder, int count, int round) {
    for (int i = 0; i < count; ++i) {
        writeFile(folder / ("d" + std::to_string(i % 7)) / ("f" + std::to_string(i) + ".txt"),
                  "file " + std::to_string(i) + " of round " + std::to_string(round) + "\n" +
                      std::string(std::size_t(200 + i * 13 % 900), char('a' + i % 26)) + "\n");
    }
}

std::vector<fs::path> lockFiles(const fs::path& gitDir) {
    std::vector<fs::path> locks;
    for (const auto& entry : fs::recursive_directory_iterator(gitDir)) {
        if (entry.path().extension() == ".lock")
            locks.push_back(entry.path());
    }
    return locks;
}

struct Operation {
    std::string name;
    // Prepares the round with git and answers veltrin-git's arguments.
    std::function<std::vector<std::string>(int round)> prepare;
};

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(remote());
        writeFiles(remote(), 80, 0);
        writeFile(remote() / "swap/inside.txt", "a file in a folder\n");
        commitAll(remote(), "first");
        git(dir_.path(), {"clone", "-q", remote().string(), repo().string()});
        git(repo(), {"config", "user.name", "Crash Test"});
        git(repo(), {"config", "user.email", "crash@example.com"});
        git(repo(), {"branch", "one"});
        writeFiles(repo(), 60, 1);
        fs::remove_all(repo() / "swap");
        writeFile(repo() / "swap", "a file where a folder was\n");
        commitAll(repo(), "second");
        git(repo(), {"branch", "two"});
    }

    fs::path remote() const { return dir_ / "remote"; }
    fs::path repo() const { return dir_ / "repo"; }

    std::vector<Operation> operations() {
        return {
            {"stage",
             [this](int round) {
                 writeFiles(repo(), 30, round);
                 return std::vector<std::string>{"add", "."};
             }},
            {"commit",
             [](int round) {
                 return std::vector<std::string>{"commit", "-m", "round " + std::to_string(round)};
             }},
            {"config",
             [](int round) {
                 const auto name = "r" + std::to_string(round);
                 return std::vector<std::string>{"remote", "add", name, "/nowhere/" + name};
             }},
            {"rename branch",
             [this](int round) {
                 const auto name = std::to_string(round);
                 git(repo(), {"branch", "t" + name});
                 return std::vector<std::string>{"branch", "-m", "t" + name, "m" + name};
             }},
            {"fetch",
             [this](int round) {
                 // More than a hundred new objects: the fetch installs a pack.
                 writeFiles(remote() / ("r" + std::to_string(round)), 105, round);
                 commitAll(remote(), "remote round " + std::to_string(round));
                 return std::vector<std::string>{"fetch", "origin"};
             }},
            {"checkout",
             [](int round) {
                 return std::vector<std::string>{"checkout", "--force",
                                                 round % 4 < 2 ? "one" : "two"};
             }},
        };
    }

    testing::TempDir dir_;
};

TEST_F(CrashSafety, KilledAtRandomMomentsLeavesASoundRepository) {
    const auto ops = operations();
    std::vector<std::chrono::microseconds> lastTook(ops.size(), std::chrono::milliseconds(300));
    std::chrono::microseconds startUp{0};
    std::mt19937 random(20261217);
    int killed = 0, locksLeft = 0, locksReported = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 20 == 0)
            startUp = runBounded(repo(), {"rev-parse", "HEAD"}).took;
        const auto& op = ops[std::size_t(round) % ops.size()];
        SCOPED_TRACE("round " + std::to_string(round) + ": " + op.name);
        const auto args = op.prepare(round);
        auto& took = lastTook[std::size_t(round) % ops.size()];
        const long earliest = long(startUp.count()) * 9 / 10;
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(
            earliest, std::max(earliest, long(took.count()) * 21 / 20))(random));
        const auto run = runBounded(repo(), args, {}, {60, 384, delay});
        if (run.status == 128 + SIGKILL) {
            ++killed;
            took = took * 5 / 4;  // may be longer than thought: aim later next time
        } else {
            took = run.took;
        }

        const auto fsck = testing::runProcess(repo(), "git", {"fsck", "--full", "--no-progress"});
        ASSERT_EQ(fsck.status, 0) << fsck.out << fsck.err;
        const auto status = testing::runProcess(repo(), "git", {"status", "--porcelain"});
        ASSERT_EQ(status.status, 0) << status.err;

        const auto locks = lockFiles(repo() / ".git");
        if (locks.empty())
            continue;
        ++locksLeft;
        // The same operation again, to the end: it may fail on the lock,
        // naming it, but must not remove a lock it did not take.
        const auto again = runBounded(repo(), args);
        for (const auto& lock : locks)
            EXPECT_TRUE(fs::exists(lock)) << lock << " was removed by " << again.describe();
        if (again.err.find(".lock") != std::string::npos) {
            ++locksReported;
            EXPECT_NE(again.status, 0) << again.describe();
            const bool named = std::any_of(locks.begin(), locks.end(), [&](const fs::path& l) {
                return again.err.find(l.filename().string()) != std::string::npos;
            });
            EXPECT_TRUE(named) << again.describe();
        }
        // What a user does after reading the message.
        for (const auto& lock : locks)
            fs::remove(lock);
    }
    std::cout << kRounds << " rounds: " << killed << " killed before the end, " << locksLeft
              << " left a lock, " << locksReported << " reported by the next run\n";
    EXPECT_GT(killed, kRounds / 4);
    EXPECT_LT(killed, kRounds * 9 / 10);
}

}  // namespace
}  // namespace veltrin::tool
