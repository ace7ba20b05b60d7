// Bitmaps written by git's repack are read as git reads them: the objects a
// commit reaches, every object's kind and the path hashes; damaged or
// foreign bitmap files fail with a FormatError.
#include "git/pack/pack_bitmap.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/pack/pack_writer.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// Returns the first file in the pack directory with `extension`, or an empty path when there is
// none. After `repack -ad` the repository holds a single pack, so the first match is that pack.
fs::path onlyPack(const fs::path& repo, const std::string& extension = ".pack") {
    for (const auto& entry : fs::directory_iterator(repo / ".git" / "objects" / "pack"))
        if (entry.path().extension() == extension)
            return entry.path();
    return {};
}

// 150 commits on two branches (so repack bitmaps some commits and not
// others), each file with its own content under a path of its own.
class PackBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo_ = dir_.path() / "repo";
        testing::gitInit(repo_);
        fs::create_directories(repo_ / "dir");
        for (int i = 0; i < 150; ++i) {
            // At i == 100, HEAD is commit 99, so side starts at commit 69 and takes commits 100 to
            // 149, while main stays at commit 99. The seven paths (i % 7) are rewritten in turn.
            if (i == 100)
                git(repo_, {"checkout", "-q", "-b", "side", "HEAD~30"});
            GitFs::instance()
                .file(repo_ / "dir" / ("file" + std::to_string(i % 7) + ".txt"))
                .writeAsString("version " + std::to_string(i) + "\n");
            git(repo_, {"add", "-A"});
            git(repo_, {"commit", "-q", "-m", "commit " + std::to_string(i)});
        }
        git(repo_, {"checkout", "-q", "main"});
        // -a puts every object into one pack and -d removes the older packs, which onlyPack relies
        // on; --write-bitmap-index writes the .bitmap beside that pack.
        git(repo_, {"repack", "-adq", "--write-bitmap-index"});
        pack_ = PackFile::open(onlyPack(repo_));
    }

    // Collects the ids that a commit's bitmap marks. Each set bit is a pack position, which is
    // turned into an index position and then into an id. A commit without a bitmap records a test
    // failure and gives an empty set.
    std::set<ObjectId> reachable(const PackBitmap& bitmap, const std::string& revision) {
        const auto commit =
            pack_->index().positionOf(ObjectId::fromHex(gitLine(repo_, {"rev-parse", revision})));
        const auto bits = bitmap.reachableFrom(*commit);
        EXPECT_TRUE(bits) << revision;
        std::set<ObjectId> ids;
        if (!bits)
            return ids;
        for (std::uint32_t at = 0; at < bitmap.count(); ++at)
            if (PackBitmap::test(*bits, at))
                ids.insert(pack_->index().idAt(bitmap.indexPositionAt(at)));
        return ids;
    }

    std::set<ObjectId> listed(const std::string& revision) {
        std::set<ObjectId> ids;
        std::istringstream lines(git(repo_, {"rev-list", "--objects", revision}));
        // Each rev-list line starts with a 40-hex id, followed by a path for trees and blobs, so
        // only the first 40 characters are kept.
        for (std::string line; std::getline(lines, line);)
            ids.insert(ObjectId::fromHex(line.substr(0, 40)));
        return ids;
    }

    testing::TempDir dir_;
    fs::path repo_;
    std::unique_ptr<PackFile> pack_;
};

TEST_F(PackBitmapTest, ReachesWhatGitListsWithKindsAndPathHashes) {
    const auto bitmap = PackBitmap::open(*pack_);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->count(), pack_->index().count());
    for (const auto* tip : {"main", "side"})
        EXPECT_EQ(reachable(*bitmap, tip), listed(tip)) << tip;
    // Not every commit has a bitmap of its own.
    std::size_t without = 0;
    std::istringstream commits(git(repo_, {"rev-list", "--all"}));
    for (std::string line; std::getline(commits, line);)
        without += !bitmap->reachableFrom(*pack_->index().positionOf(ObjectId::fromHex(line)));
    EXPECT_GT(without, 0u);

    std::istringstream objects(git(
        repo_, {"cat-file", "--batch-all-objects", "--batch-check=%(objectname) %(objecttype)"}));
    for (std::string line; std::getline(objects, line);) {
        const auto position = *pack_->index().positionOf(ObjectId::fromHex(line.substr(0, 40)));
        // kindAt takes a pack position, so the index position is converted first; substr(41) skips
        // the id and the space after it.
        EXPECT_EQ(typeName(bitmap->kindAt(bitmap->packPositionAt(position))), line.substr(41));
    }
    // On main, dir/file3.txt was last written at i = 94, the largest i below 100 with i % 7 == 3.
    const auto blob = *pack_->index().positionOf(
        ObjectId::fromHex(gitLine(repo_, {"rev-parse", "main:dir/file3.txt"})));
    EXPECT_EQ(bitmap->nameHashAt(blob), PackWriter::nameHash("dir/file3.txt"));
}

TEST_F(PackBitmapTest, NoBitmapFileGivesNone) {
    // Without a .bitmap file, open returns nullptr rather than throwing.
    fs::remove(onlyPack(repo_, ".bitmap"));
    EXPECT_EQ(PackBitmap::open(*pack_), nullptr);
}

TEST_F(PackBitmapTest, DamagedOrForeignBitmapsFail) {
    const auto path = onlyPack(repo_, ".bitmap");
    const Bytes good = GitFs::instance().file(path).readAsBytes();
    // Gives the owner write access so that the cases below can overwrite the file.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    // The bitmap of another pack.
    testing::TempDir other;
    testing::gitInit(other.path());
    git(other.path(), {"commit", "-q", "--allow-empty", "-m", "other"});
    git(other.path(), {"repack", "-adq", "--write-bitmap-index"});
    const Bytes foreign = GitFs::instance().file(onlyPack(other.path(), ".bitmap")).readAsBytes();

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    Bytes flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
    Bytes version = good;
    // Byte 5 is the low byte of the big-endian version that follows the four-byte signature, so
    // this file claims version 2.
    version[5] = 2;
    std::vector<Case> cases{
        {"flipped byte", flipped, "checksum does not match"},
        {"cut short", good.substr(0, good.size() / 2), "checksum does not match"},
        {"header only", good.substr(0, 40), "not a bitmap index"},
        {"version", version, "unsupported bitmap version 2"},
        {"another pack", foreign, "belongs to another pack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the bitmap file in place, so every open reads only that case's bytes.
        GitFs::instance().file(path).writeAsBytes(c.bytes);
        try {
            PackBitmap::open(*pack_);
            // Reached whenever open returns, whether with a bitmap or with nullptr; only a
            // FormatError carrying the expected message passes.
            ADD_FAILURE() << "no failure";
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace veltrin
