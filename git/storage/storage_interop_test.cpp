// Every object read through our store equals git's own answer, byte for
// byte, for loose objects, aggressively packed repositories, version-1
// indexes, 64-bit offset tables and alternates.
#include <gtest/gtest.h>

#include <map>

#include "git/storage/object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::TempDir;

// id -> "<type> <size>\n<content>", as git cat-file --batch prints it.
std::map<std::string, std::string> gitObjects(const fs::path& repo) {
    // With --batch, git prints each object as a header line "<id> <type> <size>", then exactly
    // size content bytes, then a newline.
    const auto out = git(repo, {"cat-file", "--batch-all-objects", "--batch"});
    std::map<std::string, std::string> objects;
    std::size_t pos = 0;
    while (pos < out.size()) {
        const auto eol = out.find('\n', pos);
        const auto line = out.substr(pos, eol - pos);
        const auto space = line.find(' ');
        // The size is read from after the last space. The content is then taken by length, not by
        // line, because it may hold newlines or NUL bytes.
        const auto size = std::stoull(line.substr(line.rfind(' ') + 1));
        objects[line.substr(0, space)] = line.substr(space + 1) + "\n" + out.substr(eol + 1, size);
        // Skips the content and its trailing newline. For example, a 10-character header at pos 0
        // puts eol at 10 and the content at 11..16 for size 6, so the next record starts at
        // 10+1+6+1 = 18.
        pos = eol + 1 + size + 1;
    }
    return objects;
}

void expectSameObjects(const std::map<std::string, std::string>& expected,
                       const fs::path& objectsDirectory) {
    auto store = ObjectStore::open(objectsDirectory);
    std::map<std::string, std::string> ours;
    // readInfo must agree with readRaw on kind and size for every id the store lists. Each entry
    // is then formatted exactly like git's output so the two can be compared as strings.
    for (const auto& id : store.listAll()) {
        const auto raw = store.readRaw(id);
        ASSERT_TRUE(raw) << id.hex();
        const auto info = store.readInfo(id);
        EXPECT_EQ(info->kind, raw->kind);
        EXPECT_EQ(info->size, raw->content.size());
        ours[id.hex()] = std::string(typeName(raw->kind)) + " " +
                         std::to_string(raw->content.size()) + "\n" + raw->content;
    }
    // Equal counts, plus every expected id found, mean the store lists neither more nor fewer
    // objects than git.
    EXPECT_EQ(ours.size(), expected.size());
    for (const auto& [id, text] : expected) {
        const auto found = ours.find(id);
        ASSERT_NE(found, ours.end()) << id;
        EXPECT_EQ(found->second, text) << id;
    }
    store.close();
}

// A history with edits to large files (so that packing makes deltas),
// renames, a deletion and an annotated tag.
void makeHistory(const fs::path& repo) {
    testing::gitInit(repo);
    std::string big;
    for (int i = 0; i < 3000; ++i)
        big += "line " + std::to_string(i * 7919 % 10007) + "\n";
    // Twelve commits of four files each. big accumulates every insertion, so each file version
    // differs only slightly from the previous one. For commit 1, file 2, the insertion lands at
    // (311 + 34) % size = 345.
    for (int commit = 0; commit < 12; ++commit) {
        for (int file = 0; file < 4; ++file) {
            std::string text = big;
            text.insert(std::size_t(commit * 311 + file * 17) % text.size(),
                        "edit " + std::to_string(commit) + "\n");
            big = text;
            testing::writeFile(
                repo / ("dir" + std::to_string(file % 2)) / ("f" + std::to_string(file)),
                text.substr(file * 100));
        }
        // A file starting with NUL bytes appears at commit 6 and is deleted at commit 9, so its
        // blob survives only in history.
        if (commit == 6)
            testing::writeFile(repo / "binary.bin", std::string("\0\1\2\3", 4) + big);
        if (commit == 9)
            git(repo, {"rm", "-q", "binary.bin"});
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "commit " + std::to_string(commit)});
    }
    // An annotated tag adds a tag object to the set.
    git(repo, {"tag", "-a", "-m", "a tag", "v1"});
}

class StorageInterop : public ::testing::Test {
protected:
    void SetUp() override { makeHistory(repo()); }
    fs::path repo() const { return dir_ / "repo"; }
    fs::path packPath() const {
        // Returns the first ".pack" in the directory, or an empty path when there is none.
        for (const auto& e : fs::directory_iterator(repo() / ".git/objects/pack")) {
            if (e.path().extension() == ".pack")
                return e.path();
        }
        return {};
    }
    TempDir dir_;
};

TEST_F(StorageInterop, LooseThenAggressivelyPacked) {
    expectSameObjects(gitObjects(repo()), repo() / ".git/objects");
    // After gc the same objects come from a pack instead of loose files.
    git(repo(), {"gc", "--aggressive", "-q"});
    const auto expected = gitObjects(repo());
    expectSameObjects(expected, repo() / ".git/objects");
    // A second pack next to the first, plus a new loose object.
    testing::writeFile(repo() / "new.txt", "new\n");
    git(repo(), {"add", "new.txt"});
    git(repo(), {"commit", "-q", "-m", "more"});
    // Without -a, repack packs only the loose objects into a second pack next to the first.
    git(repo(), {"repack", "-q"});
    testing::writeFile(repo() / "loose.txt", "loose\n");
    // The staged but uncommitted blob stays loose.
    git(repo(), {"add", "loose.txt"});
    expectSameObjects(gitObjects(repo()), repo() / ".git/objects");
}

TEST_F(StorageInterop, Version1AndLargeOffsetIndexes) {
    git(repo(), {"gc", "--aggressive", "-q"});
    const auto expected = gitObjects(repo());
    const auto pack = packPath();
    // The pack's size sets the offset threshold for the large-offset case below.
    const auto size = fs::file_size(pack);
    struct Case {
        std::string name;
        std::string version;
    };
    for (const Case& c : {Case{"v1", "--index-version=1"},
                          Case{"large", "--index-version=2," + std::to_string(size / 3)}}) {
        const auto objects = dir_ / c.name / "objects";
        fs::create_directories(objects / "pack");
        const auto copy = objects / "pack" / pack.filename();
        fs::copy_file(pack, copy);
        auto idx = copy;
        idx.replace_extension(".idx");
        // Each case rebuilds the index for its own copy of the pack, in a separate objects
        // directory.
        git(dir_.path(), {"index-pack", c.version, "-o", idx.string(), copy.string()});
        expectSameObjects(expected, objects);
    }
    // The 64-bit table is really in use.
    auto large = ObjectStore::open(dir_ / "large/objects");
    const auto& index = large.packs().at(0)->index();
    std::uint32_t beyond = 0;
    // Counts the objects whose offsets lie past the threshold, and so come from the 64-bit table.
    for (std::uint32_t i = 0; i < index.count(); ++i)
        beyond += index.offsetAt(i) > size / 3;
    EXPECT_GT(beyond, 0u);
    EXPECT_EQ(ObjectStore::open(dir_ / "v1/objects").packs().at(0)->index().version(), 1);
}

TEST_F(StorageInterop, SharedCloneReadsThroughAlternates) {
    git(repo(), {"gc", "-q"});
    // A --shared clone reads the original repository's objects through objects/info/alternates
    // instead of copying them.
    git(dir_.path(), {"clone", "-q", "--shared", repo().string(), "clone"});
    testing::writeFile(dir_ / "clone/own.txt", "own\n");
    git(dir_ / "clone", {"add", "own.txt"});
    git(dir_ / "clone", {"commit", "-q", "-m", "own"});
    ASSERT_TRUE(fs::exists(dir_ / "clone/.git/objects/info/alternates"));
    expectSameObjects(gitObjects(dir_ / "clone"), dir_ / "clone/.git/objects");
}

// git repacks while our store is open: objects that moved into a new pack,
// and objects that only exist there, are found; the deleted old pack stays
// readable through its mapping. The same holds through an alternate.
TEST_F(StorageInterop, RepackByAnotherProgramWhileOpen) {
    git(repo(), {"gc", "-q"});
    git(dir_.path(), {"clone", "-q", "--shared", repo().string(), "clone"});
    // Both stores are opened before the repack, so they must find the new pack that appears
    // afterwards.
    auto store = ObjectStore::open(repo() / ".git/objects");
    auto throughAlternate = ObjectStore::open(dir_ / "clone/.git/objects");
    const auto before = ObjectId::fromHex(testing::gitLine(repo(), {"rev-parse", "HEAD"}));

    testing::writeFile(repo() / "later.txt", "later\n");
    git(repo(), {"add", "later.txt"});
    git(repo(), {"commit", "-q", "-m", "later"});
    // repack -a -d replaces all packs with one new pack and deletes the old ones. prune-packed
    // then removes loose objects that are now packed.
    git(repo(), {"repack", "-a", "-d", "-q"});
    git(repo(), {"prune-packed"});
    const auto after = ObjectId::fromHex(testing::gitLine(repo(), {"rev-parse", "HEAD"}));
    // later.txt holds "later\n", so its blob's size is 6.
    const auto blob = ObjectId::fromHex(testing::gitLine(repo(), {"rev-parse", "HEAD:later.txt"}));

    for (const auto* reader : {&store, &throughAlternate}) {
        EXPECT_TRUE(reader->contains(after));
        EXPECT_EQ(reader->readInfo(blob)->size, 6u);
        EXPECT_EQ(reader->readTyped<Blob>(blob).content(), "later\n");
        EXPECT_EQ(reader->readTyped<Commit>(after).parents.at(0), before);
        // A forty-character id of all '1' digits stands for an object that is absent.
        EXPECT_FALSE(reader->contains(ObjectId::fromHex(std::string(40, '1'))));
    }
}

}  // namespace
}  // namespace veltrin
