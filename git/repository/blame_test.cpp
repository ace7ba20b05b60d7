// Blame through renames and over long histories, line by line against
// git blame --first-parent --porcelain.
#include "git/repository/blame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;

// "<commit> <source line> <final line> <source path>" per line.
std::string gitBlame(const std::filesystem::path& top, const std::string& revision,
                     const std::string& path, bool minimal = false) {
    // Reduces git's porcelain output to "<commit> <source line> <final line> <filename>" per line,
    // the same shape ourBlame prints, so the two can be compared as whole strings. With minimal
    // set, git searches for the smallest diff.
    std::vector<std::string> args{"blame", "--first-parent", "--porcelain"};
    if (minimal)
        args.push_back("--minimal");
    args.insert(args.end(), {revision, "--", path});
    std::istringstream porcelain(git(top, args));
    std::map<std::string, std::string> fileOf;  // commit -> its "filename"
    std::vector<std::string> headers;
    std::string commit;
    for (std::string line; std::getline(porcelain, line);) {
        // A header line starts with a 40-character lowercase hex id followed by a space.
        // find_first_not_of returning 40 proves that all 40 characters are hex. The next two words
        // are the source and final line numbers; any group count after them is ignored.
        if (line.size() > 41 && line[40] == ' ' &&
            line.find_first_not_of("0123456789abcdef") == 40) {
            std::istringstream words(line);
            std::string source, final;
            words >> commit >> source >> final;
            headers.push_back(commit + " " + source + " " + final);
        } else if (line.rfind("filename ", 0) == 0) {
            fileOf[commit] = line.substr(9);
        }
    }
    std::string out;
    for (const auto& header : headers)
        out += header + " " + fileOf[header.substr(0, 40)] + "\n";
    return out;
}

// Prints the same four fields per line from blame's result, or "(none)" when blame returns
// nothing.
std::string ourBlame(const std::filesystem::path& top, const std::string& revision,
                     const std::string& path) {
    auto repo = *Repository::discover(top);
    const auto result = blame(repo, path, revision);
    if (!result)
        return "(none)";
    std::string out;
    for (const auto& line : result->lines) {
        out += line.commit.hex() + " " + std::to_string(line.sourceNumber) + " " +
               std::to_string(line.number) + " " + line.sourcePath + "\n";
    }
    return out;
}

std::string numbered(int from, int to, const std::string& stem) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += stem + " " + std::to_string(i) + "\n";
    return text;
}

// A history built step by step with git: each step writes files (an empty
// text deletes the file) and moves files, then commits.
struct Step {
    // Path to its new content; an empty text deletes the file.
    std::map<std::string, std::string> write;
    // From and to paths, moved with git mv before the writes of the same step.
    std::vector<std::pair<std::string, std::string>> move;
};

// name labels failures, steps build the history, and blamed is the path blamed at HEAD.
struct RenameCase {
    const char* name;
    std::vector<Step> steps;
    const char* blamed;
};

TEST(BlameRenames, AgreesWithGitFirstParent) {
    const auto story = numbered(1, 12, "line");
    const auto edited = numbered(1, 3, "line") + "new 4\n" + numbered(5, 12, "line");
    const auto later = "top\n" + edited + "tail\n";
    const auto latin = "caf\xe9\r\n" + numbered(1, 4, "line") + "\xff\xfe mark\n";
    // In the folder-move case, g.c and h.c match story and edited, so rename pairing must pick f.c
    // over its copies. In the delete-and-re-add case, the walk must stop at the commit that adds
    // the file again.
    const RenameCase cases[] = {
        {"pure move",
         {{{{"f.c", story}}, {}}, {{{"f.c", edited}}, {}}, {{}, {{"f.c", "src/f.c"}}}},
         "src/f.c"},
        {"move with edits",
         {{{{"f.c", story}}, {}}, {{{"src/f.c", edited}}, {{"f.c", "src/f.c"}}}},
         "src/f.c"},
        {"move and later edits, moved twice",
         {{{{"f.c", story}}, {}},
          {{}, {{"f.c", "lib/f.c"}}},
          {{{"lib/f.c", edited}}, {}},
          {{{"lib/g.c", story}}, {{"lib/f.c", "src/main.c"}}},
          {{{"src/main.c", later}}, {}}},
         "src/main.c"},
        {"a whole folder moved with copies of the file beside it",
         {{{{"a/f.c", story}, {"a/g.c", story}, {"a/h.c", edited}}, {}},
          {{{"a/f.c", edited}}, {}},
          {{}, {{"a", "src"}}},
          {{{"src/f.c", later}}, {}}},
         "src/f.c"},
        {"deleted, then added again",
         {{{{"f.c", story}}, {}}, {{{"f.c", ""}}, {}}, {{{"f.c", edited}}, {}}},
         "f.c"},
        {"replaced by a different file of the same name",
         {{{{"f.c", story}}, {}}, {{{"f.c", numbered(1, 12, "other")}}, {}}},
         "f.c"},
        {"lines that are not UTF-8, kept, added and rewritten",
         {{{{"f.c", latin}}, {}},
          {{{"f.c", latin + "na\xefve\n"}}, {}},
          {{{"f.c", "caf\xc3\xa9\r\n" + latin.substr(latin.find('\n') + 1)}}, {}}},
         "f.c"},
    };
    for (const auto& c : cases) {
        testing::TempDir dir;
        testing::gitInit(dir.path());
        int tick = 0;
        for (const auto& step : c.steps) {
            // Moves run before writes, so "move with edits" writes into the new src/f.c. The
            // target folder is created first so that git mv has somewhere to put the file.
            for (const auto& [from, to] : step.move) {
                std::filesystem::create_directories((dir / to).parent_path());
                git(dir.path(), {"mv", from, to});
            }
            for (const auto& [path, text] : step.write) {
                if (text.empty()) {
                    git(dir.path(), {"rm", "-q", path});
                } else {
                    testing::writeFile(dir / path, text);
                }
            }
            // -A also stages deletions and new files.
            git(dir.path(), {"add", "-A"});
            // Author dates are fixed and 100 seconds apart: step 1 gets "1700000100 +0000".
            const auto when = std::to_string(1700000000 + 100 * ++tick) + " +0000";
            git(dir.path(), {"commit", "-q", "-m", "step " + std::to_string(tick), "--date", when});
        }
        EXPECT_EQ(ourBlame(dir.path(), "HEAD", c.blamed), gitBlame(dir.path(), "HEAD", c.blamed))
            << c.name;
    }
}

// 4 200 commits made with git fast-import: the story is edited every third
// commit (only its first 30 of 50 lines) and renamed with an edit half-way;
// its last 20 lines date from the first commit, more than 4 096
// first-parent steps back.
TEST(BlameLongHistory, AttributesEveryLineToTheCommitThatWroteIt) {
    // Builds the whole history as one fast-import stream and runs git once.
    testing::TempDir dir;
    testing::gitInit(dir.path());
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back("story line " + std::to_string(i));
    // fast-import's "data <byte count>" followed by the bytes and a newline: data("ab") gives
    // "data 2\nab\n".
    const auto data = [](const std::string& text) {
        return "data " + std::to_string(text.size()) + "\n" + text + "\n";
    };
    const auto joined = [&] {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        return text;
    };
    std::string stream;
    std::string path = "lib/story.txt";
    const int total = 4200;
    // Commit n gets mark :n and time 1600000000+n. Every commit after the first names commit n-1
    // as its parent through "from".
    for (int n = 1; n <= total; ++n) {
        stream += "commit refs/heads/main\nmark :" + std::to_string(n) + "\n";
        stream += "author A <a@example.com> " + std::to_string(1600000000 + n) + " +0000\n";
        stream += "committer A <a@example.com> " + std::to_string(1600000000 + n) + " +0000\n";
        stream += data("commit " + std::to_string(n));
        if (n > 1)
            stream += "from :" + std::to_string(n - 1) + "\n";
        if (n == 2100) {
            stream += "R " + path + " src/story.txt\n";
            path = "src/story.txt";
            lines[3] = "edited while moving";
        } else if (n % 3 == 0) {
            lines[std::size_t((n / 3 * 7) % 30)] = "edit in commit " + std::to_string(n);
        }
        // The story is written only in commit 1, commit 2100 and every third commit. The others
        // change noise.txt, so the story's blob stays the same across them.
        if (n == 1 || n == 2100 || n % 3 == 0) {
            stream += "M 100644 inline " + path + "\n" + data(joined());
        } else {
            stream += "M 100644 inline noise.txt\n" + data(std::to_string(n));
        }
        stream += "\n";
    }
    git(dir.path(), {"fast-import", "--quiet"}, stream);
    // git's answer is taken once, before any commit-graph exists, and is compared again once the
    // graph is written.
    const auto expected = gitBlame(dir.path(), "main", path);
    EXPECT_EQ(ourBlame(dir.path(), "main", path), expected);
    // The walk reads the newest commits from their objects and the rest
    // from a commit-graph file that holds only main~100 and its ancestors.
    git(dir.path(), {"commit-graph", "write", "--stdin-commits"},
        git(dir.path(), {"rev-parse", "main~100"}));
    // The graph file must exist, or the second comparison would not exercise reading commits from
    // it.
    ASSERT_TRUE(std::filesystem::exists(dir / ".git/objects/info/commit-graph"));
    EXPECT_EQ(ourBlame(dir.path(), "main", path), expected);
}

// Versions more than the edit bound apart (11 of 24 blocks of 1 000 lines
// rewritten, three blocks moved), between small edits: every line is still
// traced to the commit that wrote it or moved it. git's own diff gives up on
// minimality at this size and calls most of the file rewritten; with
// --minimal it finds the same alignment as ours.
TEST(BlameLongHistory, VersionsBeyondTheEditBoundAreAligned) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    std::vector<std::string> lines;
    for (int i = 0; i < 24000; ++i)
        lines.push_back("line " + std::to_string(i));
    std::string stream;
    // "data 2" fits the message "c<n>" only for a one-digit n, as with 1 to 4 here. Without a
    // "from" line, each commit in one fast-import run builds on refs/heads/main's previous tip.
    const auto commit = [&](int n) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        const auto when = std::to_string(1600000000 + n) + " +0000\n";
        stream += "commit refs/heads/main\nauthor A <a@example.com> " + when +
                  "committer A <a@example.com> " + when + "data 2\nc" + std::to_string(n) +
                  "\nM 100644 inline big.txt\ndata " + std::to_string(text.size()) + "\n" + text +
                  "\n";
    };
    commit(1);
    // Commit 2 edits every 97th line: 0, 97, 194 and so on.
    for (std::size_t i = 0; i < lines.size(); i += 97)
        lines[i] = "edit 2 " + std::to_string(i);
    commit(2);
    // Splits the file into 24 blocks of 1 000 lines.
    std::vector<std::vector<std::string>> blocks;
    for (std::size_t i = 0; i < lines.size(); i += 1000)
        blocks.emplace_back(lines.begin() + long(i), lines.begin() + long(i) + 1000);
    // k runs 0, 2, …, 20, so 11 blocks are fully rewritten.
    for (std::size_t k = 0; k < 22; k += 2) {
        for (std::size_t j = 0; j < 1000; ++j)
            blocks[k][j] = "rewrite 3 " + std::to_string(k) + " " + std::to_string(j);
    }
    // The last block moves to the front, then blocks 5 and 9 trade places.
    std::rotate(blocks.begin(), blocks.end() - 1, blocks.end());
    std::swap(blocks[5], blocks[9]);
    lines.clear();
    for (const auto& block : blocks)
        lines.insert(lines.end(), block.begin(), block.end());
    commit(3);
    // Commit 4 edits every 89th line of the rearranged file.
    for (std::size_t i = 0; i < lines.size(); i += 89)
        lines[i] = "edit 4 " + std::to_string(i);
    commit(4);
    git(dir.path(), {"fast-import", "--quiet"}, stream);
    // Compared against git's --minimal output, since git's default diff at this size calls most of
    // the file rewritten.
    EXPECT_EQ(ourBlame(dir.path(), "main", "big.txt"),
              gitBlame(dir.path(), "main", "big.txt", true));
}

}  // namespace
}  // namespace veltrin
