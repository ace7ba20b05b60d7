// Packs written over an object store, copying what its packs hold: git
// index-pack (--strict for a whole history) accepts them and finds the objects asked for, from
// repositories packed by git gc, git gc --aggressive and with reference
// deltas, for the whole history and for a part whose delta bases are
// partly missing.
#include "git/storage/store_pack_writer.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// 40 versions of a file with small edits, so that git stores deltas.
void makeHistory(const fs::path& dir) {
    testing::gitInit(dir);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of a file that changes a little each time\n";
    for (int i = 0; i < 40; ++i) {
        text.insert(std::size_t(i) * 37 % text.size(), "edit " + std::to_string(i) + "\n");
        testing::writeFile(dir / "big.txt", text);
        testing::writeFile(dir / ("small" + std::to_string(i % 3) + ".txt"), std::to_string(i));
        git(dir, {"add", "."});
        git(dir, {"commit", "-qm", "v" + std::to_string(i)});
    }
}

TEST(StorePackWriter, CopiedEntriesMakeAPackGitAccepts) {
    const std::vector<std::vector<std::string>> packings{
        {"gc", "-q"},
        {"gc", "-q", "--aggressive"},
        {"-c", "repack.useDeltaBaseOffset=false", "repack", "-adq"},
    };
    for (const auto& packing : packings) {
        testing::TempDir dir;
        makeHistory(dir.path());
        git(dir.path(), packing);
        // The whole history, and the last five commits alone.
        for (const std::string range : {"main", "main~5..main"}) {
            SCOPED_TRACE(packing[0] + " " + packing.back() + " " + range);
            const auto listed = lines(git(dir.path(), {"rev-list", "--objects", range}));
            const auto store = ObjectStore::open(dir.path() / ".git/objects");
            auto writer = packWriterFor(store);
            for (const auto& line : listed) {
                const auto id = ObjectId::fromHex(line.substr(0, 40));
                const auto info = store.readInfo(id);
                ASSERT_TRUE(info);
                writer.addFromSource(id, info->kind, info->size,
                                     PackWriter::nameHash(line.size() > 41 ? line.substr(41) : ""));
            }
            const auto pack = writer.buildWithIndex();
            testing::TempDir out;
            testing::writeFile(out / "p.pack", pack.bytes);
            // A part of the history is not connected: --strict would want its parents.
            const auto indexed = testing::runProcess(
                out.path(), "git",
                range == "main"
                    ? std::vector<std::string>{"index-pack", "--strict", "-o", "p.idx", "p.pack"}
                    : std::vector<std::string>{"index-pack", "-o", "p.idx", "p.pack"});
            ASSERT_EQ(indexed.status, 0) << indexed.err;
            std::set<std::string> expected, found;
            for (const auto& line : listed)
                expected.insert(line.substr(0, 40));
            for (const auto& line :
                 lines(git(out.path(), {"show-index"}, testing::readFile(out / "p.idx"))))
                found.insert(line.substr(line.find(' ') + 1, 40));
            EXPECT_EQ(found, expected);
            // The deltas came along: the pack is far smaller than its objects.
            if (range == "main") {
                EXPECT_LT(pack.bytes.size(), 40u * 8000u / 4);
            }
        }
    }
}

}  // namespace
}  // namespace veltrin
