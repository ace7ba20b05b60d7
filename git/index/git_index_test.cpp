/*
 * Checks GitIndex against git itself and against hand-made bytes. The fixture has git build a
 * repository with committed files, an intent-to-add file, a skip-worktree file and a cached-tree
 * extension. The interop tests compare what GitIndex reads and writes with git's `ls-files`
 * listings, `status` and `fsck`. The plain tests round-trip built entries through serialise and
 * parse to check ordering and conflicts, and corrupt one serialised index in place to check each
 * FormatError message.
 */
#include "git/index/git_index.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/index/index_locked_exception.h"
#include "git/objects/sha1.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;

// One toString line per entry, the same shape as `git ls-files -s`, so the two outputs compare as
// whole strings.
std::string listing(const GitIndex& index) {
    std::string out;
    for (const auto& entry : index.entries)
        out += entry.toString() + "\n";
    return out;
}

class GitIndexInterop : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir.path());
        // Each file's content is its own name plus a newline; "hidden.txt" is committed so it can
        // be marked skip-worktree below.
        for (const char* name : {"a.txt", "dir/b.txt", "dir/sub/c.txt", "z", "hidden.txt"}) {
            testing::writeFile(dir / name, std::string(name) + "\n");
        }
        git(dir.path(), {"add", "."});
        git(dir.path(), {"commit", "-q", "-m", "first"});
        testing::writeFile(dir / "new.txt", "intent\n");
        // Intent-to-add and skip-worktree are both extended flags, which is what makes this a
        // version 3 index.
        git(dir.path(), {"add", "-N", "new.txt"});
        git(dir.path(), {"update-index", "--skip-worktree", "hidden.txt"});
        git(dir.path(), {"write-tree"});  // leaves a cached-tree extension
    }
    std::filesystem::path indexPath() const { return dir / ".git/index"; }
    testing::TempDir dir;
};

// `git ls-files -s --debug` without its "flags:" fields (git prints its
// in-memory flags there, not the file's).
std::string debugListing(const GitIndex& index) {
    std::string out;
    for (const auto& e : index.entries) {
        // Laid out field for field like git's `--debug` output, so after withoutFlags the strings
        // match exactly, stat data included, which toString leaves out.
        out += e.toString() + "\n  ctime: " + std::to_string(e.ctimeSeconds) + ":" +
               std::to_string(e.ctimeNanoseconds) + "\n  mtime: " + std::to_string(e.mtimeSeconds) +
               ":" + std::to_string(e.mtimeNanoseconds) + "\n  dev: " + std::to_string(e.dev) +
               "\tino: " + std::to_string(e.ino) + "\n  uid: " + std::to_string(e.uid) +
               "\tgid: " + std::to_string(e.gid) + "\n  size: " + std::to_string(e.size) + "\n";
    }
    return out;
}

std::string withoutFlags(std::string text) {
    // Cuts from each "\tflags: " up to, but not including, its newline, so "  size: 7\tflags: 0\n"
    // becomes "  size: 7\n"; the search resumes at `at` because the removed text is gone.
    for (auto at = text.find("\tflags: "); at != std::string::npos; at = text.find("\tflags: ", at))
        text.erase(at, text.find('\n', at) - at);
    return text;
}

TEST_F(GitIndexInterop, ReadsGitsVersion3Index) {
    const auto index = GitIndex::open(indexPath());
    ASSERT_TRUE(index);
    EXPECT_EQ(listing(*index), git(dir.path(), {"ls-files", "-s"}));
    EXPECT_EQ(debugListing(*index), withoutFlags(git(dir.path(), {"ls-files", "-s", "--debug"})));
    for (const auto& entry : index->entries) {
        // The extended flags come back on exactly the entries git set them on, and on no others.
        EXPECT_EQ(entry.intentToAdd, entry.path == "new.txt") << entry.path;
        EXPECT_EQ(entry.skipWorktree, entry.path == "hidden.txt") << entry.path;
    }
}

TEST_F(GitIndexInterop, WrittenIndexIsAcceptedByGit) {
    const auto before = git(dir.path(), {"ls-files", "-s", "--debug"});
    auto index = *GitIndex::open(indexPath());
    // After the reversal, git's identical listing shows that writeTo put the entries back in index
    // order.
    std::reverse(index.entries.begin(), index.entries.end());  // we sort on writing
    index.writeTo(indexPath());
    // A successful write leaves no lock file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / ".git/index.lock"));
    EXPECT_EQ(git(dir.path(), {"ls-files", "-s", "--debug"}), before);
    // Only new.txt is reported, as intent-to-add, so every other written entry still matches the
    // work tree.
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain"}), " A new.txt\n");
    git(dir.path(), {"fsck", "--no-progress"});
    // Without extended entries the file is version 2.
    index.entries.erase(
        std::remove_if(index.entries.begin(), index.entries.end(),
                       [](const IndexEntry& e) { return e.intentToAdd || e.skipWorktree; }),
        index.entries.end());
    // Bytes 4..7 are the big-endian version after "DIRC". The index was read as version 3, but
    // once no entry needs extended flags, serialise writes 2.
    EXPECT_EQ(index.serialise().substr(4, 4), std::string("\0\0\0\2", 4));
}

// Collects the "sharedindex.*" files directly in the git directory: first to confirm git split the
// index, later to delete them.
std::vector<std::filesystem::path> sharedIndexFiles(const std::filesystem::path& gitDir) {
    std::vector<std::filesystem::path> found;
    for (const auto& item : std::filesystem::directory_iterator(gitDir))
        if (item.path().filename().string().starts_with("sharedindex."))
            found.push_back(item.path());
    return found;
}

// Version 4 as git writes it for `feature.manyFiles`: read as git lists
// it, and written back as version 4 that git reads the same.
TEST_F(GitIndexInterop, Version4IsReadAndKept) {
    // Git rewrites the index as version 4, whose paths are stored relative to the path before.
    git(dir.path(), {"update-index", "--index-version", "4"});
    const auto before = git(dir.path(), {"ls-files", "-s", "--debug"});
    auto index = *GitIndex::open(indexPath());
    EXPECT_EQ(index.version, 4u);
    EXPECT_EQ(debugListing(index), withoutFlags(before));
    index.writeTo(indexPath());
    // Unlike version 3, version 4 is kept because it was read, not chosen anew.
    EXPECT_EQ(testing::readFile(indexPath()).substr(4, 4), std::string("\0\0\0\4", 4));
    EXPECT_EQ(git(dir.path(), {"ls-files", "-s", "--debug"}), before);
    EXPECT_EQ(git(dir.path(), {"status", "--porcelain"}), " A new.txt\n");
}

// A split index whose own entries replace, delete and add to the shared
// index's: read as git lists it; written back whole, git reads the same.
TEST_F(GitIndexInterop, SplitIndexIsJoinedWithItsSharedIndex) {
    // After `--split-index`, these later changes go into .git/index as its own entries against the
    // shared index: a.txt replaced, dir/added.txt added, z deleted.
    git(dir.path(), {"update-index", "--split-index"});
    testing::writeFile(dir / "a.txt", "changed\n");
    testing::writeFile(dir / "dir/added.txt", "added\n");
    git(dir.path(), {"rm", "-q", "--cached", "z"});
    git(dir.path(), {"add", "a.txt", "dir/added.txt"});
    ASSERT_FALSE(sharedIndexFiles(dir / ".git").empty());
    const auto before = git(dir.path(), {"ls-files", "-s", "--debug"});
    auto index = *GitIndex::open(indexPath());
    EXPECT_EQ(debugListing(index), withoutFlags(before));
    for (const auto& entry : index.entries)
        EXPECT_EQ(entry.skipWorktree, entry.path == "hidden.txt") << entry.path;
    index.writeTo(indexPath());
    // Here both listings drop their flags fields, so only paths, ids, stages and stat data must
    // match after the rewrite.
    EXPECT_EQ(withoutFlags(git(dir.path(), {"ls-files", "-s", "--debug"})), withoutFlags(before));
    git(dir.path(), {"fsck", "--no-progress"});

    // A split index whose shared part is gone cannot be read.
    git(dir.path(), {"update-index", "--split-index"});
    for (const auto& shared : sharedIndexFiles(dir / ".git"))
        std::filesystem::remove(shared);
    EXPECT_THROW(GitIndex::open(indexPath()), FormatError);
}

TEST_F(GitIndexInterop, LeftoverLockIsReportedAndKept) {
    // A lock that already exists, even an empty one, makes writeTo fail before it touches the
    // index.
    testing::writeFile(dir / ".git/index.lock", "");
    const auto before = testing::readFile(indexPath());
    try {
        GitIndex::open(indexPath())->writeTo(indexPath());
        FAIL();
    } catch (const IndexLockedException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot lock the index: " + indexPath().string() +
                      ".lock already exists. Another process is staging, or a previous one "
                      "left the lock behind.");
    }
    // A lock that writeTo did not create itself is left in place, and the index bytes are
    // unchanged.
    EXPECT_TRUE(std::filesystem::exists(dir / ".git/index.lock"));
    EXPECT_EQ(testing::readFile(indexPath()), before);
}

TEST(GitIndex, LongPathsAndByteOrder) {
    GitIndex index;
    // 5000 bytes is more than the index's 12-bit name-length field can hold (4095), so only the
    // NUL terminator can give the path's end.
    const std::string longPath(5000, 'p');
    // U+1F600 (4 bytes, F0...) sorts after U+E000 (3 bytes, EE...) by bytes,
    // though before it by UTF-16 code units.
    const std::string emoji = "x\xF0\x9F\x98\x80", privateUse = "x\xEE\x80\x80";
    // Inserted out of order. Sorting by unsigned bytes puts "a" (0x61) before 'p' (0x70) before
    // 'x' (0x78), and then 0xEE before 0xF0.
    for (const auto& path : {emoji, longPath, privateUse, std::string("a")}) {
        IndexEntry entry;
        entry.path = path;
        index.entries.push_back(entry);
    }
    // A stage-3 entry with no stage-0 entry for its path makes it the only conflicted path.
    index.entries[0].stage = MergeStage::theirs;
    const auto back = GitIndex::parse(index.serialise());
    std::vector<std::string> paths;
    for (const auto& e : back.entries)
        paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"a", longPath, privateUse, emoji}));
    EXPECT_TRUE(back.hasConflicts());
    ASSERT_EQ(back.conflicts().size(), 1u);
    EXPECT_EQ(back.conflicts()[0].first, emoji);
}

TEST(GitIndex, RejectsDamagedFiles) {
    IndexEntry entry;
    entry.path = "file";
    GitIndex one;
    one.entries.push_back(entry);
    const auto good = one.serialise();
    // Drops the 20-byte trailer. withExtension appends a 4-byte signature, a big-endian size, that
    // many 'x' bytes only when the size is below 64 (so larger sizes claim bytes that are absent),
    // then 20 zero bytes.
    const auto body = good.substr(0, good.size() - 20);
    const auto withExtension = [&](std::string_view signature, std::uint32_t size) {
        std::string ext(signature);
        ext += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        return body + ext + std::string(size < 64 ? size : 0, 'x') + std::string(20, '\0');
    };
    auto extendedInV2 = good;
    // Past the 12-byte header, byte 60 of an entry is the high byte of its flags: 40 bytes of stat
    // fields plus the 20-byte id come first. 0x40 there sets the extended bit in a version 2 file.
    extendedInV2[12 + 60] |= 0x40;
    auto manyEntries = good;
    // Byte 11 is the low byte of the entry count; it now claims 9 entries where there is 1.
    manyEntries[11] = 9;
    // Header plus the entry's 62 fixed bytes, then "file" with its NUL and padding cut off.
    auto noNul = body.substr(0, 12 + 62) + "file";
    // Version 4: the second path drops 9 bytes of "file", which has 4.
    GitIndex two = one;
    two.entries.push_back(entry);
    two.entries[1].path = "g";
    two.version = 4;
    auto v4Overdrop = two.serialise();
    // "file\0" ends the first version 4 entry; 62 bytes into the second comes the count of bytes
    // to drop from the previous path, set to 9.
    v4Overdrop[v4Overdrop.find(std::string("file\0", 5)) + 5 + 62] = 9;
    auto longName = good;
    // Name-length bits 0x0FF0 ask for 4080 path bytes, far more than the file holds.
    longName[12 + 60] = 0x0F;
    longName[12 + 61] = char(0xF0);
    const std::pair<Bytes, std::string> cases[] = {
        {"DIRX" + good.substr(4), "index does not begin with DIRC"},
        {"DI", "index does not begin with DIRC"},
        {std::string("DIRC\0\0\0\1\0\0\0\0", 12), "unsupported index version 1"},
        {v4Overdrop, "index entry 1 removes more of the path before it than there is"},
        {std::string("DIRC\0\0\0\5\0\0\0\0", 12), "unsupported index version 5"},
        {extendedInV2, "an index below version 3 may not set the extended flag"},
        {manyEntries, "index declares more entries than the file holds"},
        {noNul, "index entry path is not NUL-terminated"},
        {longName, "index entry runs past the end of the file"},
        {withExtension("sdir", 4),
         "index uses the extension \"sdir\", which this program cannot read"},
        {withExtension("link", 4), "the index's link extension is too short"},
        {withExtension("TREE", 1000), "index extension runs past the end of the file"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            GitIndex::parse(bytes);
            ADD_FAILURE() << message;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // "UNTR" begins with an uppercase letter, so it is optional and skipped, unlike the lowercase
    // "sdir" above.
    EXPECT_EQ(GitIndex::parse(withExtension("UNTR", 8)).entries.size(), 1u);
}

}  // namespace
}  // namespace veltrin
