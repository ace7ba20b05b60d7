/*
 * Checks that the walk readers agree with the full readers. readCommitLinks is compared against
 * Commit::parse over hand-made commits, and readForWalk against ObjectStore::readRaw in a real
 * repository whose objects are spread over a pack, loose files and an alternate.
 */
#include "git/graph/walk_objects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

const std::string kTree = "tree " + std::string(40, 'a') + "\n";
const std::string kParent1 = "parent " + std::string(40, 'b') + "\n";
const std::string kParent2 = "parent " + std::string(40, 'c') + "\n";

// The links must be what the full parser gives, or the same failure.
TEST(CommitLinks, AgreeWithTheCommitParser) {
    // Plain headers, missing committer times, a repeated committer and a gpgsig continuation
    // (whose previous header is other) stay on the header reader. A continued parent or author
    // line, a bad parent, time or address, non-ASCII after " <", a missing tree or author, an
    // out-of-range time and empty content fall back to Commit::parse.
    const std::string cases[] = {
        kTree + kParent1 + kParent2 +
            "author A <a@x> 100 +0000\ncommitter C <c@x> 200 +0100\n\nm\n",
        kTree + "author A <a@x> 100 +0000\n\nno committer: the author's time\n",
        kTree + "author A <a@x>\ncommitter C <c@x>\n\nno times\n",
        kTree + "author A <a@x> +5 +0000\ncommitter C <c@x>   7   \n\nsigns and blanks\n",
        kTree + "author Z\xC3\xAB \xFF <a@x> 1 +0000\ncommitter N\xFF <c@x> 2 +0000\n\nnames\n",
        kTree + kParent1 +
            "author A <a@x> 1 +0000\ncommitter C <c@x> 2 +0000\n"
            "committer D <d@x> 3 +0000\n\nthe last header wins\n",
        kTree + kParent1 +
            "author A <a@x> 1 +0000\ncommitter C <c@x> 2 +0000\n"
            "gpgsig -----BEGIN-----\n line\n -----END-----\n\nsigned\n",
        kTree + kParent1 + " continued\nauthor A <a@x> 1 +0000\n\ncontinued parent\n",
        kTree + "author A <a@x> 1\n +0000 trailing\n\ncontinued author\n",
        kTree + "parent xyz\nauthor A <a@x> 1 +0000\n\nbad parent\n",
        kTree + "author A <a@x> 1x +0000\n\nbad time\n",
        kTree + "author A a@x 1 +0000\n\nno address\n",
        kTree + "author A <a@x> 1 +0000\ncommitter C <c@x \xFF> 2 +0000\n\nodd address\n",
        "author A <a@x> 1 +0000\n\nno tree\n",
        kTree + "committer C <c@x> 1 +0000\n\nno author\n",
        kTree + "author A <a@x> 99999999999999999999 +0000\n\ntime out of range\n",
        "",
    };
    for (const auto& content : cases) {
        // The case's content is printed with any failure below.
        SCOPED_TRACE(content);
        std::string expected, ours;
        try {
            const auto commit = Commit::parse(content);
            for (const auto& parent : commit.parents)
                expected += parent.hex() + " ";
            expected += std::to_string(commit.committer.seconds);
        } catch (const FormatError& error) {
            // Failures are compared by message, so both readers must raise the same error text.
            expected = std::string("error: ") + error.what();
        }
        try {
            CommitLinks links;
            // A stale parent here shows whether readCommitLinks clears the vector before filling
            // it.
            links.parents.push_back(ObjectId::zero());  // replaced, not appended to
            readCommitLinks(content, links);
            for (const auto& parent : links.parents)
                ours += parent.hex() + " ";
            ours += std::to_string(links.time);
        } catch (const FormatError& error) {
            ours = std::string("error: ") + error.what();
        }
        EXPECT_EQ(ours, expected);
    }
}

// Packed, loose and alternate objects all read as the store reads them.
TEST(ReadForWalk, SameObjectsAsTheStore) {
    // The base repository gets a packed commit (after gc) and then a loose one. The shared clone
    // reads base's objects as an alternate and adds its own loose commit. So HEAD, HEAD~1 and
    // HEAD~2 come from the borrower's loose objects, base's loose objects and base's pack.
    testing::TempDir dir;
    testing::gitInit(dir / "base");
    testing::git(dir / "base", {"commit", "-q", "--allow-empty", "-m", "packed"});
    testing::git(dir / "base", {"gc", "-q"});
    testing::git(dir / "base", {"commit", "-q", "--allow-empty", "-m", "loose"});
    testing::git(dir.path(), {"clone", "-q", "--shared", "base", "borrower"});
    testing::git(dir / "borrower", {"commit", "-q", "--allow-empty", "-m", "own"});
    const auto store = ObjectStore::open(dir / "borrower" / ".git" / "objects");
    for (const auto& name : {"HEAD", "HEAD~1", "HEAD~2", "HEAD^{tree}"}) {
        const auto id = ObjectId::fromHex(testing::gitLine(dir / "borrower", {"rev-parse", name}));
        const auto ours = readForWalk(store, id);
        const auto theirs = store.readRaw(id);
        ASSERT_TRUE(ours && theirs) << name;
        EXPECT_EQ(ours->kind, theirs->kind);
        EXPECT_EQ(ours->content, theirs->content);
    }
    // An id in none of the stores reads as null.
    EXPECT_EQ(readForWalk(store, ObjectId::fromHex(std::string(40, 'e'))), nullptr);
}

}  // namespace
}  // namespace veltrin
