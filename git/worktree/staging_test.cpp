// Staging checked against git: blob ids under every line-ending setting,
// indexes git accepts, and the index changes of stage/remove/unstage.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/index/index_locked_exception.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/staging.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::writeFile;

ConfigEnvironment isolated() {
    return ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}});
}

Repository open(const fs::path& dir) {
    return Repository::at(dir / ".git", dir, isolated());
}

std::vector<std::string> paths(const GitIndex& index) {
    std::vector<std::string> out;
    for (const auto& entry : index.entries)
        out.push_back(entry.path + ":" + std::to_string(int(entry.stage)));
    std::sort(out.begin(), out.end());
    return out;
}

// Each configuration stages the same files with us and with `git add -A`
// (into a fresh index); the entries must be the same.
TEST(StageInterop, BlobIdsMatchGitAddUnderLineEndingSettings) {
    struct Case {
        const char* autocrlf;  // nullptr: unset
        const char* attributes;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"true", ""},
        {"input", ""},
        {"false", ""},
        {"false", "*.txt text\nnotes.txt -text\n"},
        {"true", "*.sh text eol=lf\n*.bat eol=crlf\n*.dat binary\n"},
        {"false", "* text=auto\n"},
        {"input", "docs/*.md text\n*.txt -text\n"},
    };
    const std::pair<const char*, std::string> files[] = {
        {"lf.txt", "a\nb\n"},
        {"crlf.txt", "a\r\nb\r\n"},
        {"mixed.txt", "a\r\nb\nc\r\n"},
        {"notes.txt", "n\r\n"},
        {"run.sh", "echo\r\n"},
        {"tools/run.sh", "echo\r\nx\n"},
        {"win.bat", "dir\r\n"},
        {"image.dat", std::string("P\r\n\0\r\n", 6)},
        {"nul.bin", std::string("\0a\r\n", 4)},
        {"docs/a.md", "# t\r\n"},
        {"x/docs/a.md", "# t\r\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.autocrlf ? c.autocrlf : "unset") + " / " + c.attributes);
        testing::TempDir dir;
        testing::gitInit(dir.path());
        if (c.autocrlf)
            git(dir.path(), {"config", "core.autocrlf", c.autocrlf});
        if (*c.attributes)
            writeFile(dir / ".gitattributes", c.attributes);
        for (const auto& [name, content] : files)
            writeFile(dir / name, content);
        auto repo = open(dir.path());
        stage(repo, "");
        const auto ours = git(dir.path(), {"ls-files", "-s"});
        fs::remove(dir / ".git/index");
        git(dir.path(), {"-c", "core.safecrlf=false", "add", "-A"});
        EXPECT_EQ(ours, git(dir.path(), {"ls-files", "-s"}));
    }
}

class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir.path());
        git(dir.path(), {"config", "core.filemode", "false"});
    }
    testing::TempDir dir;
};

// Ignore files at several levels and nested Git folders are honoured; the
// result is an index git reads as clean and consistent.
TEST_F(StageTest, StagedTreeIsWhatGitAddWouldStage) {
    writeFile(dir / ".gitignore", "*.log\nbuild/\n!keep.log\n");
    writeFile(dir / ".git/info/exclude", "secret*\n");
    writeFile(dir / "sub/.gitignore", "*.tmp\n");
    for (const char* name : {"a.txt", "a.log", "keep.log", "build/out.o", "secret.txt", "sub/x.tmp",
                             "sub/y.txt", "x.tmp", "deep/er/z.txt", "sp ace/é.txt"}) {
        writeFile(dir / name, std::string(name) + "\n");
    }
    writeFile(dir / "nested/.git/HEAD", "ref: refs/heads/main\n");
    fs::create_symlink("deep", dir / "link-to-dir");
    fs::create_symlink("missing", dir / "dangling");
    // A link to a file is staged as the link, never as what it points at:
    // the target may be a private file outside the work tree.
    testing::TempDir outside;
    writeFile(outside / "private-key", "secret\n");
    fs::create_symlink(outside / "private-key", dir / "link-to-outside");
    fs::create_symlink("a.txt", dir / "link-to-file");

    auto repo = open(dir.path());
    stage(repo, "");
    EXPECT_EQ(git(dir.path(), {"cat-file", "-p", ":link-to-outside"}),
              (outside / "private-key").string());
    const auto ours = git(dir.path(), {"ls-files", "-s"});
    EXPECT_EQ(ours.find("nested"), std::string::npos);
    fs::remove_all(dir / "nested");  // git would record it as a gitlink
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain", "--untracked-files=all"}).find("??"),
              std::string::npos);
    git(dir.path(), {"fsck", "--no-progress"});
    fs::remove(dir / ".git/index");
    git(dir.path(), {"add", "-A"});
    EXPECT_EQ(ours, git(dir.path(), {"ls-files", "-s"}));

    // A staged commit leaves git status clean.
    git(dir.path(), {"commit", "-q", "-m", "one"});
    writeFile(dir / "a.txt", "changed\n");
    stage(repo, "a.txt");
    git(dir.path(), {"commit", "-q", "-m", "two"});
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain"}), "");
}

// A folder where the index holds a file, and a file where it holds a
// folder: the old entries go, as with git add, whichever path is staged.
TEST_F(StageTest, FileAndFolderReplaceEachOther) {
    struct Case {
        const char* staged;
    };
    for (const Case& c : {Case{""}, Case{"swap/inside.txt"}, Case{"swap"}, Case{"box"}}) {
        SCOPED_TRACE(c.staged);
        fs::remove_all(dir / "swap");
        fs::remove_all(dir / "box");
        fs::remove(dir / ".git/index");
        writeFile(dir / "swap", "a file\n");
        writeFile(dir / "box/inner.txt", "in a folder\n");
        git(dir.path(), {"add", "-A"});
        fs::remove(dir / "swap");
        writeFile(dir / "swap/inside.txt", "now a folder\n");
        fs::remove_all(dir / "box");
        writeFile(dir / "box", "now a file\n");
        auto repo = open(dir.path());
        stage(repo, c.staged);
        const auto ours = git(dir.path(), {"ls-files", "-s"});
        git(dir.path(), {"add", "-A", "--", c.staged[0] ? c.staged : "."});
        EXPECT_EQ(ours, git(dir.path(), {"ls-files", "-s"}));
    }
}

TEST_F(StageTest, IndexChanges) {
    writeFile(dir / "tool", "#!/bin/sh\n");
    writeFile(dir / "d/one", "1\n");
    writeFile(dir / "d/two", "2\n");
    writeFile(dir / "gone", "g\n");
    git(dir.path(), {"add", "."});
    git(dir.path(), {"update-index", "--chmod=+x", "tool"});
    auto repo = open(dir.path());

    // Executable entries stay executable; new files are regular.
    writeFile(dir / "tool", "#!/bin/sh\nexit\n");
    writeFile(dir / "new", "n\n");
    stage(repo, "tool");
    stage(repo, "new");
    EXPECT_EQ(git(dir.path(), {"ls-files", "-s", "tool", "new"}).substr(0, 6), "100644");
    EXPECT_NE(git(dir.path(), {"ls-files", "-s", "tool"}).find("100755"), std::string::npos);

    // A deleted file loses its entry; a deleted folder keeps its entries.
    fs::remove(dir / "gone");
    stage(repo, "gone");
    fs::rename(dir / "d", dir / "e");
    stage(repo, "d");
    EXPECT_EQ(trackedUnder(repo, "d"), (std::vector<std::string>{"d/one", "d/two"}));
    EXPECT_EQ(trackedUnder(repo, "go"), std::vector<std::string>{});
    EXPECT_EQ(trackedUnder(repo, ""), std::vector<std::string>{});

    removeFromIndex(repo, "d");
    EXPECT_EQ(paths(*repo.index()), (std::vector<std::string>{"new:0", "tool:0"}));

    EXPECT_THROW(stage(repo, "../outside"), ArgumentError);
    EXPECT_THROW(stage(repo, ".git/config"), ArgumentError);
}

TEST_F(StageTest, StagingResolvesAConflict) {
    writeFile(dir / "f", "base\n");
    git(dir.path(), {"add", "f"});
    git(dir.path(), {"commit", "-q", "-m", "base"});
    git(dir.path(), {"checkout", "-q", "-b", "other"});
    writeFile(dir / "f", "other\n");
    git(dir.path(), {"commit", "-q", "-am", "other"});
    git(dir.path(), {"checkout", "-q", "main"});
    writeFile(dir / "f", "main\n");
    git(dir.path(), {"commit", "-q", "-am", "main"});
    testing::runProcess(dir.path(), "git", {"merge", "-q", "other"});
    auto repo = open(dir.path());
    ASSERT_TRUE(repo.index()->hasConflicts());
    EXPECT_EQ(trackedUnder(repo, "f"), (std::vector<std::string>{"f", "f", "f"}));
    writeFile(dir / "f", "resolved\n");
    stage(repo, "f");
    EXPECT_EQ(paths(*repo.index()), std::vector<std::string>{"f:0"});
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain"}), "M  f\n");
}

TEST_F(StageTest, UnstageRestoresHeadsEntry) {
    writeFile(dir / "kept", "1\n");
    writeFile(dir / "d/inner", "i\n");
    git(dir.path(), {"add", "."});
    git(dir.path(), {"commit", "-q", "-m", "one"});
    writeFile(dir / "kept", "2\n");
    writeFile(dir / "added", "a\n");
    auto repo = open(dir.path());
    stage(repo, "");
    unstage(repo, "kept");
    unstage(repo, "added");
    unstage(repo, "d");  // a folder in HEAD: only an entry named "d" would go
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain"}), " M kept\n?? added\n");
    EXPECT_EQ(git(dir.path(), {"ls-files", "-s", "--debug", "kept"}),
              "100644 d00491fd7e5bb6fa28c517a0bb32b8b506539d4d 0\tkept\n  ctime: 0:0\n"
              "  mtime: 0:0\n  dev: 0\tino: 0\n  uid: 0\tgid: 0\n  size: 0\tflags: 0\n");
    EXPECT_EQ(trackedUnder(repo, "d"), std::vector<std::string>{"d/inner"});
}

// A fifo is neither file nor link: staging passes over it instead of
// waiting for a writer that never comes, and a tracked path that turned
// into one loses its entry.
TEST_F(StageTest, FifoIsNotStagedAndDoesNotBlock) {
    writeFile(dir / "d/f", "x\n");
    writeFile(dir / "d/was-file", "y\n");
    git(dir.path(), {"add", "d"});
    fs::remove(dir / "d/was-file");
    ASSERT_EQ(::mkfifo((dir / "d/was-file").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0600), 0);
    auto repo = open(dir.path());
    stage(repo, "d");
    EXPECT_EQ(trackedUnder(repo, "d"), std::vector<std::string>{"d/f"});
    stage(repo, "d/pipe");
    EXPECT_EQ(trackedUnder(repo, "d"), std::vector<std::string>{"d/f"});
}

TEST_F(StageTest, LeftoverLockStopsStagingAndStays) {
    writeFile(dir / "f", "x\n");
    writeFile(dir / ".git/index.lock", "");
    auto repo = open(dir.path());
    EXPECT_THROW(stage(repo, "f"), IndexLockedException);
    EXPECT_TRUE(fs::exists(dir / ".git/index.lock"));
    EXPECT_FALSE(fs::exists(dir / ".git/index"));
}

TEST(StageBare, RefusedWithoutWorkTree) {
    testing::TempDir dir;
    git(dir.path(), {"init", "-q", "--bare", "."});
    auto repo = Repository::at(dir.path(), std::nullopt, isolated());
    try {
        stage(repo, "x");
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "a bare repository has no working tree to stage from");
    }
    EXPECT_THROW(addIgnoreRule(repo, "x", false), StateError);
}

}  // namespace
}  // namespace veltrin
