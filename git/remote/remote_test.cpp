// Refspecs, local and network addresses, and remotes added and removed,
// read back by git.
#include "git/remote/remote_store.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// The "*" part carries over unchanged and spans slashes: "refs/heads/a/b" keeps "a/b" under
// "refs/remotes/o/". A name outside "refs/heads/" maps to nothing. The leading "+" sets force and
// is kept by toString.
TEST(RefSpec, ParsesAndMaps) {
    const auto refSpec = RefSpec::parse("+refs/heads/*:refs/remotes/o/*");
    EXPECT_TRUE(refSpec.force);
    EXPECT_TRUE(refSpec.isPattern());
    EXPECT_EQ(refSpec.toString(), "+refs/heads/*:refs/remotes/o/*");
    EXPECT_EQ(refSpec.map("refs/heads/a/b"), "refs/remotes/o/a/b");
    EXPECT_EQ(refSpec.map("refs/tags/v1"), std::nullopt);

    // An exact spec matches only the whole name, so "refs/heads/mainly" maps to nothing despite
    // the shared prefix. A spec without ":" parses with an empty destination.
    const auto exact = RefSpec::parse("refs/heads/main:refs/mine");
    EXPECT_FALSE(exact.force);
    EXPECT_FALSE(exact.isPattern());
    EXPECT_EQ(exact.map("refs/heads/main"), "refs/mine");
    EXPECT_EQ(exact.map("refs/heads/mainly"), std::nullopt);
    EXPECT_EQ(RefSpec::parse("refs/heads/x").destination, "");
}

// The remote has no fetch specs, yet branches still map to "refs/remotes/up/<branch>", so a
// default applies. "HEAD" lies outside refs/heads and maps to nothing.
TEST(Remote, DefaultSpecMapsBranches) {
    Remote remote{"up", "u", "u", {}};
    EXPECT_EQ(remote.trackingRefFor("refs/heads/main"), "refs/remotes/up/main");
    EXPECT_EQ(remote.trackingRefFor("HEAD"), std::nullopt);
    // Once specs are given, the first spec, which has no destination, supplies no tracking ref.
    // The pattern spec then gives "refs/y/x".
    remote.fetchSpecs = {RefSpec::parse("refs/heads/x"), RefSpec::parse("refs/heads/*:refs/y/*")};
    EXPECT_EQ(remote.trackingRefFor("refs/heads/x"), "refs/y/x");
}

TEST(Remote, TellsLocalPathsFromNetworkAddresses) {
    struct Case {
        const char* url;
        bool local;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\work\\repo", true, "C:\\work\\repo"},
        {"/srv/repo.git", true, "/srv/repo.git"},
        {"../sibling", true, "../sibling"},
        {"file:///C:/my%20repo", true, "C:/my repo"},
        {"file:///srv/a%23b", true, "/srv/a#b"},
        {"ssh://host/repo", false, "ssh://host/repo"},
        {"https://host/repo", false, "https://host/repo"},
        {"git@host:repo.git", false, "git@host:repo.git"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Remote::isLocalUrl(c.url), c.local) << c.url;
        EXPECT_EQ(Remote::localPathOf(c.url), c.path) << c.url;
    }
}

// Each test starts in a fresh folder initialised by git. store() builds a new RemoteStore over its
// .git on every call, so no store object carries over between calls.
class RemoteStoreTest : public ::testing::Test {
protected:
    void SetUp() override { testing::gitInit(dir.path()); }
    RemoteStore store() const { return RemoteStore(dir / ".git"); }
    testing::TempDir dir;
};

// URLs holding "#", ";", a trailing space, quotes and a backslash must round-trip through the
// config file. The test checks both git config --get and named().
TEST_F(RemoteStoreTest, TrickyUrlsReadBackUnchanged) {
    const std::vector<std::pair<std::string, std::string>> remotes = {
        {"hash", "https://host/a#b"},
        {"semi", "/srv/a;b"},
        {"space", "/srv/my repo "},
        {"quote", "/srv/say \"hi\"\\x"},
    };
    for (const auto& [name, url] : remotes)
        store().add(name, url);
    for (const auto& [name, url] : remotes) {
        EXPECT_EQ(git(dir.path(), {"config", "--get", "remote." + name + ".url"}), url + "\n");
        EXPECT_EQ(store().named(name)->url, url);
    }
    // These 24 characters are the name, a tab, the URL with its "#" intact, and the start of "
    // (fetch)".
    EXPECT_EQ(git(dir.path(), {"remote", "-v"}).substr(0, 24), "hash\thttps://host/a#b (f");
    // list() returns remotes sorted by name, so "hash" comes first and "space" last. A remote
    // added without specs gets the default fetch spec for its name, and its push URL equals its
    // URL.
    const auto listed = store().list();
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[0].name, "hash");
    EXPECT_EQ(listed[3].name, "space");
    EXPECT_EQ(listed[0].fetchSpecs,
              std::vector<RefSpec>{RefSpec::parse("+refs/heads/*:refs/remotes/hash/*")});
    EXPECT_EQ(listed[0].pushUrl, "https://host/a#b");
}

// A repeated name throws StateError with that exact message. Each unusable name throws
// ArgumentError: empty, a blank, a slash, a backslash, a quote, a bracket, "..", a colon, or a
// ".lock" ending. Afterwards git lists only origin, so no failed add left a section behind.
TEST_F(RemoteStoreTest, RefusesDuplicatesAndUnusableNames) {
    store().add("origin", "/a");
    try {
        store().add("origin", "/b");
        FAIL();
    } catch (const StateError& e) {
        EXPECT_STREQ(e.what(), "Bad state: a remote named origin already exists");
    }
    for (const char* name : {"", "my remote", "a/b", "a\\b", "a\"b", "a[b", "..", "a:b", "x.lock"})
        EXPECT_THROW(store().add(name, "/c"), ArgumentError) << name;
    EXPECT_EQ(gitLine(dir.path(), {"remote"}), "origin");
}

// The two names differ only in case, and each gets a tracking ref at the same commit. Removing
// "origin" must leave Origin's section and its ref in place.
TEST_F(RemoteStoreTest, RemovingMatchesTheNameExactly) {
    store().add("origin", "/a");
    store().add("Origin", "/b");
    testing::writeFile(dir / "f", "x");
    git(dir.path(), {"add", "f"});
    git(dir.path(), {"commit", "-qm", "x"});
    git(dir.path(), {"update-ref", "refs/remotes/origin/main", "HEAD"});
    git(dir.path(), {"update-ref", "refs/remotes/Origin/main", "HEAD"});
    store().remove("origin");
    EXPECT_EQ(gitLine(dir.path(), {"remote", "-v"}), "Origin\t/b (fetch)\nOrigin\t/b (push)");
    EXPECT_EQ(gitLine(dir.path(), {"for-each-ref", "--format=%(refname)", "refs/remotes"}),
              "refs/remotes/Origin/main");
    // A name that would leave refs/remotes/ touches no folder.
    store().remove("..");
    // Removing ".." returns normally, and Origin's ref file is still on disk.
    EXPECT_TRUE(fs::exists(dir / ".git/refs/remotes/Origin/main"));
}

}  // namespace
}  // namespace veltrin
