// Replays the merges of a history made with git: each merge commit's
// parents merged again by us and by git merge-tree --write-tree. Where both
// merge cleanly the trees must be equal. The history is generated: three
// branches editing, adding, deleting, renaming and chmodding files and
// merging each other (criss-cross included), git settling its conflicts in
// favour of the branch merged into. VELTRIN_MERGE_REPLAY_MERGES sets the
// number of merge attempts (default 24); the counts are printed, and
// with the variable set, the merges only git settles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>

#include "git/merge/merge.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

class HistoryMaker {
public:
    explicit HistoryMaker(fs::path repo) : repo_(std::move(repo)) {}

    void make(int merges) {
        testing::gitInit(repo_);
        for (int f = 0; f < 30; ++f) {
            std::string text;
            for (int line = 0; line < 60; ++line)
                text += "file " + std::to_string(f) + " line " + std::to_string(line) + "\n";
            writeFile(repo_ / fileName(f), text);
            files_.push_back(fileName(f));
        }
        commit("base");
        const std::vector<std::string> branches{"main", "left", "right"};
        git(repo_, {"branch", "left"});
        git(repo_, {"branch", "right"});
        std::string current = "main";
        for (int m = 0; m < merges; ++m) {
            const auto& into = branches[next(3)];
            auto from = branches[next(3)];
            if (from == into)
                from = branches[(next(2) + 1 + std::size_t(&into - &branches[0])) % 3];
            git(repo_, {"checkout", "-q", into});
            refreshFiles();
            for (auto commits = 1 + next(3); commits > 0; --commits) {
                for (auto edits = 1 + next(4); edits > 0; --edits)
                    edit();
                commit(into + " " + std::to_string(m));
            }
            mergeFrom(from);
        }
    }

private:
    static std::string fileName(int f) {
        return (f % 3 ? "src/" : "") + std::string("f") + std::to_string(f) + ".txt";
    }

    std::size_t next(std::size_t bound) { return std::size_t(random_() % bound); }

    void refreshFiles() {
        files_.clear();
        std::istringstream in(git(repo_, {"ls-files"}));
        for (std::string line; std::getline(in, line);)
            files_.push_back(line);
    }

    void edit() {
        const auto kind = next(20);
        const auto& path = files_[next(files_.size())];
        if (kind == 0 && files_.size() > 4) {
            git(repo_, {"rm", "-q", path});
        } else if (kind == 1) {
            const auto target = "moved/" + fs::path(path).filename().string();
            if (!fs::exists(repo_ / target)) {
                fs::create_directories(repo_ / "moved");
                git(repo_, {"mv", path, target});
            }
        } else if (kind == 2) {
            writeFile(repo_ / ("new" + std::to_string(counter_++) + ".txt"), "new\n");
        } else if (kind == 3) {
            git(repo_, {"update-index", "--chmod=" + std::string(next(2) ? "+x" : "-x"), path});
        } else {
            auto text = readFile(repo_ / path);
            std::vector<std::string> lines;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            const auto at = lines.empty() ? 0 : next(lines.size());
            const auto change = next(3);
            if (change == 0 || lines.empty())
                lines.insert(lines.begin() + std::ptrdiff_t(at),
                             "added " + std::to_string(counter_++));
            else if (change == 1)
                lines.erase(lines.begin() + std::ptrdiff_t(at));
            else
                lines[at] = "changed " + std::to_string(counter_++);
            text.clear();
            for (const auto& line : lines)
                text += line + "\n";
            writeFile(repo_ / path, text);
        }
        refreshFiles();
    }

    void commit(const std::string& message) {
        git(repo_, {"add", "-A"});
        git(repo_, {"commit", "-q", "--allow-empty", "-m", message});
    }

    void mergeFrom(const std::string& branch) {
        const auto merged = testing::runProcess(
            repo_, "git",
            {"merge", "-q", "--no-ff", "-X", "ours", "-m", "merge " + branch, branch});
        if (merged.status != 0) {
            // What -X ours cannot settle (a file changed on one side and
            // deleted or renamed on the other): keep what is in the work tree.
            git(repo_, {"add", "-A"});
            git(repo_, {"commit", "-q", "--no-edit"});
        }
    }

    fs::path repo_;
    std::mt19937 random_{20261217};
    std::vector<std::string> files_;
    int counter_ = 0;
};

TEST(MergeReplay, CleanMergesEqualGits) {
    const char* size = std::getenv("VELTRIN_MERGE_REPLAY_MERGES");
    const int merges = size ? std::atoi(size) : 24;
    testing::TempDir dir;
    const auto source = dir / "source";
    HistoryMaker(source).make(merges);

    const auto replay = dir / "replay";
    git(dir.path(), {"clone", "-q", "--no-checkout", source.string(), replay.string()});
    git(replay, {"config", "user.name", "Re Player"});
    git(replay, {"config", "user.email", "replay@example.com"});

    int total = 0, bothClean = 0, oursOnly = 0, gitOnly = 0, neither = 0;
    std::istringstream list(git(source, {"rev-list", "--merges", "--parents", "--all"}));
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string merge, ours, theirs;
        words >> merge >> ours >> theirs;
        ++total;
        const auto gits =
            testing::runProcess(replay, "git", {"merge-tree", "--write-tree", ours, theirs});
        ASSERT_LE(gits.status, 1) << gits.err;
        const bool gitClean = gits.status == 0;

        git(replay, {"checkout", "-q", "-f", "--detach", ours});
        git(replay, {"clean", "-q", "-fdx"});
        auto repository = Repository::discover(replay);
        const auto result = veltrin::merge(*repository, ObjectId::fromHex(theirs), "replay\n");
        const bool oursClean = result.outcome == MergeOutcome::merged;
        if (oursClean && gitClean) {
            ++bothClean;
            const auto tree = repository->objects().readTyped<Commit>(*result.commit).tree;
            EXPECT_EQ(tree.hex(), gits.out.substr(0, 40)) << "merge " << merge;
        } else if (oursClean) {
            ++oursOnly;
        } else if (gitClean) {
            ++gitOnly;
            if (size) {
                std::cout << "only git merges " << merge << " cleanly; ours conflicts on";
                for (const auto& path : result.conflicts)
                    std::cout << " " << path;
                std::cout << "\n";
            }
        } else {
            ++neither;
        }
        if (!oursClean) {
            // Settle the conflicts so that the next checkout may run.
            git(replay, {"reset", "-q", "--hard"});
        }
    }
    std::cout << "replayed " << total << " merges: both clean " << bothClean << ", only ours clean "
              << oursOnly << ", only git clean " << gitOnly << ", neither " << neither << "\n";
    EXPECT_GT(bothClean, 0);
    // A branch with nothing new to merge makes no merge commit.
    EXPECT_GT(total, merges / 2);
}

}  // namespace
}  // namespace veltrin
