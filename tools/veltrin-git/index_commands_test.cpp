// check-ignore, check-attr, add, ls-files -s, write-tree and commit print
// what git prints on the same repositories.
#include <gtest/gtest.h>

#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using Output = CommandOutput;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

// Forwards to runCommand, which runs the command function in this process with dir as its working
// folder and returns its output, exit status and error text, so each result can be set beside what
// the git child prints.
Output run(int (*command)(CommandContext&), const fs::path& dir, std::vector<std::string> args) {
    return runCommand(command, dir, std::move(args));
}

// Each test gets a fresh temporary folder holding a repository initialised in SetUp; temp is
// declared before repo because members are built in declaration order and repo is computed from
// temp.
class IndexCommands : public ::testing::Test {
protected:
    void SetUp() override {
        veltrin::testing::gitInit(repo);
        // These variables are set on the whole process, so both the git children and our
        // in-process commands see them; pointing them into temp means neither side reads the
        // user's own global or system settings, only what the test writes.
        setenv("HOME", (temp / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "xdg").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    }
    veltrin::testing::TempDir temp;
    fs::path repo = temp / "repo";
};

TEST_F(IndexCommands, CheckIgnoreAgreesWithGit) {
    writeFile(repo / ".gitignore",
              "# comment\n*.log\n!keep.log\n/top\nbuild/\ndoc/*.html\na/**/b\n**/deep\nall/**\n"
              "\\#hash\n\\!bang\n[!x]y.c\n[a-c]z.c\ntrail   \nlogs/\n!logs/keep.txt\n");
    writeFile(repo / ".git/info/exclude", "secret*\n");
    writeFile(repo / "sub/.gitignore", "*.tmp\n!important.log\n/only-here\n");
    // XDG_CONFIG_HOME was pointed at temp/xdg in SetUp, so this is the default global ignore file;
    // g.xdg is ignored through it until core.excludesFile is set further down.
    writeFile(temp / "xdg/git/ignore", "*.xdg\n");
    const std::vector<std::string> files = {
        "a.log",         "keep.log",  "top",        "x/top",
        "build/out.o",   "x/build/o", "doc/a.html", "doc/x/a.html",
        "a/b",           "a/x/y/b",   "q/r/deep",   "all/in/it",
        "#hash",         "!bang",     "ay.c",       "xy.c",
        "bz.c",          "dz.c",      "trail",      "logs/keep.txt",
        "secret.txt",    "sub/x.tmp", "x.tmp",      "sub/important.log",
        "sub/only-here", "only-here", "g.xdg",      "plain.txt",
        "build"};
    // "build" is already a folder, made when build/out.o was written, so it cannot also be written
    // as a file; it is still queried as a path.
    for (const auto& f : files) {
        if (f != "build")
            writeFile(repo / f, "x");
    }
    std::vector<std::string> args = files;
    // The trailing slash is added only to the query, testing directory-only patterns such as
    // "build/" against a path spelled as a folder.
    args.push_back("build/");
    // The lambda builds git's argument list: the same paths after check-ignore --no-index, so
    // whether a path is tracked plays no part in either answer.
    auto theirs = veltrin::testing::runProcess(repo, "git", [&] {
        std::vector<std::string> a = {"check-ignore", "--no-index"};
        a.insert(a.end(), args.begin(), args.end());
        return a;
    }());
    const auto ours = run(checkIgnoreCommand, repo, args);
    EXPECT_EQ(ours.out, theirs.out);
    EXPECT_EQ(ours.status, 0);
    // A query where nothing matches exits with 1, as git does, while any match gives 0.
    EXPECT_EQ(run(checkIgnoreCommand, repo, {"plain.txt"}).status, 1);

    // core.excludesFile replaces the default global file.
    writeFile(temp / "mine", "*.mine\n");
    git(repo, {"config", "core.excludesFile", (temp / "mine").string()});
    writeFile(repo / "sub/a.mine", "x");
    // From sub, "../g.xdg" reaches outside the folder; with core.excludesFile now naming
    // temp/mine, the XDG file is no longer read, so only a.mine is printed.
    theirs = veltrin::testing::runProcess(repo / "sub", "git",
                                          {"check-ignore", "--no-index", "a.mine", "../g.xdg"});
    EXPECT_EQ(theirs.out, "a.mine\n");
    EXPECT_EQ(run(checkIgnoreCommand, repo / "sub", {"a.mine", "../g.xdg"}).out, theirs.out);
}

// Pattern syntax real .gitignore files use: escapes, escaped trailing
// spaces, named classes, brackets holding "]" or "-", stars that are not a
// whole component, and patterns git can never match.
TEST_F(IndexCommands, CheckIgnoreFollowsGitsPatternSyntax) {
    writeFile(repo / ".gitignore",
              "trail\\ \n\\#file\n\\!important\nlit\\*star\n[[:digit:]]z\n[[:upper:][:punct:]]u\n"
              "a**b\n  #lead\ntab\t\n[]]x\n[a-]m\n[!]]q\nopen[\nback\\\n[[:bogus:]]k\n"
              "c[^a]t\nr[z-a]r\ns\\[1]\nd**/e\nm**n/o\nq***/r\n");
    const std::vector<std::string> files = {
        "trail ", "trail",   "#file", "!important", "lit*star", "litXstar", "5z",    "az",
        "Bu",     "-u",      "bu",    "axxb",       "ax/yb",    "  #lead",  "tab\t", "tab",
        "]x",     "bx",      "-m",    "am",         "bm",       "]q",       "wq",    "open[",
        "back\\", "back",    "ak",    "cat",        "cbt",      "c/t",      "rar",   "s[1]",
        "s1",     "dxx/f/e", "d/e",   "mzn/o",      "mz/n/o",   "qz/w/r"};
    for (const auto& f : files)
        writeFile(repo / f, "x");
    std::vector<std::string> args = {"check-ignore", "--no-index", "--"};
    args.insert(args.end(), files.begin(), files.end());
    const auto theirs = veltrin::testing::runProcess(repo, "git", args);
    // Skipping the first two arguments keeps "--", so names starting with "-" such as "-u" and
    // "-m" are taken as paths, not options.
    const auto ours = run(checkIgnoreCommand, repo, {args.begin() + 2, args.end()});
    EXPECT_EQ(ours.out, theirs.out);
}

TEST_F(IndexCommands, CheckAttrAgreesWithGit) {
    writeFile(repo / ".gitattributes",
              "*.txt text\n*.sh text eol=lf\n*.bin binary\ndocs/*.md text\n*.md -text crlf\n"
              "notes.txt -text\n*.c !text eol=crlf\n*.cr crlf=input\n/top.w eol=crlf\n"
              "# comment\nnothing\n");
    writeFile(repo / ".git/info/attributes", "*.x text=auto\n");
    writeFile(temp / "attrs", "*.g text\n");
    git(repo, {"config", "core.attributesFile", (temp / "attrs").string()});
    // Attribute names come before "--" and paths after it; git receives the same list, so the two
    // outputs line up row for row.
    std::vector<std::string> args = {"text", "eol", "crlf", "--"};
    for (const char* path :
         {"a.txt", "s/a.txt", "run.sh", "x.bin", "docs/a.md", "x/docs/a.md", "notes.txt", "m.c",
          "a.cr", "top.w", "d/top.w", "f.x", "f.g", "plain"}) {
        args.push_back(path);
    }
    std::vector<std::string> gitArgs = {"check-attr"};
    gitArgs.insert(gitArgs.end(), args.begin(), args.end());
    EXPECT_EQ(run(checkAttrCommand, repo, args).out, git(repo, gitArgs));
}

TEST_F(IndexCommands, AddListWriteTreeAndCommit) {
    writeFile(repo / "a.txt", "a\n");
    writeFile(repo / "dir/b.txt", "b\n");
    writeFile(repo / "dir/sub/\"q\" é.txt", "c\n");
    writeFile(repo / "x.log", "l\n");
    writeFile(repo / ".gitignore", "*.log\n");
    // Run from dir, "." adds dir's files and the ../ paths reach the top; x.log is never named,
    // and *.log in the ignore file excludes it anyway.
    EXPECT_EQ(run(addCommand, repo / "dir", {".", "../a.txt", "../.gitignore"}).status, 0);
    EXPECT_EQ(run(lsFilesCommand, repo, {"-s"}).out, git(repo, {"ls-files", "-s"}));
    // Listed from dir, both sides print paths relative to that folder.
    EXPECT_EQ(run(lsFilesCommand, repo / "dir", {"-s"}).out, git(repo / "dir", {"ls-files", "-s"}));
    EXPECT_EQ(run(writeTreeCommand, repo, {}).out, git(repo, {"write-tree"}));
    // A path outside the work tree ends with exit status 128, git's status for a fatal error.
    EXPECT_EQ(run(addCommand, repo, {"../elsewhere"}).status, 128);

    git(repo, {"config", "user.name", "Ann"});
    git(repo, {"config", "user.email", "ann@example.com"});
    const auto committed = run(commitCommand, repo, {"-m", "first"});
    const auto head = gitLine(repo, {"rev-parse", "HEAD"});
    // The expected line carries the full commit hash read back from git, not an abbreviation.
    EXPECT_EQ(committed.out, "[main " + head + "] first\n");
    EXPECT_EQ(gitLine(repo, {"log", "--format=%s|%an"}), "first|Ann");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
    // With the index unchanged since the first commit, a second commit is refused with this exact
    // error text.
    EXPECT_EQ(run(commitCommand, repo, {"-m", "again"}).error, "Bad state: nothing is staged");
}

// Intent-to-add entries (`git add -N`) reserve a path without content: the
// tree and the commit leave them out, and they stay in the index, as in git.
TEST_F(IndexCommands, IntentToAddIsLeftOutOfTreesAndCommits) {
    git(repo, {"config", "user.name", "Ann"});
    git(repo, {"config", "user.email", "ann@example.com"});
    writeFile(repo / "kept.txt", "k\n");
    writeFile(repo / "later/only.txt", "o\n");
    writeFile(repo / "soon.txt", "s\n");
    git(repo, {"add", "kept.txt"});
    git(repo, {"add", "-N", "later/only.txt", "soon.txt"});
    EXPECT_EQ(run(writeTreeCommand, repo, {}).out, git(repo, {"write-tree"}));
    EXPECT_EQ(run(commitCommand, repo, {"-m", "first"}).status, 0);
    EXPECT_EQ(git(repo, {"ls-tree", "-r", "--name-only", "HEAD"}), "kept.txt\n");
    // The leading space before "A" shows both paths are still intent-to-add in the index after the
    // commit, matching the tree that held only kept.txt.
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), " A later/only.txt\n A soon.txt\n");
}

}  // namespace
}  // namespace veltrin::tool
