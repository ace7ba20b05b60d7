// Merging into the current branch, against histories made with git: the
// edge cases as a table, git's own view of a conflicted merge, concluding
// it with a commit, and the refusals that leave everything as it was.
#include "git/merge/merge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <sstream>

#include "git/base/errors.h"
#include "git/checkout/checkout_conflict_exception.h"
#include "git/index/git_index.h"
#include "git/repository/commit_creation.h"
#include "git/repository/repository.h"
#include "git/testing/fast_import.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;
using testing::readFile;
using testing::writeFile;
namespace fs = std::filesystem;

// Path → content; none deletes the path.
using Changes = std::map<std::string, std::optional<std::string>>;

// A temporary repository made and driven by git itself, with a committer set so that both git and
// merge can write commits.
class MergeRepo {
public:
    // dir_ is declared before repo_ and members are built in declaration order, so dir_ already
    // exists when repo_ is computed from it.
    MergeRepo() : repo_(dir_ / "repo") {
        testing::gitInit(repo_);
        // A configured identity lets merge commit; one refusal case blanks user.name to see merge
        // refuse.
        git(repo_, {"config", "user.name", "M E Rger"});
        git(repo_, {"config", "user.email", "merger@example.com"});
    }

    const fs::path& path() const { return repo_; }

    // Paths come in byte order; nullopt removes the file from the work tree, and commit's "add -A"
    // then records the deletion.
    void apply(const Changes& changes) {
        for (const auto& [path, content] : changes) {
            if (content)
                writeFile(repo_ / path, *content);
            else
                fs::remove(repo_ / path);
        }
    }

    std::string commit(const std::string& message) {
        git(repo_, {"add", "-A"});
        // --allow-empty lets a side with no changes, or a first commit with no files, still get
        // its own commit id.
        git(repo_, {"commit", "-q", "--allow-empty", "-m", message});
        return gitLine(repo_, {"rev-parse", "HEAD"});
    }

    // Commits `base` on main, `theirs` on the branch "theirs" and `ours` on
    // main; answers theirs' commit, with main checked out.
    ObjectId build(const Changes& base, const Changes& ours, const Changes& theirs) {
        apply(base);
        commit("base");
        git(repo_, {"checkout", "-q", "-b", "theirs"});
        apply(theirs);
        const auto id = commit("theirs");
        // Ours is committed after returning to main, so HEAD ends at ours, and base is the only
        // shared ancestor of ours and theirs.
        git(repo_, {"checkout", "-q", "main"});
        apply(ours);
        commit("ours");
        return ObjectId::fromHex(id);
    }

    MergeResult merge(const ObjectId& theirs) {
        // Each merge discovers a new Repository, so this helper carries no Repository object from
        // one call to the next.
        auto repository = Repository::discover(repo_);
        return veltrin::merge(*repository, theirs, "Merge theirs\n");
    }

    // Everything a refused merge must leave as it was.
    std::string snapshot() const {
        // HEAD, index stages with --debug stat fields, status with every untracked file, the
        // unstaged diff and the raw index bytes. --no-optional-locks stops status from refreshing
        // and rewriting the index, which would change the snapshot it takes.
        return git(repo_, {"rev-parse", "HEAD"}) + git(repo_, {"ls-files", "-s", "--debug"}) +
               git(repo_,
                   {"--no-optional-locks", "status", "--porcelain", "--untracked-files=all"}) +
               git(repo_, {"--no-optional-locks", "diff"}) + readFile(repo_ / ".git" / "index");
    }

private:
    testing::TempDir dir_;
    fs::path repo_;
};

// Lines "1" to "10", each ending in "\n", with the numbered ones replaced: tenLines({{4, "four"}})
// gives 1, 2, 3, four, 5 to 10.
std::string tenLines(std::map<int, std::string> changed = {}) {
    std::string text;
    for (int i = 1; i <= 10; ++i)
        text += (changed.count(i) ? changed[i] : std::to_string(i)) + "\n";
    return text;
}

// `conflicts` is the expected list in path order; `after` names only the paths to check, and
// nullopt there means the path must not exist.
struct MergeCase {
    const char* name;
    Changes base, ours, theirs;
    MergeOutcome outcome;
    std::vector<std::string> conflicts;
    Changes after;  // work-tree files expected after the merge
};

TEST(Merge, EdgeCasesAgainstGit) {
    const Changes base{{"a.txt", tenLines()}, {"b.txt", "b\n"}, {"c.txt", "c\n"}};
    // Each string starts with a zero byte, so its length is given; the const char* constructor
    // would stop at the first byte.
    const std::string bin("\0base", 5), binOurs("\0ours", 5), binTheirs("\0theirs", 7);
    // In the conflicted text rows the whole of each side's text lies between the markers, not just
    // the clashing lines, and a side that deleted the file gives nothing between "=======" and the
    // closing marker.
    const MergeCase cases[] = {
        {"only theirs changed a file; only ours another",
         base,
         {{"b.txt", "b ours\n"}},
         {{"a.txt", tenLines({{9, "nine"}})}},
         MergeOutcome::merged,
         {},
         {{"a.txt", tenLines({{9, "nine"}})}, {"b.txt", "b ours\n"}}},
        {"theirs deleted a file ours left alone",
         base,
         {{"b.txt", "b ours\n"}},
         {{"c.txt", std::nullopt}},
         MergeOutcome::merged,
         {},
         {{"c.txt", std::nullopt}}},
        {"lines 2 and 9 merge",
         base,
         {{"a.txt", tenLines({{2, "two"}})}},
         {{"a.txt", tenLines({{9, "nine"}})}},
         MergeOutcome::merged,
         {},
         {{"a.txt", tenLines({{2, "two"}, {9, "nine"}})}}},
        {"insertions among repeated lines placed as git places them",
         {{"r.txt", "f\nb\nc\n"}},
         {{"r.txt", "f\na\nd\nb\nc\nb\nc\n"}},
         {{"r.txt", "c\nf\nb\nf\nb\nc\n"}},
         MergeOutcome::merged,
         {},
         {{"r.txt", "c\nf\nb\nf\na\nd\nb\nc\nb\nc\n"}}},
        {"lines 4 and 5 touch and conflict",
         base,
         {{"a.txt", tenLines({{4, "four"}})}},
         {{"a.txt", tenLines({{5, "five"}})}},
         MergeOutcome::conflicted,
         {"a.txt"},
         {{"a.txt", "<<<<<<< ours\n" + tenLines({{4, "four"}}) + "=======\n" +
                        tenLines({{5, "five"}}) + ">>>>>>> theirs\n"}}},
        {"the same change on both sides is taken once",
         base,
         {{"a.txt", tenLines({{1, "one"}, {4, "four"}})}},
         {{"a.txt", tenLines({{4, "four"}, {9, "nine"}})}},
         MergeOutcome::merged,
         {},
         {{"a.txt", tenLines({{1, "one"}, {4, "four"}, {9, "nine"}})}}},
        {"a binary file changed on both sides is left as it was",
         {{"a.bin", bin}},
         {{"a.bin", binOurs}},
         {{"a.bin", binTheirs}},
         MergeOutcome::conflicted,
         {"a.bin"},
         {{"a.bin", binOurs}}},
        {"changed by ours, deleted by theirs",
         base,
         {{"c.txt", "c ours\n"}},
         {{"c.txt", std::nullopt}},
         MergeOutcome::conflicted,
         {"c.txt"},
         {{"c.txt", "<<<<<<< ours\nc ours\n=======\n>>>>>>> theirs\n"}}},
        {"added on both sides differently",
         base,
         {{"d.txt", "ours\n"}},
         {{"d.txt", "theirs\n"}},
         MergeOutcome::conflicted,
         {"d.txt"},
         {{"d.txt", "<<<<<<< ours\nours\n=======\ntheirs\n>>>>>>> theirs\n"}}},
        {"line endings, a missing last line feed and other bytes are kept",
         {{"e.txt", "x\r\ny\r\n\xe9\r\nw\r\nv"}},
         {{"e.txt", "X\r\ny\r\n\xe9\r\nw\r\nv"}},
         {{"e.txt", "x\r\ny\r\n\xe9\r\nw\r\nV"}},
         MergeOutcome::merged,
         {},
         {{"e.txt", "X\r\ny\r\n\xe9\r\nw\r\nV"}}},
        {"a file in a new folder and a deleted folder",
         {{"old/x.txt", "x\n"}, {"keep.txt", "k\n"}},
         {{"keep.txt", "k ours\n"}},
         {{"old/x.txt", std::nullopt}, {"new/deep/y.txt", "y\n"}},
         MergeOutcome::merged,
         {},
         {{"old/x.txt", std::nullopt}, {"new/deep/y.txt", "y\n"}}},
    };
    // One repository holds every case's history, written by one git
    // process: case i's ours and theirs are the branches ours-i and
    // theirs-i, both children of the case's base.
    MergeRepo repo;
    // Every commit of every case is written by one fast-import process; each commit call answers a
    // mark, and run's result maps the mark to a commit id.
    testing::FastImport history;
    const auto fileChanges = [](const Changes& changes) {
        testing::FileChanges out;
        for (const auto& [path, content] : changes)
            out[path] = {content};
        return out;
    };
    std::vector<std::pair<int, int>> marks;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto n = std::to_string(i);
        // Each case's base is a root commit with no parent, so the cases share no history and each
        // merge base is that case's own base.
        const auto base = history.commit("refs/heads/base-" + n, {}, fileChanges(c.base));
        // Argument evaluation order is unspecified, so ours' and theirs' commits may be made in
        // either order; both only need the same parent.
        marks.emplace_back(history.commit("refs/heads/ours-" + n, {base}, fileChanges(c.ours)),
                           history.commit("refs/heads/theirs-" + n, {base}, fileChanges(c.theirs)));
    }
    const auto ids = history.run(repo.path());
    // git's merges of all the cases, from one process.
    std::string pairs;
    // One "ours theirs" line per case, in case order; merge-tree answers one record per line in
    // that same order.
    for (const auto& [ours, theirs] : marks)
        pairs += ids[ours] + " " + ids[theirs] + "\n";
    // Each record is NUL-separated: 1 for clean or 0 for conflicted, the merged tree id, the
    // conflicted paths, then an empty field; --no-messages leaves out the informational part.
    std::istringstream gitMerges(git(
        repo.path(),
        {"merge-tree", "--write-tree", "--stdin", "-z", "--name-only", "--no-messages"}, pairs));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string gitClean, gitTree;
        // The record is consumed even where only some fields are checked, so the next case reads
        // its own record.
        std::getline(gitMerges, gitClean, '\0');
        std::getline(gitMerges, gitTree, '\0');
        // git's conflicted paths (it may name more of them, as it detects
        // renames) end with an empty field.
        for (std::string path; std::getline(gitMerges, path, '\0') && !path.empty();)
            continue;
        // Ours stays a hex string for comparing with git's output; theirs becomes an ObjectId for
        // merge.
        const auto& ours = ids[marks[i].first];
        const auto theirs = ObjectId::fromHex(ids[marks[i].second]);
        // A conflicted earlier case leaves MERGE_HEAD and MERGE_MSG behind; without removing them
        // merge would refuse with "a merge is already in progress".
        fs::remove(repo.path() / ".git" / "MERGE_HEAD");
        fs::remove(repo.path() / ".git" / "MERGE_MSG");
        // -f throws away the previous case's conflicted index and files, and clean -fdx removes
        // leftovers such as "new/deep" that are untracked on this branch.
        git(repo.path(), {"checkout", "-q", "-f", "ours-" + std::to_string(i)});
        git(repo.path(), {"clean", "-q", "-fdx"});

        const auto result = repo.merge(theirs);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.conflicts, c.conflicts);
        // Only the listed paths are checked; whatever is unlisted must still satisfy the status
        // and diff checks below on a clean merge.
        for (const auto& [path, content] : c.after) {
            if (content)
                EXPECT_EQ(readFile(repo.path() / path), *content) << path;
            else
                EXPECT_FALSE(fs::exists(repo.path() / path)) << path;
        }
        // The commit tree must equal the tree git wrote for the same pair, its parents must be
        // ours then theirs, and its subject must be the message given to merge.
        if (c.outcome == MergeOutcome::merged) {
            ASSERT_TRUE(result.commit);
            // HEAD, its tree (git merges the same commits to the same
            // tree), parents and message.
            EXPECT_EQ(git(repo.path(), {"log", "-1", "--format=%H%n%T%n%P%n%s"}),
                      result.commit->hex() + "\n" + gitTree + "\n" + ours + " " + theirs.hex() +
                          "\nMerge theirs\n");
            // git must agree that the merge is clean, and nothing may be left staged or unstaged.
            EXPECT_EQ(gitClean, "1");
            EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), "");
            EXPECT_EQ(git(repo.path(), {"diff", "HEAD"}), "");
        } else {
            // No commit; HEAD stays at ours, and the state git needs to conclude the merge is
            // written, with MERGE_HEAD holding theirs' id and a line feed.
            EXPECT_FALSE(result.commit);
            EXPECT_EQ(gitClean, "0");
            EXPECT_EQ(gitLine(repo.path(), {"rev-parse", "HEAD"}), ours);
            EXPECT_EQ(readFile(repo.path() / ".git" / "MERGE_HEAD"), theirs.hex() + "\n");
            EXPECT_EQ(readFile(repo.path() / ".git" / "MERGE_MSG"), "Merge theirs\n");
        }
    }
    // Every object the merges wrote, in one check.
    git(repo.path(), {"fsck", "--no-progress"});
}

TEST(Merge, GitReadsAConflictAndTheResolutionCommitsBothParents) {
    MergeRepo repo;
    const auto theirs = repo.build({{"a.txt", tenLines()}, {"b.txt", "b\n"}},
                                   {{"a.txt", tenLines({{4, "four"}})}, {"b.txt", "b ours\n"}},
                                   {{"a.txt", tenLines({{5, "five"}})}, {"c.txt", "c\n"}});
    const auto ours = gitLine(repo.path(), {"rev-parse", "HEAD"});
    const auto result = repo.merge(theirs);
    ASSERT_EQ(result.outcome, MergeOutcome::conflicted);

    // "UU" is git's both-modified state; theirs' clean addition is already staged, and b.txt
    // matches HEAD, so it is not listed.
    EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), "UU a.txt\nA  c.txt\n");
    const auto stages = git(repo.path(), {"ls-files", "-s", "a.txt"});
    // Stages 1, 2 and 3 hold the base, ours and theirs entries of the conflicted path.
    EXPECT_NE(stages.find(" 1\ta.txt"), std::string::npos) << stages;
    EXPECT_NE(stages.find(" 2\ta.txt"), std::string::npos) << stages;
    EXPECT_NE(stages.find(" 3\ta.txt"), std::string::npos) << stages;
    // git diff shows the combined diff of the work-tree file against both
    // sides, markers as added lines.
    const auto diff = git(repo.path(), {"diff"});
    EXPECT_NE(diff.find("diff --cc a.txt"), std::string::npos) << diff;
    EXPECT_NE(diff.find("++<<<<<<< ours"), std::string::npos) << diff;
    EXPECT_NE(diff.find("++>>>>>>> theirs"), std::string::npos) << diff;

    auto repository = Repository::discover(repo.path());
    // While MERGE_HEAD exists a second merge must throw StateError with exactly this text.
    try {
        merge(*repository, theirs, "again\n");
        ADD_FAILURE() << "a second merge ran";
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Bad state: a merge is already in progress");
    }

    // The resolution is made with git, and only then is it committed through commitIndex.
    writeFile(repo.path() / "a.txt", tenLines({{4, "four"}, {5, "five"}}));
    git(repo.path(), {"add", "a.txt"});
    // The message is empty, yet the expected subject is MERGE_MSG's and the parents are HEAD and
    // MERGE_HEAD's commit; MERGE_HEAD must be gone afterwards.
    const auto commit = commitIndex(*repository, "");
    EXPECT_EQ(git(repo.path(), {"log", "-1", "--format=%P%n%s"}),
              ours + " " + theirs.hex() + "\nMerge theirs\n");
    EXPECT_EQ(gitLine(repo.path(), {"rev-parse", "HEAD"}), commit.hex());
    EXPECT_FALSE(fs::exists(repo.path() / ".git" / "MERGE_HEAD"));
    EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), "");
}

TEST(Merge, UpToDateAndFastForward) {
    MergeRepo repo;
    // The first commit has no files, through commit's --allow-empty.
    const auto first = ObjectId::fromHex(repo.commit("one"));
    git(repo.path(), {"checkout", "-q", "-b", "ahead"});
    writeFile(repo.path() / "a.txt", "a\n");
    const auto ahead = ObjectId::fromHex(repo.commit("two"));
    // From "ahead", both its ancestor and itself count as already up to date, so nothing is
    // committed.
    EXPECT_EQ(repo.merge(first).outcome, MergeOutcome::alreadyUpToDate);
    EXPECT_EQ(repo.merge(ahead).outcome, MergeOutcome::alreadyUpToDate);

    git(repo.path(), {"checkout", "-q", "main"});
    // An untracked file that the fast-forward does not touch must stay untracked.
    writeFile(repo.path() / "untracked.txt", "mine\n");
    const auto result = repo.merge(ahead);
    // A fast-forward answers the new commit, theirs, with no conflicts.
    EXPECT_EQ(result, (MergeResult{MergeOutcome::fastForward, ahead, {}}));
    // HEAD must still point at the branch, not at a detached commit, and the branch itself moves.
    EXPECT_EQ(gitLine(repo.path(), {"symbolic-ref", "HEAD"}), "refs/heads/main");
    EXPECT_EQ(gitLine(repo.path(), {"rev-parse", "main"}), ahead.hex());
    EXPECT_EQ(readFile(repo.path() / "a.txt"), "a\n");
    EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), "?? untracked.txt\n");
    EXPECT_EQ(gitLine(repo.path(), {"reflog", "-1", "--format=%gs", "main"}),
              "merge: fast-forward");
}

TEST(Merge, RefusalsLeaveEverythingAsItWas) {
    // A refusal must throw a GitError with exactly `message` and leave the snapshot byte-for-byte
    // equal, with no MERGE_HEAD.
    const auto expectRefused = [](MergeRepo& repo, const ObjectId& theirs,
                                  const std::string& message) {
        const auto before = repo.snapshot();
        try {
            repo.merge(theirs);
            ADD_FAILURE() << "merged: " << message;
        } catch (const GitError& e) {
            EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(repo.snapshot(), before);
        EXPECT_FALSE(fs::exists(repo.path() / ".git" / "MERGE_HEAD"));
    };
    const Changes base{{"a.txt", "a\n"}, {"b.txt", "b\n"}};
    {
        MergeRepo repo;
        // b.txt is refused even though the merged b.txt is ours' version; the last block shows the
        // same change left unstaged and kept.
        const auto theirs = repo.build(base, {{"b.txt", "b ours\n"}}, {{"a.txt", "a theirs\n"}});
        writeFile(repo.path() / "b.txt", "staged\n");
        git(repo.path(), {"add", "b.txt"});
        expectRefused(repo, theirs, "local changes would be overwritten by merge:\n  b.txt");
    }
    {
        MergeRepo repo;
        const auto theirs = repo.build(base, {{"b.txt", "b ours\n"}}, {{"a.txt", "a theirs\n"}});
        // theirs changes a.txt, so an unstaged change of a.txt would be overwritten.
        writeFile(repo.path() / "a.txt", "unstaged\n");
        expectRefused(repo, theirs, "local changes would be overwritten by merge:\n  a.txt");
    }
    {
        MergeRepo repo;
        const auto theirs =
            repo.build(base, {{"b.txt", "b ours\n"}}, {{"new/c.txt", "c\n"}, {"d.txt", "d\n"}});
        // The untracked paths are listed sorted, and the untracked folder "new" is named instead
        // of the file inside it.
        writeFile(repo.path() / "new" / "c.txt", "mine\n");
        writeFile(repo.path() / "d.txt", "mine\n");
        expectRefused(repo, theirs,
                      "untracked files would be overwritten by merge:\n  d.txt\n  new");
    }
    {
        MergeRepo repo;
        const auto theirs = repo.build(base, {{"b.txt", "b ours\n"}}, {{"a.txt", "a theirs\n"}});
        // An empty name in the repository hides any global one.
        git(repo.path(), {"config", "user.name", ""});
        expectRefused(repo, theirs,
                      "Bad state: no user.name and user.email are configured for this repository");
    }
    {
        MergeRepo repo;
        repo.commit("one");
        // The orphan branch starts with no parent, so its commit shares no ancestor with main.
        git(repo.path(), {"checkout", "-q", "--orphan", "other"});
        const auto theirs = ObjectId::fromHex(repo.commit("unrelated"));
        git(repo.path(), {"checkout", "-q", "main"});
        expectRefused(repo, theirs,
                      "Bad state: these histories share no commit, so there is nothing to merge "
                      "against");
    }
    {
        // A change elsewhere stays, and so does its stat data.
        MergeRepo repo;
        const auto theirs = repo.build(base, {{"b.txt", "b ours\n"}}, {{"a.txt", "a theirs\n"}});
        // The merge does not change b.txt, so the unstaged change there stays in the work tree.
        writeFile(repo.path() / "b.txt", "unstaged\n");
        EXPECT_EQ(repo.merge(theirs).outcome, MergeOutcome::merged);
        EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), " M b.txt\n");
        EXPECT_EQ(readFile(repo.path() / "b.txt"), "unstaged\n");
    }
}

TEST(Merge, WritesAsCheckoutDoesAndKeepsStatData) {
    MergeRepo repo;
    // A folder next to the repository; the test fails if the merge writes anything into it.
    const auto outside = repo.path().parent_path() / "outside";
    fs::create_directories(outside);
    writeFile(repo.path() / "a.txt", "a\n");
    writeFile(repo.path() / "run.sh", "echo\n");
    writeFile(repo.path() / "same.txt", "same\n");
    // The committed "dir" is a link to `outside`; theirs makes it a real folder, and the merge
    // must not write file.txt through the link.
    fs::create_directory_symlink(outside, repo.path() / "dir");
    repo.commit("base");
    git(repo.path(), {"checkout", "-q", "-b", "theirs"});
    // theirs: a link added, a file made executable, the link "dir" replaced
    // by a real folder with a file in it.
    fs::create_symlink("a.txt", repo.path() / "link");
    fs::permissions(repo.path() / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
    fs::remove(repo.path() / "dir");
    writeFile(repo.path() / "dir" / "file.txt", "inside\n");
    const auto theirs = ObjectId::fromHex(repo.commit("theirs"));
    git(repo.path(), {"checkout", "-q", "main"});
    writeFile(repo.path() / "a.txt", "a ours\n");
    repo.commit("ours");

    // The index before the merge, for comparing an untouched entry's stat data.
    const auto before = GitIndex::open(repo.path() / ".git" / "index");
    EXPECT_EQ(repo.merge(theirs).outcome, MergeOutcome::merged);
    EXPECT_TRUE(fs::is_symlink(repo.path() / "link"));
    EXPECT_EQ(fs::read_symlink(repo.path() / "link"), "a.txt");
    EXPECT_NE(fs::status(repo.path() / "run.sh").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    EXPECT_EQ(gitLine(repo.path(), {"ls-files", "-s", "run.sh"}).substr(0, 6), "100755");
    EXPECT_FALSE(fs::is_symlink(repo.path() / "dir"));
    EXPECT_EQ(readFile(repo.path() / "dir" / "file.txt"), "inside\n");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(git(repo.path(), {"status", "--porcelain"}), "");

    const auto after = GitIndex::open(repo.path() / ".git" / "index");
    // A missing path answers a default IndexEntry; the ino check below keeps two missing entries
    // from passing as equal.
    const auto find = [](const GitIndex& index, const std::string& path) {
        for (const auto& entry : index.entries)
            if (entry.path == path)
                return entry;
        return IndexEntry{};
    };
    // same.txt is untouched by the merge, so its whole entry, stat data included, must be kept; a
    // nonzero ino shows stat data was recorded.
    EXPECT_EQ(find(*after, "same.txt"), find(*before, "same.txt"));
    EXPECT_NE(find(*after, "same.txt").ino, 0u);
    // run.sh was rewritten for its new mode, so its entry must carry fresh stat data, not zeros.
    EXPECT_NE(find(*after, "run.sh").mtimeSeconds, 0u);
}

}  // namespace
}  // namespace veltrin
