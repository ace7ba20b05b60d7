// Every object of a fixture made by git parses with us and gives back
// exactly git's bytes and id.
#include <gtest/gtest.h>

#include <sstream>

#include "git/objects/git_object.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;

// Builds one repository whose objects cover the cases the parser must round-trip: regular,
// executable, empty and nested files, a symlink, a gitlink, a commit with a body, a two-parent
// merge and an annotated tag.
class ObjectsInterop : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& dir = temp.path();
        testing::gitInit(dir);
        testing::writeFile(dir / "regular.txt", "hello\n");
        testing::writeFile(dir / "tool.sh", "#!/bin/sh\n");
        testing::writeFile(dir / "sub/inner.txt", "inner\n");
        testing::writeFile(dir / "empty", "");
        // Only the owner's execute bit is added, which is enough for git to record the executable
        // mode.
        std::filesystem::permissions(dir / "tool.sh", std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add);
        std::filesystem::create_symlink("regular.txt", dir / "link");
        git(dir, {"add", "."});
        // Mode 160000 puts a gitlink entry in the index with no submodule on disk, so the id it
        // names never needs to exist.
        git(dir, {"update-index", "--add", "--cacheinfo",
                  "160000,1111111111111111111111111111111111111111,module"});
        git(dir, {"commit", "-q", "-m", "first\n\nwith a body"});
        git(dir, {"checkout", "-q", "-b", "side"});
        testing::writeFile(dir / "side.txt", "side\n");
        git(dir, {"add", "side.txt"});
        git(dir, {"commit", "-q", "-m", "side"});
        git(dir, {"checkout", "-q", "main"});
        // --no-ff forces a merge commit with two parents, even though main has not moved since
        // side branched off.
        git(dir, {"merge", "-q", "--no-ff", "-m", "merge side", "side"});
        git(dir, {"tag", "-a", "-m", "release one", "v1"});
        const auto tree = gitLine(dir, {"rev-parse", "HEAD^{tree}"});
        const auto head = gitLine(dir, {"rev-parse", "HEAD"});
        // A commit carrying a gpgsig header whose continuation lines each start with a space,
        // including a line that is a lone space; its id is extra[0].
        extra.push_back(gitLine(dir, {"hash-object", "-t", "commit", "-w", "--stdin"},
                                "tree " + tree + "\nparent " + head +
                                    "\nauthor S <s@x> 5 +0000\ncommitter S <s@x> 5 +0000\n"
                                    "gpgsig -----BEGIN PGP SIGNATURE-----\n \n abc\n "
                                    "-----END PGP SIGNATURE-----\n\nsigned\n"));
        // --literally lets git store a commit that has no committer header; its id is extra[1].
        extra.push_back(gitLine(dir, {"hash-object", "-t", "commit", "-w", "--stdin",
                                      "--literally"},
                                "tree " + tree + "\nauthor S <s@x> 5 +0000\n\nno committer\n"));
    }

    testing::TempDir temp;
    std::vector<std::string> extra;
};

TEST_F(ObjectsInterop, EveryObjectRoundTrips) {
    const auto& dir = temp.path();
    // --batch-check prints "<id> <type> <size>" for each object, and the loop reads these back
    // three words at a time.
    std::istringstream all(git(dir, {"cat-file", "--batch-all-objects", "--batch-check"}));
    std::string id, type, size;
    int seen = 0;
    bool sawGitlink = false, sawSymlink = false, sawExecutable = false;
    while (all >> id >> type >> size) {
        // cat-file with the type prints the content without the "<type> <size>\0" frame.
        const auto bytes = git(dir, {"cat-file", type, id});
        const auto kind = objectKindByName(type);
        const auto object = GitObject::parse(kind, bytes);
        EXPECT_EQ(object->content(), bytes) << type << " " << id;
        EXPECT_EQ(object->id().hex(), id);
        // The serialised form is split again, so its content must be git's bytes.
        EXPECT_EQ(GitObject::split(object->serialise()).content, bytes);
        if (auto* tree = dynamic_cast<Tree*>(object.get())) {
            for (const auto& e : tree->entries) {
                sawGitlink |= e.mode == FileMode::gitlink;
                sawSymlink |= e.mode == FileMode::symlink;
                sawExecutable |= e.mode == FileMode::executable;
            }
        }
        ++seen;
    }
    // More than ten objects shows the fixture was walked, and each of the three modes must have
    // appeared in some tree.
    EXPECT_GT(seen, 10);
    EXPECT_TRUE(sawGitlink && sawSymlink && sawExecutable);
}

TEST_F(ObjectsInterop, ExtraHeadersAndMissingCommitter) {
    const auto signedCommit = Commit::parse(git(temp.path(), {"cat-file", "commit", extra[0]}));
    ASSERT_EQ(signedCommit.extraHeaders.size(), 1u);
    EXPECT_EQ(signedCommit.extraHeaders[0].key, "gpgsig");
    auto rebuilt = signedCommit;
    // With raw cleared, the id must still match git's, so the parsed fields, including the extra
    // header, must rebuild the same bytes.
    rebuilt.raw.reset();
    EXPECT_EQ(rebuilt.id().hex(), extra[0]);

    const auto bare = Commit::parse(git(temp.path(), {"cat-file", "commit", extra[1]}));
    // The test expects a missing committer to be taken from the author.
    EXPECT_EQ(bare.committer, bare.author);
    EXPECT_EQ(bare.id().hex(), extra[1]);
}

}  // namespace
}  // namespace veltrin
