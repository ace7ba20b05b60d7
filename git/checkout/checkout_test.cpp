// Checkouts judged by git: after each, `git status --porcelain` is empty,
// `git ls-files -s` equals `git ls-tree -r` of the target and `git diff
// --quiet` holds.
#include "git/checkout/checkout.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "git/base/errors.h"
#include "git/index/git_index.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/status.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::readFile;
using testing::writeFile;

// The index git would have for `rev`'s tree, in `git ls-files -s` form.
std::string lsTreeAsIndex(const fs::path& repo, const std::string& rev) {
    // Lines of git ls-tree -r become "<mode> <id> 0\t<path>", the stage-0 form that git ls-files
    // -s prints, so the two outputs compare as plain strings.
    std::istringstream lines(git(repo, {"ls-tree", "-r", rev}));
    std::string out, line;
    while (std::getline(lines, line)) {
        // "<mode> <type> <id>\t<path>"
        const auto tab = line.find('\t');
        const auto mode = line.substr(0, line.find(' '));
        // The id is taken as the 40 characters just before the tab, the length of a hex SHA-1 id.
        const auto id = line.substr(tab - 40, 40);
        out += mode + " " + id + " 0\t" + line.substr(tab + 1) + "\n";
    }
    return out;
}

// No unstaged or untracked path may show, the index must hold exactly the target tree's entries at
// stage 0, and tracked files must match the index.
void expectCheckedOut(const fs::path& repo, const std::string& rev) {
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "") << rev;
    EXPECT_EQ(git(repo, {"ls-files", "-s"}), lsTreeAsIndex(repo, rev)) << rev;
    EXPECT_NO_THROW(git(repo, {"diff", "--quiet"})) << rev;
}

void commitAll(const fs::path& repo, const std::string& message) {
    git(repo, {"add", "-A"});
    // --allow-empty keeps the commit from failing when nothing changed since the previous one.
    git(repo, {"commit", "-q", "--allow-empty", "-m", message});
}

// Two commits that differ in every way a checkout must handle: contents,
// deletions that empty folders, file <-> folder <-> link, executable bits.
class CheckoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(repo);
        // With autocrlf off, work-tree bytes equal the blobs unless .gitattributes says otherwise,
        // so only the line-ending test sees CRLF.
        git(repo, {"config", "core.autocrlf", "false"});
        writeFile(repo / "a.txt", "one\n");
        writeFile(repo / "deep/a/b/c.txt", "deep\n");
        writeFile(repo / "becomes-folder", "file\n");
        fs::create_directories(repo / "becomes-file");
        writeFile(repo / "becomes-file/x", "x\n");
        writeFile(repo / "run.sh", "#!/bin/sh\n");
        // git records mode 100755 from the owner execute bit, so both scripts enter "first" as
        // executable.
        fs::permissions(repo / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
        writeFile(repo / "stops-running.sh", "#!/bin/sh\n");
        fs::permissions(repo / "stops-running.sh", fs::perms::owner_exec, fs::perm_options::add);
        // The link's target is relative to its own folder: link points at a.txt beside it.
        fs::create_symlink("a.txt", repo / "link");
        writeFile(repo / "becomes-link", "plain\n");
        commitAll(repo, "first");
        git(repo, {"tag", "first"});

        writeFile(repo / "a.txt", "two\n");
        fs::remove_all(repo / "deep");
        fs::remove(repo / "becomes-folder");
        writeFile(repo / "becomes-folder/inside", "inside\n");
        fs::remove_all(repo / "becomes-file");
        writeFile(repo / "becomes-file", "now a file\n");
        // stops-running.sh keeps its contents in "second", so only its mode differs between the
        // two trees.
        fs::permissions(repo / "stops-running.sh", fs::perms::owner_exec, fs::perm_options::remove);
        fs::remove(repo / "link");
        // In "second" link points at the new folder becomes-folder, and becomes-link turns from a
        // file into a link.
        fs::create_symlink("becomes-folder", repo / "link");
        fs::remove(repo / "becomes-link");
        fs::create_symlink("a.txt", repo / "becomes-link");
        writeFile(repo / "new/n.txt", "new\n");
        commitAll(repo, "second");
        git(repo, {"tag", "second"});
    }

    Repository open() { return Repository::at(repo / ".git", repo); }

    testing::TempDir dir;
    // The repository sits inside the temporary folder, so tests can place siblings such as outside
    // and copy next to it.
    fs::path repo = dir / "repo";
};

TEST_F(CheckoutTest, MovesBetweenCommitsBothWays) {
    auto r = open();
    // A tag names no branch, so HEAD is detached at the commit the tag peels to, as the rev-parse
    // below confirms.
    const auto back = checkout(r, "first");
    expectCheckedOut(repo, "first");
    EXPECT_FALSE(fs::exists(repo / "new"));
    EXPECT_TRUE(fs::is_directory(repo / "becomes-file"));
    EXPECT_EQ(fs::read_symlink(repo / "link"), "a.txt");
    EXPECT_EQ(gitLine(repo, {"rev-parse", "HEAD"}), gitLine(repo, {"rev-parse", "first^{commit}"}));
    EXPECT_EQ(back.degraded.size(), 0u);

    // main is the branch the setup committed on, so HEAD becomes symbolic again.
    const auto forth = checkout(r, "main");
    expectCheckedOut(repo, "second");
    EXPECT_FALSE(fs::exists(repo / "deep"));  // emptied folders go
    EXPECT_EQ(gitLine(repo, {"symbolic-ref", "HEAD"}), "refs/heads/main");
    // deep/a/b/c.txt, becomes-file/x and the file becomes-folder.
    EXPECT_EQ(forth.removed, 3u);
    EXPECT_NE(gitLine(repo, {"reflog", "-1", "--format=%gs"}).find("checkout: moving from "),
              std::string::npos);
    // HEAD was detached, so the reflog names the old position by the commit id.
    EXPECT_EQ(
        gitLine(repo, {"reflog", "-1", "--format=%gs"}),
        "checkout: moving from " + gitLine(repo, {"rev-parse", "first^{commit}"}) + " to main");

    // Nothing to do the second time.
    EXPECT_EQ(checkout(r, "main").toString(), "checked out 0 files, removed 0, 0 degraded");
    // With detach, HEAD holds an id even though main names a branch, so the symbolic full name of
    // HEAD is just "HEAD".
    checkout(r, "main", /*detach=*/true);
    EXPECT_EQ(gitLine(repo, {"rev-parse", "--symbolic-full-name", "HEAD"}), "HEAD");
}

TEST_F(CheckoutTest, ExecutableBitsFollowTheModes) {
    auto r = open();
    // A mask of 022 makes the expected permissions exactly 0755 and 0644; the old mask is restored
    // before the checks.
    const auto mask = ::umask(022);
    checkout(r, "first");
    // Moving to "first" rewrites stops-running.sh because its mode differs, and it comes back
    // executable.
    EXPECT_EQ(fs::status(repo / "stops-running.sh").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    checkout(r, "second");
    // run.sh is the same in both trees, so a plain checkout skips it. A deleted file is an
    // unstaged change, and only a forced checkout rewrites dirty files.
    fs::remove(repo / "run.sh");  // written again only when forced
    checkout(r, "second", false, /*force=*/true);
    ::umask(mask);
    const auto mode = [&](const char* path) { return fs::status(repo / path).permissions(); };
    EXPECT_EQ(mode("run.sh"), fs::perms(0755));
    EXPECT_EQ(mode("stops-running.sh"), fs::perms(0644));
    EXPECT_EQ(mode("a.txt"), fs::perms(0644));
    expectCheckedOut(repo, "second");
}

TEST_F(CheckoutTest, FillsAnEmptyWorkTreeAsACloneDoes) {
    const auto copy = dir / "copy";
    // --no-checkout leaves the clone with no index and no work-tree files, the case that
    // checkoutTree handles with force.
    git(dir.path(), {"clone", "-q", "--no-checkout", repo.string(), copy.string()});
    auto r = Repository::at(copy / ".git", copy);
    const auto tree = ObjectId::fromHex(gitLine(copy, {"rev-parse", "HEAD^{tree}"}));
    const auto result = checkoutTree(r, tree, /*force=*/true);
    // The eight paths of "second": a.txt, becomes-folder/inside, becomes-file, run.sh,
    // stops-running.sh, link, becomes-link and new/n.txt.
    EXPECT_EQ(result.written, 8u);
    expectCheckedOut(copy, "HEAD");
}

TEST_F(CheckoutTest, LineEndingsFollowTheNewAttributes) {
    // .gitattributes arrives in the same commit as lines.txt, so the move from "first" must write
    // it first and convert the other files by its rule.
    writeFile(repo / ".gitattributes", "*.txt text eol=crlf\n");
    writeFile(repo / "lines.txt", "a\nb\n");
    commitAll(repo, "attributes");
    auto r = open();
    checkout(r, "first");
    checkout(r, "main");
    EXPECT_EQ(readFile(repo / "lines.txt"), "a\r\nb\r\n");
    // a.txt also differs between the trees, so it is rewritten and gets CRLF; a file left
    // untouched would keep its bytes.
    EXPECT_EQ(readFile(repo / "a.txt"), "two\r\n");
    expectCheckedOut(repo, "main");
}

TEST_F(CheckoutTest, SparsePatternsLeaveTheRestSkipped) {
    // Only paths under new/ are included; every other entry gets the skip-worktree flag.
    git(repo, {"config", "core.sparseCheckout", "true"});
    writeFile(repo / ".git/info/sparse-checkout", "/new/\n");
    auto r = open();
    checkout(r, "first");
    checkout(r, "second", false, /*force=*/true);
    const auto flags = git(repo, {"ls-files", "-v"});
    // git ls-files -v marks a skip-worktree entry with S and an ordinary cached one with H.
    EXPECT_NE(flags.find("H new/n.txt"), std::string::npos) << flags;
    EXPECT_NE(flags.find("S a.txt"), std::string::npos) << flags;
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
    EXPECT_EQ(git(repo, {"ls-files", "-s"}), lsTreeAsIndex(repo, "second"));

    // a.txt is clean and left out by the patterns, so it is removed from the work tree as well as
    // flagged.
    EXPECT_FALSE(fs::exists(repo / "a.txt"));  // left out, and clean: removed
    EXPECT_TRUE(fs::exists(repo / "new/n.txt"));

    // An empty pattern file includes nothing, so new/n.txt goes too, and its emptied folder with
    // it.
    writeFile(repo / ".git/info/sparse-checkout", "");
    checkout(r, "second", false, true);
    EXPECT_FALSE(fs::exists(repo / "new"));
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
}

TEST_F(CheckoutTest, GitlinksStayInTheIndex) {
    const auto commit = gitLine(repo, {"rev-parse", "HEAD"});
    // The 160000 entry is staged directly and points at HEAD's own commit; no submodule repository
    // exists behind it.
    git(repo, {"update-index", "--add", "--cacheinfo", "160000," + commit + ",sub"});
    git(repo, {"commit", "-q", "-m", "submodule"});
    fs::create_directories(repo / "sub");  // as git checkout leaves it
    auto r = open();
    checkout(r, "first");
    // "first" lacks the gitlink, so its empty folder is removed along with the entry.
    EXPECT_FALSE(fs::exists(repo / "sub"));
    checkout(r, "main");
    // Back on main the gitlink gets an empty folder again, and the index keeps its 160000 entry.
    EXPECT_TRUE(fs::is_directory(repo / "sub"));
    expectCheckedOut(repo, "main");
    EXPECT_NE(git(repo, {"ls-files", "-s", "sub"}).find("160000"), std::string::npos);
}

// Everything that must survive a refused checkout, byte for byte.
std::string snapshot(const fs::path& repo) {
    // The index and HEAD are read as raw bytes, so a refused checkout must leave them identical.
    std::string all = readFile(repo / ".git/index") + readFile(repo / ".git/HEAD");
    for (const auto& entry : fs::recursive_directory_iterator(repo)) {
        if (entry.path().string().find("/.git") != std::string::npos)
            continue;
        // Every path is listed, so a file or folder that is created or removed changes the
        // snapshot. Contents are added only for regular files, so a link is compared by its path
        // alone.
        all += entry.path().string() + "\n";
        if (entry.is_regular_file() && !entry.is_symlink())
            all += readFile(entry.path());
    }
    return all;
}

TEST_F(CheckoutTest, LocalChangesAreRefusedUnlessForced) {
    auto r = open();
    struct Case {
        const char* name;
        std::function<void()> change;
        std::string text;
    };
    const Case cases[] = {
        {"modified", [&] { writeFile(repo / "a.txt", "mine\n"); },
         "local changes would be overwritten by checkout:\n  a.txt"},
        {"staged",
         [&] {
             writeFile(repo / "new/n.txt", "staged\n");
             git(repo, {"add", "new/n.txt"});
         },
         "local changes would be overwritten by checkout:\n  new/n.txt"},
        {"untracked file at a written path",
         [&] {
             // a.txt leaves the index but stays on disk as an untracked file, and the tree of
             // "second" has a.txt, so that checkout would overwrite it.
             git(repo, {"rm", "-q", "--cached", "a.txt"});
             git(repo, {"commit", "-q", "-m", "untrack"});
         },
         "untracked files would be overwritten by checkout:\n  a.txt"},
    };
    for (const auto& c : cases) {
        // git itself resets each case to main and cleans away untracked and ignored files, so
        // earlier cases leave nothing behind.
        git(repo, {"checkout", "-q", "-f", "main"});
        git(repo, {"clean", "-qfdx"});
        c.change();
        // The local-change cases move to "first", where a.txt differs and new/n.txt is absent. The
        // untracked case needs "second", whose tree has a.txt.
        const auto target = std::string(c.name).starts_with("untracked") ? "second" : "first";
        const auto before = snapshot(repo);
        try {
            checkout(r, target);
            ADD_FAILURE() << c.name << ": not refused";
        } catch (const CheckoutConflictException& e) {
            EXPECT_EQ(std::string(e.what()), c.text) << c.name;
        }
        // A refusal must change nothing: not the work tree, the index or HEAD.
        EXPECT_EQ(snapshot(repo), before) << c.name;
        // The same checkout, forced, must then succeed and leave a clean result.
        checkout(r, target, false, /*force=*/true);
        expectCheckedOut(repo, target);
    }
}

TEST_F(CheckoutTest, AChangeInAFileLeftAloneStaysVisible) {
    auto r = open();
    // The branch other differs from main only in new/n.txt, so the checkout leaves run.sh alone.
    git(repo, {"checkout", "-q", "-b", "other"});
    writeFile(repo / "new/n.txt", "other\n");
    commitAll(repo, "other");
    git(repo, {"checkout", "-q", "main"});
    const auto before = GitIndex::open(repo / ".git" / "index");
    // Another size, and a time long before the index is written: had the
    // checkout taken the file's stat data afresh, the change would look
    // clean to any reader, and no racily-clean check could rescue it.
    writeFile(repo / "run.sh", "#!/bin/bash\n");
    fs::last_write_time(repo / "run.sh",
                        fs::last_write_time(repo / "run.sh") - std::chrono::seconds(30));
    checkout(r, "other");
    // git sees the change because the kept stat data no longer matches the file, and statusOf must
    // agree with git.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), " M run.sh\n");
    EXPECT_EQ(statusOf(r).toString(), " M run.sh");
    const auto after = GitIndex::open(repo / ".git" / "index");
    const auto entryOf = [](const GitIndex& index, const std::string& path) {
        for (const auto& entry : index.entries) {
            if (entry.path == path)
                return entry;
        }
        return IndexEntry{};
    };
    // The stat data is kept; only the size may be zeroed, as every index
    // writer does for an entry as new as the index itself (racily clean).
    auto kept = entryOf(*after, "run.sh");
    auto old = entryOf(*before, "run.sh");
    if (kept.size == 0)
        old.size = 0;
    EXPECT_EQ(kept, old);
}

TEST_F(CheckoutTest, UntrackedFilesInTheWayAreRefusedUnlessForced) {
    auto r = open();
    checkout(r, "first");
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    // A folder where the target has a file, holding an untracked file; a
    // link standing where the target needs a folder, leading outside.
    writeFile(repo / "new/n.txt/mine", "mine\n");
    fs::remove(repo / "becomes-folder");
    fs::create_symlink(outside, repo / "becomes-folder");
    // Without this the replaced file would be a tracked change at a path to remove, and the
    // refusal would be for local changes instead.
    git(repo, {"update-index", "--force-remove", "becomes-folder"});
    try {
        checkout(r, "second");
        ADD_FAILURE() << "not refused";
    } catch (const CheckoutConflictException& e) {
        // Paths come sorted and without duplicates. becomes-folder is reported as the untracked
        // thing standing at a folder of becomes-folder/inside, and new/n.txt as a folder holding
        // an untracked file.
        EXPECT_EQ(std::string(e.what()),
                  "untracked files would be overwritten by checkout:\n  becomes-folder\n"
                  "  new/n.txt");
    }
    // Ignored files are expendable.
    writeFile(repo / ".git/info/exclude", "/becomes-folder\n/new/\n");
    // With both paths excluded the same checkout proceeds: a real folder replaces the link, and
    // nothing is written through the link into outside.
    checkout(r, "second");
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(repo / "becomes-folder")));
    expectCheckedOut(repo, "second");
}

// Trees made with git that no checkout may write: each is refused with a
// format error before anything changes, inside or outside the work tree.
TEST_F(CheckoutTest, HostileTreesAreRefusedBeforeWriting) {
    const auto outside = dir / "outside";
    fs::create_directories(outside);
    // A script blob and a link blob whose target is the absolute path of outside: the contents the
    // trees below try to put where no checkout may write.
    const auto blob = gitLine(repo, {"hash-object", "-w", "--stdin"}, "#!/bin/sh\necho owned\n");
    const auto link = gitLine(repo, {"hash-object", "-w", "--stdin"}, outside.string());
    const auto makeTree = [&](const std::vector<TreeEntry>& entries) {
        // Entries kept in the given order: git would sort (and refuse) them.
        return gitLine(repo, {"hash-object", "-t", "tree", "--literally", "-w", "--stdin"},
                       Tree(entries).content());
    };
    const auto id = [](const std::string& hex) { return ObjectId::fromHex(hex); };
    // hooks and gitFolder nest the script as <name>/hooks/x, so a tree written under a name that
    // stood for .git would create .git/hooks/x, which the loop checks never appears.
    const auto hooks = makeTree({TreeEntry::named(id(blob), FileMode::executable, "x")});
    const auto gitFolder = makeTree({TreeEntry::named(id(hooks), FileMode::tree, "hooks")});
    const auto inner = makeTree({TreeEntry::named(id(blob), FileMode::regular, "x")});
    // Each case is one entry name that the checkout must refuse. The last repeats the name a, once
    // as a link and once as a tree, so writing both would lead a/x through the link.
    const std::pair<const char*, std::string> trees[] = {
        {".GIT/hooks/x", makeTree({TreeEntry::named(id(gitFolder), FileMode::tree, ".GIT")})},
        {"a/../b", makeTree({TreeEntry::named(id(blob), FileMode::regular, "a/../b")})},
        {"..", makeTree({TreeEntry::named(id(inner), FileMode::tree, "..")})},
        {"git~1", makeTree({TreeEntry::named(id(gitFolder), FileMode::tree, "git~1")})},
        {".git. ", makeTree({TreeEntry::named(id(gitFolder), FileMode::tree, ".git. ")})},
        {"link a then a/x", makeTree({TreeEntry::named(id(link), FileMode::symlink, "a"),
                                      TreeEntry::named(id(inner), FileMode::tree, "a")})},
    };
    auto r = open();
    for (const auto& [name, tree] : trees) {
        const auto before = snapshot(repo);
        // With force no conflict check can refuse, so the FormatError must come from the tree's
        // names.
        EXPECT_THROW(checkoutTree(r, id(tree), true), FormatError) << name;
        EXPECT_EQ(snapshot(repo), before) << name;
        // Nothing may appear outside the work tree or in .git/hooks, whichever case was tried.
        EXPECT_TRUE(fs::is_empty(outside)) << name;
        EXPECT_FALSE(fs::exists(repo / ".git/hooks/x")) << name;
    }
}

}  // namespace
}  // namespace veltrin
