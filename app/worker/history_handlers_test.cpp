// The history, commit, diff and blame requests answered by the real worker
// through GitService, compared with git on fixture repositories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "app/worker/git_service.h"
#include "app/testing/event_loop.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitInit;
using testing::gitLine;
using testing::TempDir;
using testing::writeFile;

std::string numbered(int from, int to, const std::string& stem) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += stem + " " + std::to_string(i) + "\n";
    return text;
}

// A trailing separator gives no empty last item, but empty items in the middle are kept: "a\n\nb"
// gives "a", "", "b", and empty text gives nothing.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, separator);)
        out.push_back(item);
    return out;
}

// A FileDiff's hunks as git prints them.
std::string hunkText(const FileDiff& diff) {
    std::string out;
    for (const auto& hunk : diff.hunks) {
        out += hunk.header + "\n";
        for (const auto& line : hunk.lines)
            out += line.kind + line.text + "\n";
    }
    return out;
}

// git's diff output from the first hunk on, without the function context
// after a hunk header's second "@@".
std::string gitHunks(const std::string& output) {
    std::string out;
    bool inHunks = false;
    for (auto line : splitAt(output, '\n')) {
        if (line.rfind("@@", 0) == 0) {
            inHunks = true;
            line = line.substr(0, line.find("@@", 2) + 2);
        }
        if (inHunks && line.rfind("\\ ", 0) != 0)
            out += line + "\n";
    }
    return out;
}

class HistoryHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        gitLine(dir.path(), {"--version"});  // pins git's own environment first
        setenv("HOME", (dir / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fs::create_directories(dir / "home");
        // Each test gets its own service over a new worker transport, started and awaited before
        // any request.
        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override {
        // Puts the author name and both dates back to fixed values in the process environment,
        // which commit() and the fixtures change.
        service->dispose();
        setenv("GIT_AUTHOR_NAME", "A U Thor", 1);
        setenv("GIT_COMMITTER_DATE", "1700000000 +0100", 1);
        setenv("GIT_AUTHOR_DATE", "1700000000 +0100", 1);
    }

    // Stages everything in `path` and commits it at its own time.
    std::string commit(const fs::path& path, const std::string& message) {
        // ticks is bumped first, so the first commit is at 1700001000 and the second at 1700002000
        // seconds; the +0200 offset does not change these epoch seconds.
        const auto when = std::to_string(1700000000 + 1000 * ++ticks) + " +0200";
        setenv("GIT_COMMITTER_DATE", when.c_str(), 1);
        setenv("GIT_AUTHOR_DATE", when.c_str(), 1);
        git(path, {"add", "-A"});
        // --allow-empty lets a commit such as "unrelated" succeed with nothing to stage.
        git(path, {"commit", "-q", "--allow-empty", "-m", message});
        return gitLine(path, {"rev-parse", "HEAD"});
    }

    template <class T>
    std::string refusal(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const GitWorkerException& error) {
            return error.message();
        }
        return "(no failure)";
    }

    TempDir dir;
    std::unique_ptr<GitService> service;
    int ticks = 0;
};

TEST_F(HistoryHandlersTest, HistoryListsTheNewest200LikeGitLog) {
    const auto path = dir / "r";
    gitInit(path);
    // Asked before any commit exists: an unborn branch has an empty history, not a failure.
    EXPECT_TRUE(await(service->history(path.string())).empty());  // unborn branch

    // 210 commits from one fast-import stream, each at its own time.
    std::string stream;
    // One commit per minute from 1600000000. The data length is the message size: for i = 1,
    // "commit 1\n" is 9 bytes, so the line reads "data 9".
    for (int i = 1; i <= 210; ++i) {
        const auto message = "commit " + std::to_string(i) + "\n";
        stream += "commit refs/heads/main\ncommitter C O Mitter <c@example.com> " +
                  std::to_string(1600000000 + 60 * i) + " +0000\ndata " +
                  std::to_string(message.size()) + "\n" + message + "\n";
    }
    git(path, {"fast-import", "--quiet"}, stream);
    // "side" starts at main~3 and its commit is dated later than every imported one, so after the
    // --no-ff merge the newest two are the merge and "side work".
    git(path, {"checkout", "-q", "-b", "side", "main~3"});
    writeFile(path / "s.txt", "s\n");
    commit(path, "side work");
    git(path, {"checkout", "-q", "main"});
    git(path, {"merge", "-q", "--no-ff", "-m", "merge side\n\nwith a body", "side"});

    // The repository was already opened by the unborn-branch request, and git changed it outside
    // the worker after that, so a refresh is asked for before the history.
    await(service->refresh(path.string()));
    const auto history = await(service->history(path.string()));
    // 210 imported commits plus "side work" plus the merge are reachable, but only 200 come back,
    // matching git log -n 200 entry by entry.
    ASSERT_EQ(history.size(), 200u);
    const auto expected = splitAt(git(path, {"log", "-n", "200", "--format=%H"}), '\n');
    for (std::size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ(history[i].id, expected[i]) << i;

    const auto& merge = history[0];
    EXPECT_EQ(merge.summary, "merge side");
    EXPECT_EQ(merge.message, "merge side\n\nwith a body\n");
    EXPECT_EQ(merge.author, "A U Thor");
    EXPECT_EQ(merge.time.time_since_epoch().count(),
              std::stoll(gitLine(path, {"log", "-1", "--format=%at"})));
    EXPECT_EQ(merge.parents, splitAt(gitLine(path, {"log", "-1", "--format=%P"}), ' '));
    EXPECT_EQ(history[1].summary, "side work");
}

// Fixture for the commit and diff requests: a root commit, then one that
// modifies, renames, deletes, adds, turns a file into a link and changes a
// binary file.
class CommitRequestsTest : public HistoryHandlersTest {
protected:
    void SetUp() override {
        HistoryHandlersTest::SetUp();
        path = dir / "r";
        gitInit(path);
        writeFile(path / "a.txt", numbered(1, 20, "line"));
        writeFile(path / "old.txt", numbered(1, 30, "moving"));
        writeFile(path / "gone.txt", "g1\ng2\n");
        writeFile(path / "kind", "k\n");
        writeFile(path / "bin", std::string("x\0y", 3));
        writeFile(path / "d/f", "f\n");
        first = commit(path, "root");

        auto edited = numbered(1, 20, "line");
        edited.replace(edited.find("line 4\n"), 7, "line four\n");
        edited.replace(edited.find("line 15\n"), 8, "");
        edited += "line 21\n";
        writeFile(path / "a.txt", edited);
        // The renamed file keeps its 30 lines unchanged, so git pairs old.txt and new.txt as a
        // rename.
        fs::rename(path / "old.txt", path / "new.txt");
        fs::remove(path / "gone.txt");
        fs::remove(path / "kind");
        // "kind" turns from a regular file into a link to a.txt, which git reports as a type
        // change.
        fs::create_symlink("a.txt", path / "kind");
        writeFile(path / "added.txt", "n1\nn2\n");
        // Both versions of bin contain a NUL byte, so its diff is binary.
        writeFile(path / "bin", std::string("x\0z", 3));
        setenv("GIT_AUTHOR_NAME", "Zo\xC3\xAB", 1);
        second = commit(path, "Second \xC3\xA9tape\n\nbody");
        setenv("GIT_AUTHOR_NAME", "A U Thor", 1);
        git(path, {"tag", "-a", "-m", "release", "v1"});
        // git commit would re-encode a message that is not UTF-8; this one
        // is written as is.
        odd = gitLine(path, {"hash-object", "-t", "commit", "-w", "--stdin"},
                      "tree " + gitLine(path, {"rev-parse", "HEAD^{tree}"}) + "\nparent " + second +
                          "\nauthor A <a@x> 1700009000 +0000\ncommitter C <c@x> 1700009000 "
                          "+0000\n\nodd \xFF summary\n\nbody \xC3\n");
    }

    fs::path path;
    std::string first;
    std::string second;
    std::string odd;
};

TEST_F(CommitRequestsTest, CommitDetailsAndChangesLikeGitDiffTree) {
    const auto details = await(service->commit(path.string(), second));
    EXPECT_EQ(details.commit.id, second);
    EXPECT_EQ(details.commit.summary, "Second \xC3\xA9tape");
    EXPECT_EQ(details.commit.message, "Second \xC3\xA9tape\n\nbody\n");
    EXPECT_EQ(details.commit.author, "Zo\xC3\xAB");
    // The second commit was made at tick 2, so its author time is 1700002000.
    EXPECT_EQ(details.commit.time.time_since_epoch().count(), 1700002000);
    EXPECT_EQ(details.commit.parents, std::vector<std::string>{first});

    // git's letters for the same pair of trees, in git's order (by path).
    const std::map<std::string, FileState> states{{"A", FileState::added},
                                                  {"D", FileState::deleted},
                                                  {"M", FileState::modified},
                                                  {"T", FileState::typechange},
                                                  {"R", FileState::renamed}};
    std::vector<ChangeData> expected;
    // --name-status prints "M\ta.txt" or "R100\told.txt\tnew.txt". The last field is the path kept
    // and the first letter is the kind. Sorting by path gives the order the worker is expected to
    // use.
    for (const auto& line :
         splitAt(git(path, {"diff-tree", "-r", "-M", "--name-status", first, second}), '\n')) {
        const auto fields = splitAt(line, '\t');
        expected.push_back(ChangeData{fields.back(), states.at(fields[0].substr(0, 1))});
    }
    std::sort(expected.begin(), expected.end(),
              [](const ChangeData& x, const ChangeData& y) { return x.path < y.path; });
    ASSERT_EQ(expected.size(), 6u);  // a.txt, added.txt, bin, gone.txt, kind, new.txt
    EXPECT_EQ(details.changes, expected);

    // Malformed UTF-8 is replaced in the message and the summary.
    const auto decoded = await(service->commit(path.string(), odd)).commit;
    // The invalid bytes in the hand-written commit are replaced in both the summary and the
    // message, while the time is still read from its author line.
    EXPECT_EQ(decoded.summary, "odd \xEF\xBF\xBD summary");
    EXPECT_EQ(decoded.message, "odd \xEF\xBF\xBD summary\n\nbody \xEF\xBF\xBD\n");
    EXPECT_EQ(decoded.time.time_since_epoch().count(), 1700009000);

    // A tag names its commit; the root commit adds everything.
    EXPECT_EQ(await(service->commit(path.string(), "v1")).commit.id, second);
    // HEAD~1 is the root commit: no parents, and each of its six files (a.txt, old.txt, gone.txt,
    // kind, bin, d/f) counts as added.
    const auto root = await(service->commit(path.string(), "HEAD~1"));
    EXPECT_TRUE(root.commit.parents.empty());
    ASSERT_EQ(root.changes.size(), 6u);
    for (const auto& change : root.changes)
        EXPECT_EQ(change.state, FileState::added) << change.path;

    EXPECT_EQ(refusal(service->commit(path.string(), "nope")),
              "Bad state: nope names nothing here");
}

TEST_F(CommitRequestsTest, CommitDiffsLikeGitDiff) {
    const auto modified = await(service->commitDiff(path.string(), second, "a.txt"));
    EXPECT_EQ(modified.path, "a.txt");
    EXPECT_EQ(modified.between, "its first parent");
    EXPECT_FALSE(modified.binary);
    EXPECT_EQ(hunkText(modified),
              gitHunks(git(path, {"diff", "--no-color", first, second, "--", "a.txt"})));
    EXPECT_EQ(std::to_string(modified.insertions) + "\t" + std::to_string(modified.deletions),
              gitLine(path, {"diff", "--numstat", first, second, "--", "a.txt"}).substr(0, 3));
    // Line numbers on each side: the first hunk opens with context line 1.
    ASSERT_EQ(modified.hunks.size(), 2u);
    const auto& opening = modified.hunks[0].lines[0];
    EXPECT_EQ(opening, (DiffLineData{" ", "line 1", 1, 1}));
    const auto& changed = modified.hunks[0].lines[3];
    EXPECT_EQ(changed, (DiffLineData{"-", "line 4", 4, std::nullopt}));
    EXPECT_EQ(modified.hunks[0].lines[4], (DiffLineData{"+", "line four", std::nullopt, 4}));

    // Deleted files are found by their old path, added ones by the new.
    const auto gone = await(service->commitDiff(path.string(), second, "gone.txt"));
    EXPECT_EQ(hunkText(gone), "@@ -1,2 +0,0 @@\n-g1\n-g2\n");
    EXPECT_EQ(gone.deletions, 2);
    const auto added = await(service->commitDiff(path.string(), "v1", "added.txt"));
    EXPECT_EQ(hunkText(added), "@@ -0,0 +1,2 @@\n+n1\n+n2\n");
    EXPECT_EQ(added.insertions, 2);

    // A rename with identical content has no lines to show.
    const auto renamed = await(service->commitDiff(path.string(), second, "new.txt"));
    EXPECT_TRUE(renamed.isEmpty());

    const auto binary = await(service->commitDiff(path.string(), second, "bin"));
    EXPECT_TRUE(binary.binary);
    EXPECT_TRUE(binary.hunks.empty());
    // A binary diff has no hunks yet is not empty, unlike a pure rename.
    EXPECT_FALSE(binary.isEmpty());

    // A path the commit does not touch, or does not have at all.
    for (const std::string untouched : {"d/f", "nothing/here"}) {
        const auto diff = await(service->commitDiff(path.string(), second, untouched));
        // Every field of the expected record is spelled out: no hunks, zero counts, not binary,
        // and the label kept.
        EXPECT_EQ(diff, (FileDiff{untouched, {}, 0, 0, false, "its first parent"}));
    }
    EXPECT_EQ(refusal(service->commitDiff(path.string(), "nope", "a.txt")),
              "Bad state: nope names nothing here");
}

TEST_F(CommitRequestsTest, FileDiffAgainstHeadLikeGitDiff) {
    auto text = numbered(1, 20, "line");
    text.replace(text.find("line 4\n"), 7, "line four\n");
    text.replace(text.find("line 15\n"), 8, "");
    text += "line 21\n";
    // HEAD already holds the same edits as this text, so against HEAD only the prepended "head"
    // line is new: one insertion, no deletions.
    writeFile(path / "a.txt", "head\n" + text);
    const auto diff = await(service->fileDiff(path.string(), "a.txt"));
    EXPECT_EQ(diff.between, "HEAD and the working tree");
    EXPECT_EQ(hunkText(diff), gitHunks(git(path, {"diff", "--no-color", "--", "a.txt"})));
    EXPECT_EQ(diff.insertions, 1);
    EXPECT_EQ(diff.deletions, 0);

    // Untracked and deleted files; line ends are not part of the comparison.
    writeFile(path / "fresh.txt", "one\ntwo");
    EXPECT_EQ(hunkText(await(service->fileDiff(path.string(), "fresh.txt"))),
              "@@ -0,0 +1,2 @@\n+one\n+two\n");
    fs::remove(path / "added.txt");
    EXPECT_EQ(hunkText(await(service->fileDiff(path.string(), "added.txt"))),
              "@@ -1,2 +0,0 @@\n-n1\n-n2\n");
    // gone.txt is committed with CRLF line ends, then rewritten with LF and no final newline; the
    // diff is empty because line ends are not compared.
    writeFile(path / "gone.txt", "g1\r\ng2\r\n");
    git(path, {"add", "gone.txt"});
    commit(path, "crlf");
    writeFile(path / "gone.txt", "g1\ng2");
    EXPECT_TRUE(await(service->fileDiff(path.string(), "gone.txt")).isEmpty());

    // A symbolic link is compared as its target text, as git stores it.
    EXPECT_TRUE(await(service->fileDiff(path.string(), "kind")).isEmpty());
    fs::remove(path / "kind");
    fs::create_symlink("d/f", path / "kind");
    EXPECT_EQ(hunkText(await(service->fileDiff(path.string(), "kind"))),
              "@@ -1 +1 @@\n-a.txt\n+d/f\n");

    // Binary on either side.
    writeFile(path / "bin", std::string("x\0w", 3));
    const auto binary = await(service->fileDiff(path.string(), "bin"));
    EXPECT_TRUE(binary.binary);
    EXPECT_TRUE(binary.hunks.empty());

    // A folder that is a symbolic link leads outside the working tree: what
    // lies beyond it is not read.
    writeFile(dir / "outside" / "secret", "secret\n");
    fs::create_symlink(dir / "outside", path / "escape");
    // "escape" is a link to a folder outside the repository, so secret's text must not appear; the
    // diff is empty.
    EXPECT_TRUE(await(service->fileDiff(path.string(), "escape/secret")).isEmpty());

    // Paths that leave the working tree or reach into .git are refused.
    for (const std::string outside : {"../r/a.txt", "/etc/hostname", ".git/config", "d/../a.txt"})
        EXPECT_NE(refusal(service->fileDiff(path.string(), outside)), "(no failure)") << outside;

    // An unborn branch: everything in the working tree is new.
    gitInit(dir / "empty");
    writeFile(dir / "empty" / "x", "x\n");
    // With no HEAD commit the old side is empty, so the file's single line is inserted.
    EXPECT_EQ(hunkText(await(service->fileDiff((dir / "empty").string(), "x"))),
              "@@ -0,0 +1 @@\n+x\n");
}

// Blame fixture: story.txt edited over several first-parent commits, one
// merge of a side branch that also edits it, a binary file, a folder.
class BlameRequestsTest : public HistoryHandlersTest {
protected:
    void SetUp() override {
        HistoryHandlersTest::SetUp();
        path = dir / "r";
        gitInit(path);
        writeFile(path / "story.txt", numbered(1, 12, "line"));
        writeFile(path / "bin", std::string("b\0b", 3));
        writeFile(path / "dir/x", "x\n");
        commit(path, "one");
        writeFile(path / "story.txt", "top\n" + numbered(1, 12, "line"));
        // Only "two" gets the other author, so in HEAD the "top" line is blamed on Second Author.
        setenv("GIT_AUTHOR_NAME", "Second Author", 1);
        commit(path, "two\n\nbody");
        setenv("GIT_AUTHOR_NAME", "A U Thor", 1);
        git(path, {"checkout", "-q", "-b", "side"});
        writeFile(path / "story.txt",
                  "top\n" + numbered(1, 9, "line") + "side\n" + numbered(11, 12, "line"));
        commit(path, "side edit");
        git(path, {"checkout", "-q", "main"});
        writeFile(path / "story.txt",
                  "top\n" + numbered(1, 2, "line") + "three\n" + numbered(4, 12, "line"));
        commit(path, "three");
        commit(path, "unrelated");
        git(path, {"merge", "-q", "--no-ff", "-m", "merge side", "side"});
        // Appends to the merged text, so the "end" commit touches only the last line.
        writeFile(path / "story.txt", testing::readFile(path / "story.txt") + "end\n");
        commit(path, "end");
    }

    // git blame --first-parent --porcelain: per line "<commit> <source>".
    std::vector<std::string> gitBlame(const std::string& revision) {
        // Porcelain header lines start with a 40-hex id followed by the source and final line
        // numbers. Content lines start with a tab and "author" lines fail the hex test, so only
        // headers are kept, as "<commit> <final line>".
        std::vector<std::string> out;
        const auto text =
            git(path, {"blame", "--first-parent", "--porcelain", revision, "--", "story.txt"});
        for (const auto& line : splitAt(text, '\n')) {
            const auto fields = splitAt(line, ' ');
            if (fields.size() >= 3 && fields[0].size() == 40 &&
                fields[0].find_first_not_of("0123456789abcdef") == std::string::npos)
                out.push_back(fields[0] + " " + fields[2]);
        }
        return out;
    }

    fs::path path;
};

TEST_F(BlameRequestsTest, BlameMatchesGitFirstParent) {
    // .mailmap is left uncommitted in the working tree; both the worker's authors and git's %aN
    // are expected to use it.
    writeFile(path / ".mailmap", "Mapped Name <m@example.com> A U Thor <AUTHOR@example.com>\n");
    // Editing story.txt shows that blaming the working tree ignores uncommitted text and matches
    // HEAD.
    writeFile(path / "story.txt", "uncommitted\n");  // the working tree blames HEAD

    const std::pair<Revision, std::string> cases[] = {
        {Revision::workingTree(), "HEAD"},
        {Revision::head(), "HEAD"},
        {Revision::branch("side"), "side"},
        {Revision::branch(gitLine(path, {"rev-parse", "HEAD~2"})), "HEAD~2"},
    };
    for (const auto& [revision, name] : cases) {
        SCOPED_TRACE(name);
        const auto data = await(service->blame(path.string(), revision, "story.txt"));
        EXPECT_EQ(data.path, "story.txt");
        EXPECT_EQ(data.error, std::nullopt);
        const auto expected = gitBlame(name);
        const auto text = splitAt(git(path, {"show", name + ":story.txt"}), '\n');
        ASSERT_EQ(data.lines.size(), expected.size());
        for (std::size_t i = 0; i < data.lines.size(); ++i) {
            const auto& line = data.lines[i];
            // Line numbers are 1-based and consecutive, matching the final line numbers that git
            // reports.
            EXPECT_EQ(line.number, std::int64_t(i) + 1);
            EXPECT_EQ(line.text, text[i]);
            EXPECT_EQ(line.commit + " " + std::to_string(line.number), expected[i]) << i;
            EXPECT_EQ(line.author, gitLine(path, {"log", "-1", "--format=%aN", line.commit}));
            EXPECT_EQ(line.time.time_since_epoch().count(),
                      std::stoll(gitLine(path, {"log", "-1", "--format=%at", line.commit})));
        }
    }
    // The mapped name came from .mailmap; the other author is kept.
    const auto head = await(service->blame(path.string(), Revision::head(), "story.txt"));
    EXPECT_EQ(head.lines[0].author, "Second Author");
    EXPECT_EQ(head.lines[1].author, "Mapped Name");
}

TEST_F(BlameRequestsTest, BlameRefusals) {
    const auto error = [&](const std::string& repository, Revision revision,
                           const std::string& file) {
        const auto data = await(service->blame(repository, std::move(revision), file));
        EXPECT_TRUE(data.lines.empty());
        EXPECT_EQ(data.path, file);
        return data.error.value_or("(no error)");
    };
    // bin is binary; "dir" is a folder, not a file, so it counts as not present, like missing.txt;
    // an unknown branch and an empty repository both report that nothing is committed.
    EXPECT_EQ(error(path.string(), Revision::head(), "bin"), "this is a binary file");
    EXPECT_EQ(error(path.string(), Revision::head(), "dir"),
              "this file is not present at this revision");
    EXPECT_EQ(error(path.string(), Revision::head(), "missing.txt"),
              "this file is not present at this revision");
    EXPECT_EQ(error(path.string(), Revision::branch("nope"), "story.txt"),
              "there is nothing committed yet");
    gitInit(dir / "empty");
    writeFile(dir / "empty" / "x", "x\n");
    EXPECT_EQ(error((dir / "empty").string(), Revision::workingTree(), "x"),
              "there is nothing committed yet");
    EXPECT_EQ(error((dir / "empty").string(), Revision::head(), "x"),
              "there is nothing committed yet");
}

}  // namespace
}  // namespace veltrin
