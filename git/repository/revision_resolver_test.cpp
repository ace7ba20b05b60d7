// Revision expressions checked against git rev-parse on a fixture with
// branches, tags of every kind, a remote-tracking branch, merges, reflogs,
// conflict stages and ambiguous short ids.
#include "git/repository/revision_resolver.h"

#include <gtest/gtest.h>

#include <map>

#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::runProcess;
using testing::writeFile;

// A configuration environment fixed to GIT_CONFIG_NOSYSTEM=1, so the system-wide git configuration
// of the machine running the tests cannot change what the repository reads.
ConfigEnvironment isolated() {
    return ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}});
}

// git with a chosen commit time, so history order is not decided by ties.
void gitAt(const fs::path& dir, long seconds, std::vector<std::string> args) {
    // Both dates are passed as VAR=value words before git, so env sets them for this one git
    // process and nothing else sees them.
    std::vector<std::string> full{"GIT_COMMITTER_DATE=" + std::to_string(seconds) + " +0000",
                                  "GIT_AUTHOR_DATE=" + std::to_string(seconds) + " +0000", "git"};
    full.insert(full.end(), args.begin(), args.end());
    const auto result = runProcess(dir, "env", full);
    // ASSERT in a void helper returns only from this helper on failure, not from the caller's
    // set-up.
    ASSERT_EQ(result.status, 0) << result.err;
}

std::optional<std::string> gitRevParse(const fs::path& dir, const std::string& expression) {
    // --verify asks for exactly one object name and -q makes a failure a quiet non-zero status,
    // which becomes nothing here, the same shape resolveRevision answers in.
    const auto result = runProcess(dir, "git", {"rev-parse", "--verify", "-q", expression});
    if (result.status != 0)
        return std::nullopt;
    // Only the first line is kept, without its newline, so it compares equal to ObjectId::hex().
    return result.out.substr(0, result.out.find('\n'));
}

class RevisionFixture : public ::testing::Test {
protected:
    // The repository is built once per suite; the tests here only resolve and read from it.
    static void SetUpTestSuite() {
        // Held by a static raw pointer so it outlives each test; TearDownTestSuite deletes it.
        temp_ = new testing::TempDir();
        const auto dir = temp_->path() / "repo";
        testing::gitInit(dir);
        // Starting time; each commit call adds 100 seconds first, so history runs in creation
        // order: first, the src/main.c commit, side work, main work, the merge, after merge.
        long t = 1700000000;
        auto commit = [&](const std::string& file, const std::string& message) {
            writeFile(dir / file, message + "\n");
            git(dir, {"add", file});
            gitAt(dir, t += 100, {"commit", "-q", "-m", message});
        };
        commit("a.txt", "first");
        commit("src/main.c", "add main and fix typo");
        // side forks from the src/main.c commit and gets one commit of its own.
        git(dir, {"checkout", "-q", "-b", "side"});
        commit("side.txt", "side work");
        git(dir, {"checkout", "-q", "main"});
        commit("b.txt", "main work");
        // A two-parent merge: first parent main work, second side work, which is why HEAD~1^2 is
        // side work and HEAD~1^3 names nothing.
        gitAt(dir, t += 100, {"merge", "-q", "--no-ff", "-m", "merge side", "side"});
        commit("c.txt", "after merge");
        // light is a plain reference to the merge, with no tag object.
        git(dir, {"tag", "light", "HEAD~1"});
        // An annotated tag object pointing at HEAD.
        gitAt(dir, t += 100, {"tag", "-a", "v1", "-m", "version one"});
        // A tag whose target is the tag v1, so peeling takes two steps to reach HEAD.
        gitAt(dir, t += 100, {"tag", "-a", "v1-outer", "v1", "-m", "tag of a tag"});
        // With both refs/heads/main and refs/tags/main, the bare name main resolves differently
        // from git, the case DiffersFromGitOnPurpose expects.
        git(dir, {"tag", "main", "HEAD~2"});  // same short name as the branch
        // release marks HEAD~3, the src/main.c commit.
        git(dir, {"tag", "release", "HEAD~3"});
        // origin/main points at the merge; the symbolic refs/remotes/origin/HEAD lets the bare
        // name origin reach it through refs/remotes/<name>/HEAD.
        git(dir, {"update-ref", "refs/remotes/origin/main", "HEAD~1"});
        git(dir, {"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
        // Two more checkouts: afterwards @{-1} is side and @{-2} is main, read from HEAD's reflog.
        git(dir, {"checkout", "-q", "side"});
        git(dir, {"checkout", "-q", "main"});
        // Two blobs whose ids share their first four digits.
        std::map<std::string, std::string> byPrefix;
        // Hashes "blob 0\n", "blob 1\n" and so on, keyed by the first four hex digits; with only
        // 65536 such prefixes a repeat comes within 65537 tries, so the loop always ends.
        for (int i = 0;; ++i) {
            const auto content = "blob " + std::to_string(i) + "\n";
            const auto hex = hashObject(ObjectKind::blob, content).hex();
            auto [it, fresh] = byPrefix.emplace(hex.substr(0, 4), content);
            // emplace leaves the map unchanged when the prefix is already there; both contents are
            // then written, making the prefix ambiguous between two blobs.
            if (!fresh) {
                git(dir, {"hash-object", "-w", "--stdin"}, it->second);
                git(dir, {"hash-object", "-w", "--stdin"}, content);
                // Neither the bare prefix nor prefix^{commit} can pick one of two blobs.
                ambiguous_ = hex.substr(0, 4);
                break;
            }
        }
        // A blob whose id begins as HEAD's does: the short id is ambiguous
        // until an expression needs a commit or a tree.
        const auto headHex = gitLine(dir, {"rev-parse", "HEAD"});
        // Looks the same way for one blob sharing HEAD's first four digits, so the short id fits
        // both; ~1, ^{commit}, ^{tree} and :a.txt need a commit or a tree and so can pick HEAD.
        for (int i = 0;; ++i) {
            const auto content = "shadow " + std::to_string(i) + "\n";
            // Zero when the first four characters of both strings match.
            if (hashObject(ObjectKind::blob, content).hex().compare(0, 4, headHex, 0, 4) == 0) {
                git(dir, {"hash-object", "-w", "--stdin"}, content);
                shadowed_ = headHex.substr(0, 4);
                break;
            }
        }
        // Conflict stages for one path, written straight into the index.
        const auto base = gitLine(dir, {"hash-object", "-w", "--stdin"}, "base\n");
        const auto ours = gitLine(dir, {"hash-object", "-w", "--stdin"}, "ours\n");
        const auto theirs = gitLine(dir, {"hash-object", "-w", "--stdin"}, "theirs\n");
        // --index-info reads "mode id stage<TAB>path" lines; with no stage 0 entry, ":conf.txt"
        // names nothing while each of ":1:conf.txt" to ":3:conf.txt" names one blob.
        git(dir, {"update-index", "--index-info"},
            "100644 " + base + " 1\tconf.txt\n100644 " + ours + " 2\tconf.txt\n100644 " + theirs +
                " 3\tconf.txt\n");
        // Older commits that all share one commit time, on several branches:
        // message searches meet them in git's order of equal times.
        const auto emptyTree = gitLine(dir, {"mktree"}, "");
        // Every tied commit gets the same dates, older than every commit above, so message
        // searches must order them the way git breaks ties; EXPECT rather than ASSERT because
        // ASSERT cannot stand in a lambda returning a value.
        const auto tied = [&](const std::string& message, const std::vector<std::string>& parents) {
            std::vector<std::string> args{"GIT_COMMITTER_DATE=1600000000 +0000",
                                          "GIT_AUTHOR_DATE=1600000000 +0000",
                                          "git",
                                          "commit-tree",
                                          emptyTree,
                                          "-m",
                                          message};
            // Each parent becomes its own -p argument, in the order given.
            for (const auto& parent : parents)
                args.insert(args.end(), {"-p", parent});
            const auto result = runProcess(dir, "env", args);
            EXPECT_EQ(result.status, 0) << result.err;
            return result.out.substr(0, result.out.find('\n'));
        };
        // Three single-commit branches, tie-a, tie-b and tie-c.
        for (const auto* name : {"a", "b", "c"})
            git(dir, {"update-ref", std::string("refs/heads/tie-") + name,
                      tied(std::string("tie ") + name, {})});
        // The innermost call runs first, giving the chain tie root, then tie z, then tied tip at
        // refs/heads/tie-z.
        git(dir, {"update-ref", "refs/heads/tie-z",
                  tied("tied tip", {tied("tie z", {tied("tie root", {})})})});
        // A braced list is evaluated left to right, so tie first is made before tie second and is
        // the merge's first parent.
        git(dir, {"update-ref", "refs/heads/tie-m",
                  tied("tied merge", {tied("tie first", {}), tied("tie second", {})})});
        // A symbolic reference under refs/tags/ naming tie-a, so a walk from every reference meets
        // tie-a through it as well.
        git(dir, {"symbolic-ref", "refs/tags/tie-link", "refs/heads/tie-a"});
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }

    fs::path dir() const { return temp_->path() / "repo"; }
    // Each call builds a new Repository on the shared directory with the isolated configuration.
    Repository open() const { return Repository::at(dir() / ".git", dir(), isolated()); }

    static testing::TempDir* temp_;
    // The four-digit prefix shared by two blobs.
    static std::string ambiguous_;
    // HEAD's first four digits, which a blob's id also begins with.
    static std::string shadowed_;
};

testing::TempDir* RevisionFixture::temp_ = nullptr;
std::string RevisionFixture::ambiguous_;
std::string RevisionFixture::shadowed_;

TEST_F(RevisionFixture, AgreesWithGitRevParse) {
    auto repo = open();
    const auto head = gitLine(dir(), {"rev-parse", "HEAD"});
    const std::vector<std::string> same = {"HEAD",
                                           "side",
                                           "refs/heads/side",
                                           "heads/side",
                                           "tags/release",
                                           "release",
                                           "light",
                                           "v1",
                                           "v1-outer",
                                           "refs/tags/v1",
                                           "origin",
                                           "origin/main",
                                           "remotes/origin/main",
                                           "HEAD~0",
                                           "HEAD^0",
                                           "HEAD~",
                                           "HEAD^",
                                           "HEAD~1",
                                           "HEAD^1",
                                           "HEAD~3",
                                           "HEAD^^^",
                                           "HEAD~1^2",
                                           "HEAD~1^2~1",
                                           "HEAD^2",
                                           "HEAD~1^3",
                                           "HEAD~99",
                                           "v1^{}",
                                           "v1-outer^{}",
                                           "v1^{commit}",
                                           "v1-outer^{tree}",
                                           "v1~1",
                                           "v1^0",
                                           "HEAD^{}",
                                           "HEAD^{tree}",
                                           "HEAD^{commit}",
                                           "HEAD^{blob}",
                                           "HEAD^{nonsense}",
                                           "HEAD^{tree}^{tree}",
                                           "HEAD:",
                                           "HEAD:src/main.c",
                                           "HEAD:src",
                                           "HEAD:src/",
                                           "HEAD:missing",
                                           "HEAD:a.txt:b",
                                           "side:side.txt",
                                           "HEAD~1^2:side.txt",
                                           "v1:a.txt",
                                           "main@{1}:a.txt",
                                           ":a.txt",
                                           ":src/main.c",
                                           ":0:a.txt",
                                           ":1:conf.txt",
                                           ":2:conf.txt",
                                           ":3:conf.txt",
                                           ":conf.txt",
                                           ":missing",
                                           "@{0}",
                                           "HEAD@{1}",
                                           "HEAD@{2}",
                                           "main@{0}",
                                           "main@{1}",
                                           "main@{99}",
                                           "side@{0}",
                                           "@{-1}",
                                           "@{-9}",
                                           ":/main work",
                                           ":/fix",
                                           ":/side",
                                           ":/no such message",
                                           head.substr(0, 7),
                                           head.substr(0, 4),
                                           head,
                                           ambiguous_,
                                           ambiguous_ + "^{commit}",
                                           shadowed_,
                                           shadowed_ + "^{commit}",
                                           shadowed_ + "~1",
                                           shadowed_ + "^{tree}",
                                           shadowed_ + ":a.txt",
                                           std::string(40, '1'),
                                           "@",
                                           "@~1",
                                           "@~1^2",
                                           "@^{tree}",
                                           "v1^{tag}",
                                           "v1-outer^{tag}",
                                           "v1^{object}",
                                           "HEAD^{tag}",
                                           "HEAD:a.txt^{object}",
                                           "HEAD^{/fix}",
                                           "HEAD^{/^main}",
                                           "HEAD~1^2^{/work}",
                                           "HEAD^{/no such}",
                                           ":/^side",
                                           ":/ty.o",
                                           ":/!-merge",
                                           ":/!!x",
                                           ":/^tie ",
                                           ":/^tie [ab]",
                                           ":/^tie [fsz]",
                                           ":/^tie [fs]",
                                           ":/^tie [rs]",
                                           ":/^tie r",
                                           "tie-m^{/^tie }",
                                           "tie-z^{/^tie }",
                                           "HEAD:./a.txt",
                                           "HEAD:./src/main.c",
                                           "HEAD:src//main.c",
                                           "main^!",
                                           "HEAD^-1",
                                           "",
                                           "nonexistent",
                                           "HEAD~x",
                                           "refs/heads",
                                           "abc"};
    for (const auto& expression : same) {
        const auto ours = resolveRevision(repo, expression);
        const auto theirs = gitRevParse(dir(), expression);
        // Our id is turned into hex so both sides are optional strings; a mismatch prints the
        // expression.
        EXPECT_EQ(ours ? std::optional<std::string>(ours->hex()) : std::nullopt, theirs)
            << "expression: \"" << expression << "\"";
    }
}

// Where our resolution differs from git's on purpose; each case says why.
TEST_F(RevisionFixture, DiffersFromGitOnPurpose) {
    auto repo = open();
    struct Case {
        std::string expression;
        std::optional<std::string> ours;  // an expression git resolves to our answer
        std::string reason;
    };
    const auto head = gitLine(dir(), {"rev-parse", "HEAD"});
    // HEAD's first eight digits in upper case, expected to resolve to the same id git gives for
    // HEAD.
    std::string upper = head.substr(0, 8);
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // For main the expected id is git's refs/heads/main, the after merge commit, not the tag main
    // at main work; @{-2} is main by the set-up's checkouts and follows the same branch-first
    // order.
    const std::vector<Case> cases = {
        {"main", "refs/heads/main", "a branch is tried before a tag of the same name"},
        {"@{-2}", "refs/heads/main", "the place left is named by the same name order"},
        {"@{1}", "HEAD@{1}", "an empty name reads HEAD's reflog, not the current branch's"},
        {"HEAD@{1}~1", std::nullopt, "suffixes apply to plain names only"},
        {":/", std::nullopt, "an empty message search names nothing"},
        {upper, "HEAD", "upper-case digits are accepted as an abbreviation"},
    };
    for (const auto& c : cases) {
        const auto ours = resolveRevision(repo, c.expression);
        // When ours is empty nothing is expected and git is not asked.
        const auto expected = c.ours ? gitRevParse(dir(), *c.ours) : std::nullopt;
        EXPECT_EQ(ours ? std::optional<std::string>(ours->hex()) : std::nullopt, expected)
            << c.expression << " (" << c.reason << ")";
    }
}

TEST_F(RevisionFixture, ReadsFilesAndWalksTrees) {
    auto repo = open();
    EXPECT_EQ(readFileAt(repo, "src/main.c", "HEAD"),
              std::optional<Bytes>("add main and fix typo\n"));
    // v1-outer peels through two tags to HEAD; the doubled and trailing slashes make empty
    // components, which are skipped.
    EXPECT_EQ(readFileAt(repo, "src//main.c/", "v1-outer"),
              std::optional<Bytes>("add main and fix typo\n"));
    // src is a directory, not a file.
    EXPECT_EQ(readFileAt(repo, "src", "HEAD"), std::nullopt);
    // HEAD~3 comes before the merge that brought side.txt into main.
    EXPECT_EQ(readFileAt(repo, "side.txt", "HEAD~3"), std::nullopt);
    EXPECT_EQ(readFileAt(repo, "a.txt", "no-such-rev"), std::nullopt);
    // A blob has no tree.
    EXPECT_EQ(readFileAt(repo, "a.txt", "HEAD:a.txt"), std::nullopt);

    // v1 tags HEAD, so the tree reached through both tags is HEAD's tree.
    const auto tree = treeOfObject(repo, *resolveRevision(repo, "v1-outer"));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->id().hex(), gitLine(dir(), {"rev-parse", "HEAD^{tree}"}));
    // An empty path has no component.
    EXPECT_FALSE(lookupInTree(repo, *tree, ""));
    // a.txt is a blob, so it cannot contain x.
    EXPECT_FALSE(lookupInTree(repo, *tree, "a.txt/x"));
    // The leading slash gives an empty first component, which is skipped.
    EXPECT_EQ(lookupInTree(repo, *tree, "/src/main.c")->id.hex(),
              gitLine(dir(), {"rev-parse", "HEAD:src/main.c"}));
    EXPECT_EQ(lookupInTree(repo, *tree, "src")->mode, FileMode::tree);

    // Peeling follows v1-outer, then v1, to the commit.
    const auto [peeled, kind] = peelToId(repo, *resolveRevision(repo, "v1-outer"));
    EXPECT_EQ(kind, ObjectKind::commit);
    EXPECT_EQ(peeled.hex(), gitLine(dir(), {"rev-parse", "v1-outer^{commit}"}));
    // Forty 2s name no stored object, so the first read throws.
    EXPECT_THROW(peelToId(repo, ObjectId::fromHex(std::string(40, '2'))), MissingObjectException);
}

TEST(RevisionHelpers, BranchNamesAndHeadPosition) {
    testing::TempDir temp;
    const auto dir = temp / "repo";
    testing::gitInit(dir);
    auto repo = Repository::at(dir / ".git", dir, isolated());
    // A fresh repository's HEAD points at refs/heads/main with no commit yet; the short name is
    // still answered.
    EXPECT_EQ(describeHeadPositionOf(repo), "main");  // unborn, but symbolic
    writeFile(dir / "f", "x\n");
    git(dir, {"add", "f"});
    git(dir, {"commit", "-q", "-m", "one"});
    git(dir, {"branch", "topic"});
    git(dir, {"tag", "t1"});
    // "topic" itself is not under refs/heads/, so refs/heads/topic is tried and exists.
    EXPECT_EQ(branchNamedIn(repo, "topic"), std::optional<std::string>("refs/heads/topic"));
    EXPECT_EQ(branchNamedIn(repo, "refs/heads/topic"),
              std::optional<std::string>("refs/heads/topic"));
    // t1 is not under refs/heads/, and refs/heads/t1 does not exist.
    EXPECT_EQ(branchNamedIn(repo, "t1"), std::nullopt);
    // The reference exists but lies outside refs/heads/.
    EXPECT_EQ(branchNamedIn(repo, "refs/tags/t1"), std::nullopt);
    EXPECT_EQ(branchNamedIn(repo, "nope"), std::nullopt);
    EXPECT_EQ(describeHeadPositionOf(repo), "main");
    git(dir, {"checkout", "-q", "--detach"});
    // Detached, HEAD holds an id, so its hex is answered.
    EXPECT_EQ(describeHeadPositionOf(repo), gitLine(dir, {"rev-parse", "HEAD"}));
    // HEAD now points at a missing reference outside refs/heads/: no branch name and no id, so the
    // last answer is given.
    writeFile(dir / ".git/HEAD", "ref: refs/remotes/origin/gone\n");
    EXPECT_EQ(describeHeadPositionOf(repo), "an unborn branch");
}

}  // namespace
}  // namespace veltrin
