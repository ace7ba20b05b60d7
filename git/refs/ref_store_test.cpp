/*
 * Tests RefStore against a temporary folder that serves as both gitDir and commonDir, writing
 * reference, packed-refs, lock and reflog files directly and checking what the store then reads,
 * lists, writes and deletes. The fixture's identity source reads a static optional on every call,
 * so a test can clear it and show that a reference still moves while no reflog entry is recorded.
 * The cases cover loose files winning over packed entries, refusal of unsafe names, locks held by
 * others, compare-and-swap, reflog mirroring to HEAD, pruning on deletion, damaged files and
 * per-worktree placement.
 */
#include "git/refs/ref_store.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/refs/ref_locked_exception.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// Three distinct ids made of 40 repeated hex digits, so expected file contents and messages can be
// written as kA.hex() + "\n".
const auto kA = ObjectId::fromHex(std::string(40, 'a'));
const auto kB = ObjectId::fromHex(std::string(40, 'b'));
const auto kC = ObjectId::fromHex(std::string(40, 'c'));

class RefStoreTest : public ::testing::Test {
protected:
    // The lambda captures nothing and returns the static `identity` at each call, so a change made
    // inside a test applies to the next write. refs/heads and refs/tags exist before each test.
    RefStoreTest() : store(temp.path(), temp.path(), [] { return identity; }) {
        fs::create_directories(temp / "refs/heads");
        fs::create_directories(temp / "refs/tags");
    }

    // Renders each reference as "<name>=<target>" so a whole listing compares as one vector;
    // symbolic targets print as "ref: <name>".
    std::vector<std::string> names(const std::vector<Ref>& refs) {
        std::vector<std::string> out;
        for (const auto& r : refs)
            out.push_back(r.name + "=" + toString(r.target));
        return out;
    }

    // Static so the capture-free lambda can reach it; it outlives each test, so a test that resets
    // it must restore it.
    static inline std::optional<Identity> identity = Identity{"Ann", "ann@x", 1700000000, "+0100"};
    testing::TempDir temp;
    RefStore store;
};

// HEAD names a branch with no file: resolve finds nothing, yet currentBranch still names it.
// Switching to another unborn branch logs nothing, because the new HEAD does not resolve.
TEST_F(RefStoreTest, UnbornBranch) {
    writeFile(temp / "HEAD", "ref: refs/heads/main\n");
    EXPECT_FALSE(store.resolve("HEAD"));
    EXPECT_EQ(store.currentBranch(), "refs/heads/main");
    EXPECT_FALSE(store.isDetached());
    store.writeSymbolic("refs/heads/other", "checkout: moving");
    EXPECT_FALSE(fs::exists(temp / "logs/HEAD"));
}

// packed-refs holds main and v2 at kA, v1 at kB, a peel line under v2, a garbage line and a name
// that climbs out of refs/; loose files then override main with kB, add v10 and add v0 as a
// symbolic reference to v1.
TEST_F(RefStoreTest, LooseWinsOverPackedAndListingMerges) {
    writeFile(temp / "packed-refs", "# pack-refs with: peeled fully-peeled sorted \n" + kA.hex() +
                                        " refs/heads/main\n" + kA.hex() + " refs/tags/v2\n^" +
                                        kC.hex() + "\n" + kB.hex() + " refs/tags/v1\n" +
                                        "garbage line\n" + kA.hex() + " refs/heads/../../escape\n");
    writeFile(temp / "refs/heads/main", kB.hex() + "\n");
    writeFile(temp / "refs/tags/v10", kC.hex() + "\n");
    writeFile(temp / "refs/tags/v0", "ref: refs/tags/v1\n");
    // The loose main (kB) wins over its packed entry (kA); v2 exists only in packed-refs.
    EXPECT_EQ(*store.read("refs/heads/main")->id(), kB);
    EXPECT_EQ(*store.read("refs/tags/v2")->id(), kA);
    // v0 is followed to v1, which is found only in packed-refs, giving kB.
    EXPECT_EQ(store.resolve("refs/tags/v0"), kB);
    // Byte order puts v10 before v2; the peel line, the garbage line and the escaping name yield
    // no entries.
    EXPECT_EQ(names(store.tags()), (std::vector<std::string>{
                                       "refs/tags/v0=ref: refs/tags/v1", "refs/tags/v1=" + kB.hex(),
                                       "refs/tags/v10=" + kC.hex(), "refs/tags/v2=" + kA.hex()}));
    // Five: main counted once although it is both loose and packed, plus the four tags.
    EXPECT_EQ(store.list().size(), 5u);
}

// Files that a plain path join would reach must stay invisible and unchanged.
TEST_F(RefStoreTest, UnsafeNamesNeverBecomePaths) {
    writeFile(temp / "secret", kA.hex() + "\n");
    writeFile(temp / "refs/heads/main.lock", kA.hex() + "\n");
    writeFile(temp / "refs/heads/.hidden", kA.hex() + "\n");
    writeFile(temp / "refs/heads/ok", kA.hex() + "\n");
    // main.lock and .hidden are skipped by the listing, leaving only ok.
    EXPECT_EQ(names(store.branches()), (std::vector<std::string>{"refs/heads/ok=" + kA.hex()}));
    EXPECT_FALSE(store.read("refs/../secret"));
    // Traversal, "..", absolute, backslash and empty names are each refused with FormatError by
    // both write and deleteRef.
    for (const char* name : {"refs/../secret", "refs/heads/a..b", "/abs", "refs\\heads\\x", ""}) {
        EXPECT_THROW(store.write(name, kB), FormatError) << name;
        EXPECT_THROW(store.deleteRef(name), FormatError) << name;
    }
    EXPECT_THROW(store.writeSymbolic("../../secret"), FormatError);
    // After every refused write the file outside refs/ keeps its content.
    EXPECT_EQ(readFile(temp / "secret"), kA.hex() + "\n");
}

// A lock left by someone else: the write throws before touching the reference or its reflog, and
// the lock stays.
TEST_F(RefStoreTest, ExistingLockIsNeverStolen) {
    writeFile(temp / "refs/heads/x", kA.hex() + "\n");
    writeFile(temp / "refs/heads/x.lock", "");
    try {
        store.write("refs/heads/x", kB, "update");
        FAIL() << "no RefLockedException";
    } catch (const RefLockedException& e) {
        // The message names the lock file and the reference path relative to the Git folder, the
        // same path e.path() gives.
        EXPECT_STREQ(e.what(),
                     "cannot lock refs/heads/x: x.lock already exists. Another process is "
                     "updating it, or a previous one left the lock behind.");
        EXPECT_EQ(e.path(), "refs/heads/x");
    }
    EXPECT_EQ(readFile(temp / "refs/heads/x"), kA.hex() + "\n");
    EXPECT_TRUE(fs::exists(temp / "refs/heads/x.lock"));
    EXPECT_FALSE(fs::exists(temp / "logs/refs/heads/x"));
}

// refs/heads/dir is a non-empty directory, so renaming the lock over it fails; the lock is removed
// and the directory left as it was.
TEST_F(RefStoreTest, FailedUpdateLeavesNoLock) {
    fs::create_directories(temp / "refs/heads/dir/inner");
    EXPECT_THROW(store.write("refs/heads/dir", kA), GitError);
    EXPECT_FALSE(fs::exists(temp / "refs/heads/dir.lock"));
    EXPECT_TRUE(fs::is_directory(temp / "refs/heads/dir/inner"));
}

// HEAD names main, so every update of main is also appended to logs/HEAD with identical lines.
TEST_F(RefStoreTest, ReflogOfCurrentBranchGoesToHeadToo) {
    writeFile(temp / "HEAD", "ref: refs/heads/main\n");
    store.write("refs/heads/main", kA, "commit (initial): one");
    store.write("refs/heads/main", kB, "commit: two\nsecond line");
    store.write("refs/heads/side", kC, "branch: Created");
    store.write("refs/tags/t", kC, "tag");  // tags are not logged unless a log exists
    const auto main = store.reflogFor("refs/heads/main");
    ASSERT_EQ(main.entries.size(), 2u);
    EXPECT_EQ(main.entries[0].oldId, ObjectId::zero());
    // A newline inside the message is stored as a space, keeping each entry on one line.
    EXPECT_EQ(main.entries[1].message, "commit: two second line");
    EXPECT_EQ(readFile(temp / "logs/HEAD"), readFile(temp / "logs/refs/heads/main"));
    EXPECT_EQ(store.reflogFor("refs/heads/side").entries.size(), 1u);
    EXPECT_FALSE(fs::exists(temp / "logs/refs/tags/t"));

    // With no identity the reference still moves to kC, but no entry is added, so main keeps two
    // entries.
    identity.reset();
    store.write("refs/heads/main", kC, "commit: no identity");
    identity = Identity{"Ann", "ann@x", 1700000000, "+0100"};
    EXPECT_EQ(store.resolve("refs/heads/main"), kC);
    EXPECT_EQ(store.reflogFor("refs/heads/main").entries.size(), 2u);

    // Writing HEAD directly detaches it; its entry's old id is kC, the value HEAD resolved to
    // through main just before.
    store.write("HEAD", kA, "checkout: detach");
    EXPECT_TRUE(store.isDetached());
    EXPECT_EQ(store.reflogFor("HEAD").entries.back().oldId, kC);
}

// Tags a and b are packed, each followed by a peel line; deleting one must drop its peel line too
// and keep the header.
TEST_F(RefStoreTest, DeletePrunesFoldersAndPackedLines) {
    writeFile(temp / "packed-refs", "# pack-refs with: peeled \n" + kA.hex() + " refs/tags/a\n^" +
                                        kB.hex() + "\n" + kA.hex() + " refs/tags/b\n^" + kC.hex() +
                                        "\n");
    writeFile(temp / "refs/heads/feature/x", kA.hex() + "\n");
    writeFile(temp / "logs/refs/heads/feature/x", "");
    // Removing the only loose branch prunes feature/ and heads/ but keeps refs/; the emptied
    // reflog folder goes as well.
    EXPECT_TRUE(store.deleteRef("refs/heads/feature/x"));
    EXPECT_FALSE(fs::exists(temp / "refs/heads"));
    EXPECT_TRUE(fs::is_directory(temp / "refs"));
    EXPECT_FALSE(fs::exists(temp / "logs/refs/heads/feature"));
    // A branch named like the pruned folder can now be created and logged.
    store.write("refs/heads/feature", kA, "branch: Created");
    EXPECT_EQ(store.reflogFor("refs/heads/feature").entries.size(), 1u);

    EXPECT_TRUE(store.deleteRef("refs/tags/a"));
    // a and its ^kB line are gone; b and its own peel line remain.
    EXPECT_EQ(readFile(temp / "packed-refs"),
              "# pack-refs with: peeled \n" + kA.hex() + " refs/tags/b\n^" + kC.hex() + "\n");
    // A second delete finds neither a loose file nor a packed entry and returns false.
    EXPECT_FALSE(store.deleteRef("refs/tags/a"));
    EXPECT_TRUE(store.deleteRef("refs/tags/b"));
    // With every entry removed only the header line is left.
    EXPECT_EQ(readFile(temp / "packed-refs"), "# pack-refs with: peeled \n");
}

// packed-refs is locked elsewhere, so deleteRef fails before removing the loose file: x still
// resolves to kB and the foreign lock keeps its content.
TEST_F(RefStoreTest, LockedPackedRefsRefusesDeletionBeforeAnyChange) {
    writeFile(temp / "packed-refs", kA.hex() + " refs/heads/x\n");
    writeFile(temp / "packed-refs.lock", "someone else's");
    writeFile(temp / "refs/heads/x", kB.hex() + "\n");
    EXPECT_THROW(store.deleteRef("refs/heads/x"), RefLockedException);
    EXPECT_EQ(store.resolve("refs/heads/x"), kB);
    EXPECT_EQ(readFile(temp / "packed-refs.lock"), "someone else's");
}

// An empty loose file is a FormatError raised by id parsing, not a missing reference.
TEST_F(RefStoreTest, DamagedReferences) {
    writeFile(temp / "refs/heads/empty", "");
    try {
        store.resolve("refs/heads/empty");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "an object name is 40 hex characters, got 0");
    }
    // Two symbolic references pointing at each other exhaust the limit of ten reads.
    writeFile(temp / "refs/heads/a", "ref: refs/heads/b\n");
    writeFile(temp / "refs/heads/b", "ref: refs/heads/a\n");
    try {
        store.resolve("refs/heads/a");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "symbolic ref chain from refs/heads/a does not end");
    }
}

// An expected value turns the update into a compare-and-swap decided under
// the lock; a refused update leaves the reference, its reflog and no lock.
TEST_F(RefStoreTest, CompareAndSwapRefusesAMovedReference) {
    // Expecting no value creates main; the same expectation is refused once main exists.
    store.write("refs/heads/main", kA, "first", RefExpectation{std::nullopt});
    EXPECT_THROW(store.write("refs/heads/main", kB, "again", RefExpectation{std::nullopt}),
                 StateError);
    // Expecting kA matches, so main moves to kB.
    store.write("refs/heads/main", kB, "moved", RefExpectation{kA});
    try {
        // kA is now stale: the message gives the current kB first and the expected kA second.
        store.write("refs/heads/main", kC, "stale", RefExpectation{kA});
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "refs/heads/main moved to " + kB.hex() + " while it was at " +
                                   kA.hex() + " here; it was left unchanged");
    }
    // After the refusal main is still kB, its reflog holds only "first" and "moved", and no lock
    // remains.
    EXPECT_EQ(store.resolve("refs/heads/main"), kB);
    EXPECT_EQ(store.reflogFor("refs/heads/main").entries.size(), 2u);
    EXPECT_FALSE(fs::exists(temp / "refs/heads/main.lock"));
}

// Only names under refs/ and the heads at the top of the Git folder are
// written or followed: a HEAD naming "hooks/post-checkout" is refused.
TEST_F(RefStoreTest, SymbolicRefsAndWritesStayInRefs) {
    // A HEAD aimed at a hooks file must not be followed.
    writeFile(temp / "HEAD", "ref: hooks/post-checkout\n");
    try {
        store.resolve("HEAD");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "the symbolic ref HEAD points outside refs/: hooks/post-checkout");
    }
    // Names outside refs/ are refused, including lowercase "head", which is not the per-worktree
    // HEAD.
    for (const char* name : {"hooks/post-checkout", "config", "objects/info/alternates", "head"})
        EXPECT_THROW(store.write(name, kA), FormatError) << name;
    EXPECT_THROW(store.writeSymbolic("hooks/post-checkout"), FormatError);
    EXPECT_FALSE(fs::exists(temp / "hooks"));
    // ORIG_HEAD is a per-worktree head and may be written; a symbolic HEAD to a name under refs/
    // is accepted.
    store.write("ORIG_HEAD", kA);
    store.writeSymbolic("refs/heads/main");
    EXPECT_EQ(store.currentBranch(), "refs/heads/main");
}

// A linked worktree whose gitDir is worktrees/wt and whose commonDir is the temporary root.
TEST_F(RefStoreTest, PerWorktreeNamesLiveInTheGitDir) {
    const auto worktree = temp / "worktrees/wt";
    RefStore linked(worktree, temp.path());
    linked.writeAtomically("HEAD", "ref: refs/heads/main\n");
    // The branch lands in commonDir, while refs/bisect/ and HEAD land in the worktree's gitDir.
    linked.write("refs/heads/main", kA);
    linked.write("refs/bisect/bad", kB);
    EXPECT_EQ(readFile(worktree / "HEAD"), "ref: refs/heads/main\n");
    EXPECT_EQ(readFile(temp / "refs/heads/main"), kA.hex() + "\n");
    EXPECT_EQ(readFile(worktree / "refs/bisect/bad"), kB.hex() + "\n");
    // HEAD is read from the worktree and followed to main in commonDir.
    EXPECT_EQ(linked.resolve("HEAD"), kA);
    // A lock on the worktree's HEAD is reported with its path relative to commonDir.
    writeFile(worktree / "HEAD.lock", "");
    try {
        linked.write("HEAD", kB);
        FAIL();
    } catch (const RefLockedException& e) {
        EXPECT_EQ(e.path(), "worktrees/wt/HEAD");
    }
}

}  // namespace
}  // namespace veltrin
