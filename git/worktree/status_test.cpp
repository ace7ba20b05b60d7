// Status checked against git status --porcelain --no-renames on scenarios
// made with git, with the intended differences written out.
#include "git/worktree/status.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "git/base/errors.h"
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

// Config environment holding GIT_CONFIG_NOSYSTEM=1, the variable git uses to skip the system-wide
// configuration. Settings a scenario writes into the repository's own config still reach our
// reader.
ConfigEnvironment isolated() {
    return ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}});
}

// Runs a helper program in `dir` and fails the test with the program's error output on a nonzero
// status. The fatal assertion returns only from this helper, not from the scenario that called it.
void run(const fs::path& dir, const std::string& program, const std::vector<std::string>& args) {
    const auto result = runProcess(dir, program, args);
    ASSERT_EQ(result.status, 0) << program << ": " << result.err;
}

// Sets the modification time of `path` (not following links) to `seconds`.
void setTime(const fs::path& dir, const std::string& path, long seconds) {
    // The "@" form makes touch read a count of seconds since the epoch. -h changes a symbolic
    // link's own time rather than its target's.
    run(dir, "touch", {"-h", "-d", "@" + std::to_string(seconds), path});
}

void commitAll(const fs::path& dir, const std::string& message) {
    // -A also stages deletions, so the commit matches the work tree exactly.
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "-m", message});
}

// A repository with a.txt, src/b.txt and src/deep/c.txt committed on main.
void base(const fs::path& dir) {
    testing::gitInit(dir);
    writeFile(dir / "a.txt", "alpha\n");
    writeFile(dir / "src/b.txt", "beta\n");
    writeFile(dir / "src/deep/c.txt", "gamma\n");
    commitAll(dir, "base");
}

// A repository at `dir` holding one commit of sub.txt.
void smallRepository(const fs::path& dir) {
    testing::gitInit(dir);
    writeFile(dir / "sub.txt", "sub\n");
    commitAll(dir, "sub");
}

// base() plus a submodule "sub" (a gitlink) checked out at its commit.
void withSubmodule(const fs::path& dir) {
    base(dir);
    smallRepository(dir / "sub");
    // sub has its own .git, so adding it records a gitlink rather than its files.
    git(dir, {"add", "sub"});
    git(dir, {"commit", "-q", "-m", "add sub"});
}

// One case of the comparison. setup builds the repository in an empty directory. When `ours` is
// set, that string is the expected output and git's must differ from it.
struct Scenario {
    std::string name;
    std::function<void(const fs::path&)> setup;
    // Our output where it differs from git's on purpose, and why.
    std::optional<std::string> ours = std::nullopt;
    std::string reason = "";
};

std::string gitStatus(const fs::path& dir) {
    // --no-optional-locks keeps git from writing a refreshed index back. --no-renames matches our
    // status, which never pairs renames.
    return git(dir, {"--no-optional-locks", "status", "--porcelain", "--no-renames"});
}

std::string ourStatus(const fs::path& dir) {
    auto repo = Repository::at(dir / ".git", dir, isolated());
    const auto text = statusOf(repo).toString();
    // toString has no final line feed while git ends every porcelain line with one. The text is
    // left alone when it is empty, because a clean tree gives empty output on both sides.
    return text.empty() ? text : text + "\n";
}

TEST(Status, MatchesGitPorcelain) {
    const std::vector<Scenario> scenarios = {
        {"clean", [](const fs::path& d) { base(d); }},
        {"modified",
         [](const fs::path& d) {
             base(d);
             writeFile(d / "src/b.txt", "beta, longer\n");
         }},
        {"same size, other time, other content",
         [](const fs::path& d) {
             base(d);
             // "alpha\n" and "ALPHA\n" are both 6 bytes, so only the changed time sends the file
             // to be read and hashed, giving " M".
             writeFile(d / "a.txt", "ALPHA\n");
             setTime(d, "a.txt", 1600000000);
         }},
        {"touched only",
         [](const fs::path& d) {
             base(d);
             // The time differs, so the file is hashed. The hash matches, so no entry appears.
             setTime(d, "a.txt", 1600000000);
         }},
        {"staged and modified again",
         [](const fs::path& d) {
             base(d);
             writeFile(d / "a.txt", "alpha 2\n");
             git(d, {"add", "a.txt"});
             // The index holds "alpha 2" and the disk holds a third text, so both columns show M.
             writeFile(d / "a.txt", "alpha 3, again\n");
         }},
        {"deleted",
         [](const fs::path& d) {
             base(d);
             fs::remove(d / "src/deep/c.txt");
         }},
        {"staged deletion",
         [](const fs::path& d) {
             base(d);
             git(d, {"rm", "-q", "src/b.txt"});
         }},
        {"file replaced by a folder",
         [](const fs::path& d) {
             base(d);
             fs::remove(d / "a.txt");
             // The walker skips a folder whose name is tracked as a file unless every untracked
             // file is listed. In the default listing, only the deletion of a.txt can come from
             // this.
             writeFile(d / "a.txt/inner", "x\n");
         }},
        {"file replaced by a folder, every untracked file listed",
         [](const fs::path& d) {
             base(d);
             // "all" asks for untracked files one by one instead of whole folders, so a.txt/inner
             // and new/deep/n.txt are each listed.
             git(d, {"config", "status.showUntrackedFiles", "all"});
             fs::remove(d / "a.txt");
             writeFile(d / "a.txt/inner", "x\n");
             writeFile(d / "new/deep/n.txt", "n\n");
         }},
        {"untracked files not shown",
         [](const fs::path& d) {
             base(d);
             git(d, {"config", "status.showUntrackedFiles", "no"});
             writeFile(d / "new/deep/n.txt", "n\n");
             writeFile(d / "u.txt", "u\n");
             writeFile(d / "src/b.txt", "changed\n");
         }},
        {"assume-unchanged entry changed on disk",
         [](const fs::path& d) {
             base(d);
             // git then stops checking this file, so the longer content must not show for the
             // outputs to agree.
             git(d, {"update-index", "--assume-unchanged", "a.txt"});
             writeFile(d / "a.txt", "changed and longer\n");
         }},
        {"staged new file",
         [](const fs::path& d) {
             base(d);
             writeFile(d / "new.txt", "new\n");
             git(d, {"add", "new.txt"});
         }},
        {"typechange file to link in the work tree",
         [](const fs::path& d) {
             base(d);
             fs::remove(d / "a.txt");
             fs::create_symlink("src/b.txt", d / "a.txt");
         }},
        {"typechange link to file in the work tree",
         [](const fs::path& d) {
             base(d);
             fs::create_symlink("a.txt", d / "link");
             commitAll(d, "link");
             fs::remove(d / "link");
             // The regular file's content equals the link's target text, so the blobs are the same
             // and only the mode tells a typechange.
             writeFile(d / "link", "a.txt");
         }},
        {"unchanged link",
         [](const fs::path& d) {
             base(d);
             fs::create_symlink("a.txt", d / "link");
             commitAll(d, "link");
             // Only the link's own time changes. Its target text is unchanged, so no entry
             // appears.
             setTime(d, "link", 1600000000);
         }},
        {"typechange staged",
         [](const fs::path& d) {
             base(d);
             fs::remove(d / "a.txt");
             fs::create_symlink("src/b.txt", d / "a.txt");
             git(d, {"add", "a.txt"});
         }},
        {"executable bit staged",
         [](const fs::path& d) {
             base(d);
             fs::permissions(d / "a.txt", fs::perms::owner_exec, fs::perm_options::add);
             git(d, {"add", "a.txt"});
         }},
        {"executable bit in the work tree",
         [](const fs::path& d) {
             base(d);
             fs::permissions(d / "a.txt", fs::perms::owner_exec, fs::perm_options::add);
         }},
        {"executable bit in the work tree, file modes not trusted",
         [](const fs::path& d) {
             base(d);
             // With file modes not trusted, the added exec bit must not count as a change.
             git(d, {"config", "core.fileMode", "false"});
             fs::permissions(d / "a.txt", fs::perms::owner_exec, fs::perm_options::add);
         }},
        {"CRLF under core.autocrlf",
         [](const fs::path& d) {
             base(d);
             git(d, {"config", "core.autocrlf", "true"});
             // "alpha\r\n" is 7 bytes against the recorded 6. After conversion it is "alpha\n"
             // again and equals the blob, so we print nothing.
             writeFile(d / "a.txt", "alpha\r\n");
         },
         "", "content is compared after line-ending conversion; git calls any size change M"},
        {"CRLF under eol attribute",
         [](const fs::path& d) {
             testing::gitInit(d);
             writeFile(d / ".gitattributes", "*.txt text eol=crlf\n");
             writeFile(d / "a.txt", "one\r\ntwo\r\n");
             commitAll(d, "crlf");
             writeFile(d / "a.txt", "one\r\ntwo\r\n\r\n");
             writeFile(d / "b.txt", "x\r\n");
             git(d, {"add", "b.txt"});
             // b.txt was staged from 3 bytes, "x\r\n", stored as "x\n". The 2-byte "x\n" now on
             // disk converts to the same blob, so only "A " remains. a.txt gains a line, so it is
             // " M".
             writeFile(d / "b.txt", "x\n");
         },
         " M a.txt\nA  b.txt\n",
         "content is compared after line-ending conversion; git calls any size change M"},
        {"CRLF without conversion",
         [](const fs::path& d) {
             base(d);
             // Without autocrlf or an eol attribute, the carriage return is ordinary content and
             // must show as M.
             writeFile(d / "a.txt", "alpha\r\n");
         }},
        {"racy file",
         [](const fs::path& d) {
             base(d);
             // Same size and time as recorded, and that time is the
             // index's own second: only the content tells.
             setTime(d, "a.txt", 1700000000);
             git(d, {"add", "a.txt"});
             writeFile(d / "a.txt", "ALPHA\n");
             // Writing the file moved its time; setting it back restores the recorded time and
             // size. The index is set last, because git add just rewrote it with the current time.
             setTime(d, "a.txt", 1700000000);
             setTime(d, ".git/index", 1700000000);
         }},
        {"racy but unchanged",
         [](const fs::path& d) {
             base(d);
             setTime(d, "a.txt", 1700000000);
             git(d, {"add", "a.txt"});
             // The record is racy, so the file is hashed. Its content is unchanged, so the status
             // stays clean.
             setTime(d, ".git/index", 1700000000);
         }},
        {"intent to add",
         [](const fs::path& d) {
             base(d);
             writeFile(d / "later.txt", "later\n");
             // -N records the path in the index with no content staged.
             git(d, {"add", "-N", "later.txt"});
         }},
        {"skip-worktree",
         [](const fs::path& d) {
             base(d);
             git(d, {"update-index", "--skip-worktree", "a.txt"});
             writeFile(d / "a.txt", "changed but hidden\n");
             git(d, {"update-index", "--skip-worktree", "src/b.txt"});
             // skip-worktree hides both the changed a.txt and the missing src/b.txt.
             fs::remove(d / "src/b.txt");
         }},
        {"nested repositories",
         [](const fs::path& d) {
             base(d);
             smallRepository(d / "nested");
             fs::create_directories(d / "src/empty-repo");
             // Each folder holding a ".git" entry is reported whole by the walker: "nested/" at
             // the top and "src/empty-repo/" inside the tracked src. An empty new repository
             // counts too.
             git(d / "src/empty-repo", {"init", "-q"});
         }},
        {"untracked files and folders",
         [](const fs::path& d) {
             base(d);
             writeFile(d / "top.txt", "t\n");
             writeFile(d / "new/one/two.txt", "2\n");
             writeFile(d / "src/deep/new.txt", "n\n");
             // top.txt is listed itself. new/ has no tracked content, so it is reported as a
             // folder. src/deep/new.txt is listed file by file because src/deep is tracked. empty/
             // holds nothing untracked and is not reported.
             fs::create_directories(d / "empty/inner");
         }},
        {"ignored folders and files",
         [](const fs::path& d) {
             base(d);
             writeFile(d / ".gitignore", "build/\n*.o\n");
             writeFile(d / "build/out.bin", "b\n");
             writeFile(d / "src/x.o", "o\n");
             writeFile(d / "objs/only.o", "o\n");
             // objs/ holds only ignored files, so the folder is not reported. .gitignore itself is
             // untracked.
             writeFile(d / "objs/deeper/more.o", "o\n");
         }},
        {"negated patterns and nested ignore files",
         [](const fs::path& d) {
             base(d);
             writeFile(d / ".gitignore", "*.log\n!keep.log\n");
             writeFile(d / "drop.log", "d\n");
             writeFile(d / "keep.log", "k\n");
             writeFile(d / "src/.gitignore", "*.tmp\n!deep/\n");
             writeFile(d / "src/a.tmp", "t\n");
             writeFile(d / "src/deep/z.log", "z\n");
             // src/.gitignore applies only below src, so other/a.tmp is not ignored by it.
             // src/deep/z.log is still caught by the top-level *.log.
             writeFile(d / "other/a.tmp", "t\n");
         }},
        {"merge conflict",
         [](const fs::path& d) {
             base(d);
             git(d, {"checkout", "-q", "-b", "side"});
             writeFile(d / "a.txt", "side\n");
             commitAll(d, "side");
             git(d, {"checkout", "-q", "main"});
             writeFile(d / "a.txt", "main\n");
             commitAll(d, "main");
             // runProcess with an unchecked status, because a merge that stops on a conflict exits
             // nonzero.
             runProcess(d, "git", {"merge", "-q", "side"});
         }},
        {"unborn branch",
         [](const fs::path& d) {
             testing::gitInit(d);
             writeFile(d / "a.txt", "a\n");
             writeFile(d / "dir/b.txt", "b\n");
             git(d, {"add", "a.txt", "dir"});
             writeFile(d / "a.txt", "a changed\n");
             // With no commit, every index path compares against an empty HEAD: a.txt is "AM",
             // dir/b.txt is "A ".
             writeFile(d / "u.txt", "u\n");
         }},
        {"missing index",
         [](const fs::path& d) {
             base(d);
             // Every HEAD path becomes a staged deletion, and the files still on disk are
             // untracked. "src/" sorts before "src/b.txt" because it is a prefix of it.
             fs::remove(d / ".git/index");
         },
         "D  a.txt\n?? a.txt\n?? src/\nD  src/b.txt\nD  src/deep/c.txt\n",
         "one list sorted by path; git lists untracked paths after the changes"},
        {"submodule checked out at the recorded commit",
         [](const fs::path& d) { withSubmodule(d); }},
        {"submodule at another commit",
         [](const fs::path& d) {
             withSubmodule(d);
             writeFile(d / "sub/more.txt", "more\n");
             commitAll(d / "sub", "more");
         }},
        {"submodule with modified content",
         [](const fs::path& d) {
             withSubmodule(d);
             writeFile(d / "sub/sub.txt", "changed\n");
         }},
        {"submodule not initialised",
         [](const fs::path& d) {
             withSubmodule(d);
             fs::remove_all(d / "sub");
             // An empty folder at the gitlink's path: the submodule is not checked out.
             fs::create_directories(d / "sub");
         }},
        {"submodule folder removed",
         [](const fs::path& d) {
             withSubmodule(d);
             fs::remove_all(d / "sub");
         }},
        {"many files changed at once",
         [](const fs::path& d) {
             // Enough changed-looking files to be hashed on several threads.
             base(d);
             auto name = [&](int i) {
                 // Four folders, d0 to d3, 100 files each.
                 return d / ("many/d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".txt");
             };
             for (int i = 0; i < 400; ++i)
                 writeFile(name(i), "file " + std::to_string(i) + "\n");
             commitAll(d, "many");
             // Taken from name(0) before it is rewritten: one day before the commit-time write.
             const auto old = fs::last_write_time(name(0)) - std::chrono::hours(24);
             // Every third file from 0 to 399 is rewritten at the same size ("file " becomes "FILE
             // "), making 134 changed files. The file after each gets the old time only. The bound
             // check matters at i = 399, whose neighbour would be name(400).
             for (int i = 0; i < 400; i += 3) {
                 writeFile(name(i), "FILE " + std::to_string(i) + "\n");  // same size
                 fs::last_write_time(name(i), old);
                 if (i + 1 < 400)
                     fs::last_write_time(name(i + 1), old);  // touched only
             }
             // 200 is not a multiple of 3, so this file was only touched before being deleted.
             fs::remove(name(200));
         }},
        {"names that share a beginning",
         [](const fs::path& d) {
             testing::gitInit(d);
             // '-' < '.' < '/' < '0' in bytes, so the tracked paths of folder p do not follow "p"
             // directly. Finding them needs the "p/" key rather than the bare name.
             for (const char* path : {"p/q.txt", "p.d/r.txt", "p-e.txt", "p0/s.txt", "pp/t.txt"})
                 writeFile(d / path, "x\n");
             commitAll(d, "names");
             for (const char* path :
                  {"p/new.txt", "p/q.txt.bak", "p.d2/n.txt", "p0.txt", "p.d/r/inner.txt"})
                 writeFile(d / path, "y\n");
         }},
    };
    for (const auto& scenario : scenarios) {
        // A fresh directory per scenario, so no scenario sees another's repository.
        testing::TempDir temp;
        const auto dir = temp / "repo";
        scenario.setup(dir);
        // Ours runs first, so nothing git does can change what we read.
        const auto ours = ourStatus(dir);
        const auto theirs = gitStatus(dir);
        if (scenario.ours) {
            EXPECT_EQ(ours, *scenario.ours) << scenario.name << " (" << scenario.reason << ")";
            // Fails once git prints our documented output, so a stale recorded difference gets
            // noticed.
            EXPECT_NE(theirs, *scenario.ours) << scenario.name << ": git agrees now";
        } else {
            EXPECT_EQ(ours, theirs) << scenario.name;
        }
    }
}

TEST(Status, ConflictedPathIsNotUntracked) {
    testing::TempDir temp;
    const auto dir = temp / "repo";
    base(dir);
    // Stages 1-3 only, for a path HEAD does not have, with a file on disk.
    const auto one = gitLine(dir, {"hash-object", "-w", "--stdin"}, "1\n");
    // --index-info reads "mode hash stage<TAB>path". Stages 2 and 3 with no stage 0 leave both.txt
    // only as a conflict.
    git(dir, {"update-index", "--index-info"},
        "100644 " + one + " 2\tboth.txt\n100644 " + one + " 3\tboth.txt\n");
    writeFile(dir / "both.txt", "merged?\n");
    auto repo = Repository::at(dir / ".git", dir, isolated());
    const auto status = statusOf(repo);
    ASSERT_EQ(status.entries.size(), 1u);
    EXPECT_EQ(status.entries[0].toString(), "UU both.txt");
    EXPECT_TRUE(status.untracked().empty());
}

TEST(Status, BareRepositoryFails) {
    testing::TempDir temp;
    git(temp.path(), {"init", "-q", "--bare", "bare.git"});
    // No work tree is given.
    auto repo = Repository::at(temp / "bare.git", std::nullopt, isolated());
    try {
        statusOf(repo);
        // Reached only if statusOf returned without throwing.
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "a bare repository has no working tree to compare");
    }
}

TEST(StatusEntry, CodesStatesAndText) {
    struct Case {
        StatusEntry entry;
        std::string code;
        FileState state;
    };
    const std::vector<Case> cases = {
        {{"p", ChangeKind::added, std::nullopt, false, false}, "A ", FileState::added},
        {{"p", ChangeKind::modified, ChangeKind::deleted, false, false}, "MD", FileState::deleted},
        {{"p", std::nullopt, ChangeKind::typeChanged, false, false}, " T", FileState::typechange},
        {{"p", ChangeKind::renamed, std::nullopt, false, false}, "R ", FileState::renamed},
        {{"p", std::nullopt, std::nullopt, true, false}, "??", FileState::untracked},
        {{"p", std::nullopt, std::nullopt, false, true}, "UU", FileState::conflicted},
        {{"p", std::nullopt, std::nullopt, false, false}, "  ", FileState::clean},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.entry.code(), c.code);
        EXPECT_EQ(c.entry.toString(), c.code + " p");
        EXPECT_EQ(c.entry.fileState(), c.state) << c.code;
    }
    RepositoryStatus status{{{"a.txt", std::nullopt, ChangeKind::modified, false, false},
                             {"b.txt", std::nullopt, std::nullopt, true, false}}};
    // Joined with "\n" and no final line feed. ourStatus adds that line feed for the git
    // comparison.
    EXPECT_EQ(status.toString(), " M a.txt\n?? b.txt");
    ASSERT_EQ(status.untracked().size(), 1u);
    EXPECT_EQ(status.untracked()[0].path, "b.txt");
    // No entries give an empty string, not a line feed.
    EXPECT_EQ(RepositoryStatus{}.toString(), "");
}

TEST(StatusOrder, Utf16CodeUnits) {
    // U+FF21 (three UTF-8 bytes, EF BC A1) sorts after U+1F600 (a surrogate
    // pair) in UTF-16, though its UTF-8 bytes sort first.
    EXPECT_TRUE(utf16PathLess("\xF0\x9F\x98\x80", "\xEF\xBC\xA1"));
    EXPECT_FALSE(utf16PathLess("\xEF\xBC\xA1", "\xF0\x9F\x98\x80"));
    // Plain byte order, not per path component: '/' (0x2F) sorts before '0' (0x30).
    EXPECT_TRUE(utf16PathLess("a/b", "a0"));
    EXPECT_TRUE(utf16PathLess("a", "a/"));
    // A two-byte and a three-byte sequence, both below U+E000, so UTF-16 order keeps their byte
    // order.
    EXPECT_TRUE(utf16PathLess("\xC3\xA9", "\xE4\xB8\x80"));
}

}  // namespace
}  // namespace veltrin
