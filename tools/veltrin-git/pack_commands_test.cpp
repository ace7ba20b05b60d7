// index-pack and pack-objects against git: the same index, and packs git
// accepts holding the objects git lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "git/fs/git_fs.h"
#include "git/objects/object_id.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/pack_commands.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;

// Keeps the first 40 characters of each line long enough to hold them (a SHA-1 id in hex), then
// sorts and removes duplicates. That way listings that differ in order and in extra columns
// (cat-file's kind and size, rev-list's paths) compare as sets of ids.
std::vector<std::string> sortedIds(const std::string& listing) {
    std::vector<std::string> ids;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line))
        if (line.size() >= 40)
            ids.push_back(line.substr(0, 40));
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

class PackCommandsTest : public ::testing::Test {
protected:
    // Eight commits each mark a different line of a 50-line dir/file.txt as changed and write the
    // doubled text to f0, f1 or f2 in turn, giving many similar blobs. Commit 3 gets the annotated
    // tag v1.
    void SetUp() override {
        repo_ = dir_.path() / "repo";
        veltrin::testing::gitInit(repo_);
        fs::create_directories(repo_ / "dir");
        for (int i = 0; i < 8; ++i) {
            std::string text;
            for (int line = 0; line < 50; ++line)
                text += "line " + std::to_string(line) + (line == i ? " changed\n" : "\n");
            GitFs::instance().file(repo_ / "dir" / "file.txt").writeAsBytes(text);
            GitFs::instance().file(repo_ / ("f" + std::to_string(i % 3))).writeAsBytes(text + text);
            git(repo_, {"add", "-A"});
            git(repo_, {"commit", "-q", "-m", "commit " + std::to_string(i)});
            if (i == 3)
                git(repo_, {"tag", "-a", "-m", "annotated", "v1"});
        }
        // HEAD~5 of commit 7 is commit 2; side adds one empty commit there, so its tree is one
        // main already has.
        git(repo_, {"checkout", "-q", "-b", "side", "HEAD~5"});
        git(repo_, {"commit", "-q", "--allow-empty", "-m", "side"});
        git(repo_, {"checkout", "-q", "main"});
    }

    veltrin::testing::TempDir dir_;
    fs::path repo_;
};

// The pack goes into a fresh repository, where git index-pack --strict must accept it. Its objects
// must equal what rev-list --objects lists for the same revisions.
TEST_F(PackCommandsTest, PackObjectsHoldsWhatGitListsAndPassesItsChecks) {
    const auto result = runCommand(packObjectsCommand, repo_, {"--stdout", "main", "v1", "side"});
    ASSERT_EQ(result.status, 0) << result.error;
    const auto target = dir_.path() / "target";
    veltrin::testing::gitInit(target);
    const auto pack = target / ".git" / "objects" / "pack" / "pack-ours.pack";
    GitFs::instance().file(pack).writeAsBytes(result.out);
    git(target, {"index-pack", "--strict", pack.string()});
    // The tag object's own id is appended to git's listing; sortedIds drops it again if rev-list
    // listed it too.
    EXPECT_EQ(sortedIds(git(target, {"cat-file", "--batch-all-objects", "--batch-check"})),
              sortedIds(git(repo_, {"rev-list", "--objects", "main", "v1", "side"}) +
                        gitLine(repo_, {"rev-parse", "v1"}) + "\n"));
    // fsck needs a reference to check connectivity from, so main is pointed at the source
    // repository's main.
    git(target, {"update-ref", "refs/heads/main", gitLine(repo_, {"rev-parse", "main"})});
    git(target, {"fsck", "--full", "--strict"});

    // A revision that does not resolve is refused with this message.
    EXPECT_EQ(runCommand(packObjectsCommand, repo_, {"--stdout", "nonsense"}).error,
              "bad revision 'nonsense'");
}

// With a reachability bitmap the objects are read off it; where it cannot
// serve (objects outside its pack, a damaged file), the trees are walked.
// Either way the pack holds what git lists and passes its checks.
TEST_F(PackCommandsTest, PackObjectsWithBitmapsHoldsWhatGitLists) {
    // Repacks everything into one pack with a reachability bitmap.
    git(repo_, {"repack", "-adq", "--write-bitmap-index"});
    fs::path bitmap;
    for (const auto& entry : fs::directory_iterator(repo_ / ".git" / "objects" / "pack"))
        if (entry.path().extension() == ".bitmap")
            bitmap = entry.path();
    ASSERT_FALSE(bitmap.empty());
    // The changes accumulate in order, and each run packs the repository as the earlier changes
    // left it. So the damaged-bitmap run still has the loose commit at main.
    const std::vector<std::pair<std::string, std::function<void()>>> states{
        {"bitmapped", [] {}},
        {"an older commit named", [] {}},
        {"a loose commit on top",
         [&] {
             // This commit lies outside the bitmapped pack, so BitmapWalk gives up on main and the
             // trees are walked instead.
             git(repo_, {"commit", "-q", "--allow-empty", "-m", "loose"});
         }},
        {"a damaged bitmap",
         [&] {
             // git leaves pack files read-only, so write permission is granted before the byte is
             // changed.
             fs::permissions(bitmap, fs::perms::owner_read | fs::perms::owner_write);
             auto bytes = GitFs::instance().file(bitmap).readAsBytes();
             // Flips the lowest bit of one byte.
             bytes[40] = char(bytes[40] ^ 1);
             GitFs::instance().file(bitmap).writeAsBytes(bytes);
         }},
    };
    for (const auto& [name, change] : states) {
        SCOPED_TRACE(name);
        change();
        // The "an older commit named" run names main~2 and v1 instead of all three tips.
        const std::vector<std::string> revisions =
            name == "an older commit named" ? std::vector<std::string>{"main~2", "v1"}
                                            : std::vector<std::string>{"main", "v1", "side"};
        std::vector<std::string> args{"--stdout"};
        args.insert(args.end(), revisions.begin(), revisions.end());
        const auto result = runCommand(packObjectsCommand, repo_, args);
        ASSERT_EQ(result.status, 0) << result.error;
        veltrin::testing::TempDir out;
        veltrin::testing::gitInit(out.path());
        const auto pack = out / ".git" / "objects" / "pack" / "pack-ours.pack";
        GitFs::instance().file(pack).writeAsBytes(result.out);
        git(out.path(), {"index-pack", "--strict", pack.string()});
        std::vector<std::string> listArgs{"rev-list", "--objects"};
        listArgs.insert(listArgs.end(), revisions.begin(), revisions.end());
        EXPECT_EQ(sortedIds(git(out.path(), {"cat-file", "--batch-all-objects", "--batch-check"})),
                  sortedIds(git(repo_, listArgs) + gitLine(repo_, {"rev-parse", "v1"}) + "\n"));
        // main in the new repository points at the first revision named, for fsck's connectivity
        // check.
        git(out.path(),
            {"update-ref", "refs/heads/main", gitLine(repo_, {"rev-parse", revisions[0]})});
        git(out.path(), {"fsck", "--full", "--strict"});
    }
}

// gc leaves one pack. The copy lives outside the repository, so index-pack writes copy.idx beside
// it, and that file must equal git's .idx byte for byte.
TEST_F(PackCommandsTest, IndexPackWritesGitsIndex) {
    git(repo_, {"gc", "-q"});
    fs::path packPath;
    for (const auto& entry : fs::directory_iterator(repo_ / ".git" / "objects" / "pack"))
        if (entry.path().extension() == ".pack")
            packPath = entry.path();
    const auto copy = dir_.path() / "copy.pack";
    fs::copy_file(packPath, copy);
    const auto result = runCommand(indexPackCommand, dir_.path(), {"copy.pack"});
    ASSERT_EQ(result.status, 0) << result.error;
    // git index-pack prints the pack's checksum, its trailer.
    const auto packBytes = GitFs::instance().file(copy).readAsBytes();
    // The pack's checksum is its last 20 bytes.
    EXPECT_EQ(result.out, ObjectId::fromBytes(packBytes, packBytes.size() - 20).hex() + "\n");
    auto gitIndex = packPath;
    gitIndex.replace_extension(".idx");
    EXPECT_TRUE(GitFs::instance().file(dir_.path() / "copy.idx").readAsBytes() ==
                GitFs::instance().file(gitIndex).readAsBytes());

    // A damaged pack: its message, and no index.
    Bytes damaged = GitFs::instance().file(copy).readAsBytes();
    // Flipping a bit in the middle makes the trailer checksum disagree with the content, so
    // index-pack fails with status 128.
    damaged[damaged.size() / 2] ^= 1;
    GitFs::instance().file(dir_.path() / "bad.pack").writeAsBytes(damaged);
    const auto failed = runCommand(indexPackCommand, dir_.path(), {"bad.pack"});
    EXPECT_EQ(failed.status, 128);
    EXPECT_EQ(failed.error,
              (dir_.path() / "bad.pack").string() + ": its own checksum does not match");
    // On failure neither the index nor its temporary name is left behind.
    EXPECT_FALSE(fs::exists(dir_.path() / "bad.idx"));
    EXPECT_FALSE(fs::exists(dir_.path() / "bad.idx.tmp"));
}

}  // namespace
}  // namespace veltrin::tool
