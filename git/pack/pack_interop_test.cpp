// Packs made by git are indexed byte for byte as `git index-pack` indexes
// them; packs we write pass git's strictest checks and hold the same
// objects as the repository they came from.
#include <gtest/gtest.h>

#include <sstream>

#include "git/fs/git_fs.h"
#include "git/objects/git_object.h"
#include "git/pack/pack_index_writer.h"
#include "git/pack/pack_indexer.h"
#include "git/pack/pack_writer.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// Files edited over many commits (so gc finds deltas), a binary file, an
// executable, a symbolic link, a moved folder and an annotated tag.
void makeHistory(const fs::path& repo) {
    testing::gitInit(repo);
    auto& files = GitFs::instance();
    fs::create_directories(repo / "src" / "deep");
    Bytes binary;
    for (int i = 0; i < 3000; ++i)
        binary += char(i * 31 % 251);
    // Twelve rounds over six files of 80 lines; a line is edited when line % 9 equals round % 9,
    // so each version differs from the last in a few lines and pack-objects finds deltas.
    for (int round = 0; round < 12; ++round) {
        for (int f = 0; f < 6; ++f) {
            std::string text;
            for (int line = 0; line < 80; ++line)
                text += "file " + std::to_string(f) + " line " + std::to_string(line) +
                        (line % 9 == round % 9 ? " edited in round " + std::to_string(round) : "") +
                        "\n";
            files.file(repo / "src" / ("file" + std::to_string(f) + ".txt")).writeAsBytes(text);
        }
        // One byte of the binary changes per round, at round * 100, keeping its versions close to
        // each other.
        binary[std::size_t(round) * 100] = char(round);
        files.file(repo / "src" / "deep" / "data.bin").writeAsBytes(binary);
        // The tag is made before this round's commit, so it points at the round 5 commit.
        if (round == 6) {
            // Moves the folder after data.bin was rewritten above, so the moved copy holds this
            // round's content.
            git(repo, {"mv", "src/deep", "src/moved"});
            git(repo, {"tag", "-a", "-m", "half way", "v0.5"});
        }
        if (round == 3) {
            files.file(repo / "run.sh").writeAsBytes("#!/bin/sh\necho hi\n");
            fs::permissions(repo / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
            fs::create_symlink("src/file0.txt", repo / "link");
        }
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "round " + std::to_string(round)});
        if (round == 6)
            fs::rename(repo / "src" / "moved", repo / "src" / "deep");
    }
}

// Our index of `pack`, written beside it as "<name>.ours.idx".
Bytes ourIndex(const fs::path& pack) {
    const auto result = PackIndexer(pack).run();
    // Builds the index bytes in memory from the indexer's names, offsets, CRCs and checksum, for
    // comparison with git's.
    return PackIndexWriter::build(result.objects, result.checksum);
}

class PackInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo_ = dir_.path() / "repo";
        makeHistory(repo_);
    }
    // A pack of every object, made by git pack-objects with `options`.
    fs::path gitPack(const std::vector<std::string>& options, const std::string& name) {
        // With --revs and empty input, --all packs every object reachable from the refs.
        std::vector<std::string> args = {"pack-objects", "--all", "--revs"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back((dir_.path() / name).string());
        // pack-objects prints the pack's hash, which git appends to the base name given.
        const auto hash = gitLine(repo_, args, "");
        return dir_.path() / (name + "-" + hash + ".pack");
    }

    testing::TempDir dir_;
    fs::path repo_;
};

TEST_F(PackInteropTest, IndexesAreByteIdenticalToGits) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> variants = {
        {"offset-deltas", {"--window=10", "--depth=50"}},
        {"reference-deltas", {"--no-reuse-delta", "--no-delta-base-offset"}},
        {"long-chains", {"--no-reuse-delta", "--window=250", "--depth=250"}},
        {"no-deltas", {"--window=0"}},
    };
    for (const auto& [name, options] : variants) {
        SCOPED_TRACE(name);
        const auto pack = gitPack(options, name);
        // Git indexes a copy under another name so its .idx sits beside the copy and leaves the
        // original pack untouched for our indexer.
        const auto copy = dir_.path() / (name + "-git.pack");
        fs::copy_file(pack, copy);
        git(dir_.path(), {"index-pack", copy.string()});
        const auto expected =
            GitFs::instance().file(dir_.path() / (name + "-git.idx")).readAsBytes();
        EXPECT_TRUE(ourIndex(pack) == expected);
    }
}

TEST_F(PackInteropTest, GarbageCollectedRepository) {
    // Aggressive gc repacks the repository, and the loop compares our index of each resulting pack
    // with the .idx git wrote beside it.
    git(repo_, {"gc", "-q", "--aggressive"});
    for (const auto& entry : fs::directory_iterator(repo_ / ".git" / "objects" / "pack")) {
        if (entry.path().extension() != ".pack")
            continue;
        auto idx = entry.path();
        idx.replace_extension(".idx");
        EXPECT_TRUE(ourIndex(entry.path()) == GitFs::instance().file(idx).readAsBytes());
    }
}

TEST_F(PackInteropTest, PacksWeWritePassGitsChecks) {
    // Every object of the repository, read through git.
    const auto all = git(repo_, {"cat-file", "--batch-all-objects", "--batch"});
    PackWriter writer;
    // `cat-file --batch` writes "<hex> <type> <size>", a newline, the content and a newline for
    // each object; `at` steps past all of it.
    for (std::size_t at = 0; at < all.size();) {
        const auto lineEnd = all.find('\n', at);
        std::istringstream header(all.substr(at, lineEnd - at));
        std::string hex, type;
        std::size_t size = 0;
        header >> hex >> type >> size;
        writer.add(ObjectId::fromHex(hex), objectKindByName(type), all.substr(lineEnd + 1, size),
                   PackWriter::nameHash(type));
        // The trailing newline after the content is why one more byte is skipped.
        at = lineEnd + 1 + size + 1;
    }
    EXPECT_GT(writer.length(), 100u);
    const auto built = writer.buildWithIndex();

    const auto target = dir_.path() / "copy";
    testing::gitInit(target);
    // The pack is written straight into the fresh repository's pack folder, where index-pack
    // writes its .idx beside it.
    const auto packPath = target / ".git" / "objects" / "pack" / "pack-ours.pack";
    GitFs::instance().file(packPath).writeAsBytes(built.bytes);
    git(target, {"index-pack", "--strict", packPath.string()});
    auto idxPath = packPath;
    idxPath.replace_extension(".idx");
    // Git's index of our pack must match byte for byte the index we build for it.
    EXPECT_TRUE(GitFs::instance().file(idxPath).readAsBytes() ==
                PackIndexWriter::build(built.objects, built.checksum));
    git(target, {"verify-pack", "-v", idxPath.string()});
    // Both refs are copied from the source repository, so fsck walks from the same commits and
    // tag.
    for (const auto& ref : {"refs/heads/main", "refs/tags/v0.5"})
        git(target, {"update-ref", ref, gitLine(repo_, {"rev-parse", ref})});
    git(target, {"fsck", "--full", "--strict"});
    // The same objects with the same content, listed in the same order, show nothing was lost or
    // changed in our pack.
    EXPECT_TRUE(git(target, {"cat-file", "--batch-all-objects", "--batch"}) == all);
}

}  // namespace
}  // namespace veltrin
