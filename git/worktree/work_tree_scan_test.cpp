// The shared work-tree scan: metadata of many paths, stored contents and
// their hashes checked against git hash-object, and one folder's listing.
#include "git/worktree/work_tree_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "git/fs/git_fs_exception.h"
#include "git/storage/object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/attributes.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::writeFile;

// The 40 files of "many" come first in the list, so statRange finds 16 consecutive paths directly
// in that folder and opens it once. There are 46 paths, fewer than 4096, so statAll keeps them all
// in one range on this thread.
TEST(WorkTreeScan, StatAllAnswersEachPathInOrder) {
    testing::TempDir dir;
    // Enough files in one folder that it is opened once for all of them.
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("many/f" + std::to_string(i));
        // File i holds i bytes, so checking each size against its index proves the answers come
        // back in order.
        writeFile(dir / paths.back(), std::string(std::size_t(i), 'x'));
    }
    writeFile(dir / "top.txt", "12345");
    fs::create_symlink("top.txt", dir / "link");
    fs::create_directories(dir / "folder");
    // These become indexes 40 to 45. "many/missing" starts a new single-path folder run after
    // "folder" and "missing".
    for (const char* extra : {"top.txt", "link", "folder", "missing", "many/missing", "top.txt/x"})
        paths.push_back(extra);
    const std::vector<std::string_view> views(paths.begin(), paths.end());
    const auto stats = statAll(dir.path().string(), views);
    ASSERT_EQ(stats.size(), paths.size());
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(stats[std::size_t(i)].kind, PathKind::regular);
        EXPECT_EQ(stats[std::size_t(i)].size, std::uint64_t(i));
    }
    EXPECT_EQ(stats[40].kind, PathKind::regular);
    EXPECT_EQ(stats[40].size, 5u);
    EXPECT_EQ(stats[41].kind, PathKind::link);
    EXPECT_EQ(stats[42].kind, PathKind::directory);
    EXPECT_EQ(stats[43].kind, PathKind::missing);
    EXPECT_EQ(stats[44].kind, PathKind::missing);
    // The lookup fails with ENOTDIR, which reads as missing rather than as a failure.
    EXPECT_EQ(stats[45].kind, PathKind::missing);  // below a file
}

TEST(WorkTreeScan, HashesMatchGitHashObjectAndKeepEachFailure) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    // With autocrlf off, only the attributes decide conversion.
    testing::git(dir.path(), {"config", "core.autocrlf", "false"});
    // The text attribute makes crlf.txt store LF. raw.bin matches no rule and is stored byte for
    // byte.
    writeFile(dir / ".gitattributes", "*.txt text\n");
    writeFile(dir / "crlf.txt", "one\r\ntwo\r\n");
    writeFile(dir / "raw.bin", "one\r\ntwo\r\n");
    fs::create_symlink("crlf.txt", dir / "link");
    Attributes attributes("false", "native");
    attributes.addFile(dir / ".gitattributes");
    const std::string top = dir.path().string();
    const std::vector<std::string> paths = {"crlf.txt", "raw.bin", "link", "gone.txt"};
    const std::vector<std::string_view> views(paths.begin(), paths.end());
    const auto stats = statAll(top, views);
    std::vector<FileToHash> files;
    for (std::size_t i = 0; i < paths.size(); ++i)
        files.push_back({paths[i], stats[i], std::nullopt});
    // A file that vanished after its metadata was taken fails alone.
    files[3].stat.kind = PathKind::regular;
    const auto store = ObjectStore::open(dir / ".git/objects");
    const auto hashed = hashFiles(top, files, attributes, store);
    ASSERT_EQ(hashed.size(), 4u);
    EXPECT_EQ(hashed[0].id.hex(), testing::gitLine(dir.path(), {"hash-object", "crlf.txt"}));
    EXPECT_EQ(hashed[1].id.hex(), testing::gitLine(dir.path(), {"hash-object", "raw.bin"}));
    // A link's blob is its target text.
    testing::git(dir.path(), {"add", "link"});
    EXPECT_EQ(hashed[2].id.hex(), testing::gitLine(dir.path(), {"rev-parse", ":link"}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(hashed[i].error);
    ASSERT_TRUE(hashed[3].error);
    EXPECT_THROW(std::rethrow_exception(hashed[3].error), GitFsException);
}

// Under text=auto, a file whose index copy already holds CRLF is stored as
// it is; other files with CRLF are converted. Checked against git add.
TEST(WorkTreeScan, AutomaticConversionKeepsCrlfOfTheIndexCopy) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    testing::git(dir.path(), {"config", "core.autocrlf", "false"});
    // These are committed before any attributes exist, so kept.txt and edited.txt have CRLF index
    // copies and was-lf.txt has an LF one.
    writeFile(dir / "kept.txt", "one\r\ntwo\r\n");
    writeFile(dir / "edited.txt", "one\r\ntwo\r\n");
    writeFile(dir / "was-lf.txt", "one\ntwo\n");
    testing::git(dir.path(), {"add", "."});
    testing::git(dir.path(), {"commit", "-qm", "crlf"});
    // text=auto makes the conversion automatic, so the index copy decides.
    writeFile(dir / ".gitattributes", "* text=auto eol=lf\n");
    // The hash now differs from the index copy, so the file waits for the calling thread. There
    // holdsCrlf finds CRLF in the index copy and keeps the bytes as they are.
    writeFile(dir / "edited.txt", "one\r\ntwo\r\nthree\r\n");
    // Its index copy holds no CRLF, so the CRLF content is converted to LF.
    writeFile(dir / "was-lf.txt", "one\r\ntwo\r\n");
    // new.txt has no index copy, since only the first three paths get one, so it is converted.
    writeFile(dir / "new.txt", "one\r\n");
    Attributes attributes("false", "native");
    attributes.addFile(dir / ".gitattributes");
    const std::string top = dir.path().string();
    const std::vector<std::string> paths = {"kept.txt", "edited.txt", "was-lf.txt", "new.txt"};
    const auto stats = statAll(top, std::vector<std::string_view>(paths.begin(), paths.end()));
    std::vector<FileToHash> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::optional<ObjectId> indexed;
        if (i < 3)
            indexed =
                ObjectId::fromHex(testing::gitLine(dir.path(), {"rev-parse", ":" + paths[i]}));
        files.push_back({paths[i], stats[i], indexed});
    }
    const auto store = ObjectStore::open(dir / ".git/objects");
    const auto hashed = hashFiles(top, files, attributes, store);
    // Adding after hashFiles puts git's own stored blobs in the index for comparison.
    testing::git(dir.path(), {"add", "."});
    for (std::size_t i = 0; i < paths.size(); ++i) {
        ASSERT_FALSE(hashed[i].error) << paths[i];
        EXPECT_EQ(hashed[i].id.hex(), testing::gitLine(dir.path(), {"rev-parse", ":" + paths[i]}))
            << paths[i];
    }
}

TEST(WorkTreeScan, ListsOneFolder) {
    testing::TempDir dir;
    writeFile(dir / "d/a", "a");
    fs::create_directories(dir / "d/sub");
    fs::create_symlink("a", dir / "d/l");
    auto entries = listWorkTreeFolder(dir.path().string(), "d");
    // Entries come in the system's order, so they are sorted before checking.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& x, const DirEntry& y) { return x.name < y.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[0].kind, PathKind::regular);
    EXPECT_EQ(entries[1].name, "l");
    EXPECT_EQ(entries[1].kind, PathKind::link);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_EQ(entries[2].kind, PathKind::directory);
    // A folder that does not exist yields an empty list instead of throwing.
    EXPECT_TRUE(listWorkTreeFolder(dir.path().string(), "nothing").empty());
}

}  // namespace
}  // namespace veltrin
