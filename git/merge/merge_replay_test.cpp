// Replays the merges of a generated history: each merge commit's parents
// merged again by us and by git merge-tree --write-tree. Where both merge
// cleanly the trees must be equal. Three branches edit, add, delete, move
// and chmod files and merge each other (criss-cross included); the history
// is made in memory and written by one git fast-import, each merge commit
// taking a path-by-path merge that keeps the receiving branch's file where
// both sides changed it. VELTRIN_MERGE_REPLAY_MERGES sets the number of
// merge attempts (default 24); the counts are printed, and with the
// variable set, the merges only git settles.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "git/merge/merge.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"
#include "git/testing/fast_import.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
namespace fs = std::filesystem;

// Equality compares content and mode, so a mode-only change counts as a change both in commit()
// and in mergedTree.
struct File {
    std::string content;
    std::string mode = "100644";
    friend bool operator==(const File&, const File&) = default;
};
using Tree = std::map<std::string, File>;

// Keeps every commit's tree and parents in memory by fast-import mark, so ancestry and merge trees
// are computed without asking git; the fixed seed makes each run build the same history.
class HistoryMaker {
public:
    // Marks of the merge commit, its first parent and its second parent.
    struct Merge {
        int mark, ours, theirs;
    };

    // Writes the history into `repo` and answers its merges as commit ids.
    std::vector<std::array<std::string, 3>> make(const fs::path& repo, int merges) {
        // Thirty files of sixty distinct lines each; those with f divisible by 3 sit at the top
        // level and the rest under src/, e.g. f0.txt and src/f1.txt.
        Tree base;
        for (int f = 0; f < 30; ++f) {
            std::string text;
            for (int line = 0; line < 60; ++line)
                text += "file " + std::to_string(f) + " line " + std::to_string(line) + "\n";
            base[(f % 3 ? "src/" : "") + std::string("f") + std::to_string(f) + ".txt"] = {text};
        }
        const auto root = commit("main", {}, base, "base");
        const std::vector<std::string> branches{"main", "left", "right"};
        for (const auto& branch : branches)
            tips_[branch] = root;
        for (int m = 0; m < merges; ++m) {
            const auto& into = branches[next(3)];
            auto from = branches[next(3)];
            // On a clash, `from` moves 1 or 2 places past `into`'s index, so it is always another
            // branch; e.g. into at index 2 with next(2) = 1 gives (1 + 1 + 2) % 3 = 1.
            if (from == into)
                from = branches[(next(2) + 1 + std::size_t(&into - &branches[0])) % 3];
            // One to three commits of one to four edits each land on `into` before it merges.
            for (auto commits = 1 + next(3); commits > 0; --commits) {
                // A copy, so the edits never change the tree already recorded for the tip.
                auto tree = trees_[std::size_t(tips_[into])];
                for (auto edits = 1 + next(4); edits > 0; --edits)
                    edit(tree);
                tips_[into] = commit(into, {tips_[into]}, tree, into + " " + std::to_string(m));
            }
            // A branch with nothing new to merge makes no merge commit.
            if (ancestors(tips_[into]).count(tips_[from]))
                continue;
            // Both tips are read before `tips_[into]` is replaced by the merge commit.
            const auto ours = tips_[into], theirs = tips_[from];
            tips_[into] = commit(into, {ours, theirs}, mergedTree(ours, theirs), "merge " + from);
            merges_.push_back({tips_[into], ours, theirs});
        }
        // Written by a single fast-import run; the ids it answers are indexed by mark.
        const auto ids = import_.run(repo);
        std::vector<std::array<std::string, 3>> out;
        for (const auto& merge : merges_)
            out.push_back({ids[std::size_t(merge.mark)], ids[std::size_t(merge.ours)],
                           ids[std::size_t(merge.theirs)]});
        return out;
    }

private:
    // The answer lies in [0, bound); a zero bound would divide by zero, which edit() avoids.
    std::size_t next(std::size_t bound) { return std::size_t(random_() % bound); }

    void edit(Tree& tree) {
        // Kind 0 deletes, 1 moves, 2 adds, 3 flips the mode, and the other sixteen of twenty edit
        // a line; deletion needs more than four files, so the tree never empties and
        // next(tree.size()) always has a file to pick.
        const auto kind = next(20);
        auto at = tree.begin();
        std::advance(at, std::ptrdiff_t(next(tree.size())));
        const auto path = at->first;
        if (kind == 0 && tree.size() > 4) {
            tree.erase(at);
        } else if (kind == 1) {
            // Skipped when the target exists, as when two files share a name or the file is
            // already under moved/.
            const auto target = "moved/" + fs::path(path).filename().string();
            if (!tree.count(target)) {
                tree[target] = at->second;
                tree.erase(path);
            }
        } else if (kind == 2) {
            // counter_ is shared by new file names and edited lines, so every added name and line
            // is distinct.
            tree["new" + std::to_string(counter_++) + ".txt"] = {"new\n"};
        } else if (kind == 3) {
            at->second.mode = next(2) ? "100755" : "100644";
        } else {
            std::vector<std::string> lines;
            std::istringstream in(at->second.content);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            // An empty file forces an insertion at 0, since next(0) cannot be called and there is
            // no line to delete or change.
            const auto where = lines.empty() ? 0 : next(lines.size());
            const auto change = next(3);
            if (change == 0 || lines.empty())
                lines.insert(lines.begin() + std::ptrdiff_t(where),
                             "added " + std::to_string(counter_++));
            else if (change == 1)
                lines.erase(lines.begin() + std::ptrdiff_t(where));
            else
                lines[where] = "changed " + std::to_string(counter_++);
            // Rebuilt with a line feed after every line, the last one included.
            at->second.content.clear();
            for (const auto& line : lines)
                at->second.content += line + "\n";
        }
    }

    // fast-import gets only the difference from the first parent: a deletion for each path that is
    // gone, and content with mode for each new or changed one; the full tree and the parents are
    // then stored under the returned mark.
    int commit(const std::string& branch, const std::vector<int>& parents, const Tree& tree,
               const std::string& message) {
        testing::FileChanges changes;
        const Tree empty;
        // A root commit is compared with an empty tree, so every file is written.
        const auto& previous = parents.empty() ? empty : trees_[std::size_t(parents[0])];
        for (const auto& [path, file] : previous) {
            if (!tree.count(path))
                changes[path] = {std::nullopt};
        }
        for (const auto& [path, file] : tree) {
            const auto old = previous.find(path);
            if (old == previous.end() || !(old->second == file))
                changes[path] = {file.content, file.mode};
        }
        const auto mark = import_.commit("refs/heads/" + branch, parents, changes, message);
        trees_.resize(std::size_t(mark) + 1);
        trees_[std::size_t(mark)] = tree;
        parents_.resize(std::size_t(mark) + 1);
        parents_[std::size_t(mark)] = parents;
        return mark;
    }

    // The commit itself included, following every parent, not only the first.
    std::set<int> ancestors(int mark) const {
        std::set<int> seen;
        std::vector<int> stack{mark};
        while (!stack.empty()) {
            const auto at = stack.back();
            stack.pop_back();
            if (seen.insert(at).second)
                stack.insert(stack.end(), parents_[std::size_t(at)].begin(),
                             parents_[std::size_t(at)].end());
        }
        return seen;
    }

    // Path by path against the newest common ancestor: theirs' entry where
    // ours kept the base's, else ours' (so ours wins where both changed).
    Tree mergedTree(int ours, int theirs) const {
        const auto left = ancestors(ours), right = ancestors(theirs);
        // The largest common mark is taken as the newest common ancestor.
        int base = 0;
        for (auto mark : left) {
            if (right.count(mark))
                base = std::max(base, mark);
        }
        const auto& b = trees_[std::size_t(base)];
        const auto& o = trees_[std::size_t(ours)];
        const auto& t = trees_[std::size_t(theirs)];
        const auto entry = [](const Tree& tree, const std::string& path) {
            const auto found = tree.find(path);
            return found == tree.end() ? std::optional<File>() : found->second;
        };
        std::set<std::string> paths;
        for (const auto* tree : {&b, &o, &t}) {
            for (const auto& [path, file] : *tree)
                paths.insert(path);
        }
        Tree merged;
        for (const auto& path : paths) {
            const auto inOurs = entry(o, path), inTheirs = entry(t, path);
            // Where ours equals the base, theirs wins even when it is absent, which carries their
            // deletion over; otherwise ours is kept. A path absent from the result is left out of
            // the tree.
            const auto result = inOurs == entry(b, path) ? inTheirs : inOurs;
            if (result)
                merged[path] = *result;
        }
        return merged;
    }

    testing::FastImport import_;
    std::vector<Tree> trees_;                // by mark
    std::vector<std::vector<int>> parents_;  // by mark
    std::map<std::string, int> tips_;
    std::vector<Merge> merges_;
    std::mt19937 random_{20261217};
    int counter_ = 0;
};

TEST(MergeReplay, CleanMergesEqualGits) {
    const char* size = std::getenv("VELTRIN_MERGE_REPLAY_MERGES");
    // Without the variable, 24 merge attempts; fewer merges result when a branch has nothing new
    // to merge.
    const int merges = size ? std::atoi(size) : 24;
    testing::TempDir dir;
    const auto repo = dir / "repo";
    testing::gitInit(repo);
    // merge commits a clean result and refuses without a configured user.name and user.email.
    git(repo, {"config", "user.name", "Re Player"});
    git(repo, {"config", "user.email", "replay@example.com"});
    const auto history = HistoryMaker().make(repo, merges);

    // git's merges of every parent pair, from one process.
    std::string pairs;
    for (const auto& [merge, ours, theirs] : history)
        pairs += ours + " " + theirs + "\n";
    // All pairs go to one merge-tree --stdin process; -z separates every field with a NUL.
    std::istringstream gitMerges(
        git(repo, {"merge-tree", "--write-tree", "--stdin", "-z", "--name-only", "--no-messages"},
            pairs));

    int bothClean = 0, oursOnly = 0, gitOnly = 0, neither = 0;
    for (const auto& [merge, ours, theirs] : history) {
        std::string gitStatus, gitTree;
        // Per merge, a status field, the tree id, then conflicted names ended by an empty field.
        // The code reads status "1" as clean.
        std::getline(gitMerges, gitStatus, '\0');
        std::getline(gitMerges, gitTree, '\0');
        // Only skips the conflicted names so the next merge's fields line up.
        for (std::string path; std::getline(gitMerges, path, '\0') && !path.empty();)
            continue;
        const bool gitClean = gitStatus == "1";

        // Back to ours, whatever the previous merge left behind.
        fs::remove(repo / ".git" / "MERGE_HEAD");
        fs::remove(repo / ".git" / "MERGE_MSG");
        // The forced detached checkout and the clean leave no local changes, which merge would
        // refuse.
        git(repo, {"checkout", "-q", "-f", "--detach", ours});
        git(repo, {"clean", "-q", "-fdx"});
        // Opened anew after git has moved HEAD and rewritten the work tree.
        auto repository = Repository::discover(repo);
        const auto result = veltrin::merge(*repository, ObjectId::fromHex(theirs), "replay\n");
        // `into` always gains commits before merging, and merges already reached from ours are
        // skipped, so up-to-date and fast-forward results do not arise here.
        const bool oursClean = result.outcome == MergeOutcome::merged;
        if (oursClean && gitClean) {
            ++bothClean;
            // The merge commit's tree must equal the tree git wrote for the same pair.
            const auto tree = repository->objects().readTyped<Commit>(*result.commit).tree;
            EXPECT_EQ(tree.hex(), gitTree) << "merge " << merge;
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
    }
    std::cout << "replayed " << history.size() << " merges: both clean " << bothClean
              << ", only ours clean " << oursOnly << ", only git clean " << gitOnly << ", neither "
              << neither << "\n";
    EXPECT_GT(bothClean, 0);
    // More than half of the attempts must have produced a merge commit to replay.
    EXPECT_GT(int(history.size()), merges / 2);
}

}  // namespace
}  // namespace veltrin
