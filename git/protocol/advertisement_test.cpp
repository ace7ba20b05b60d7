/*
 * Tests splitting single advertisement lines, whole advertisements built from pkt-lines, and an
 * advertisement from a real git upload-pack run on a temporary repository. The real one is
 * compared with git show-ref output.
 */
#include "git/protocol/advertisement.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/protocol/pkt_line.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;

// A 40-digit hex id that is not zero, so readAdvertisement keeps lines that use it; kZero is the
// all-zero id of an empty repository's line.
const std::string kId = "0123456789abcdef0123456789abcdef01234567";
const std::string kZero(40, '0');

TEST(Advertisement, ParsesOneLineWithCapabilities) {
    // The double space must not yield an empty capability, and the trailing newline must not stay
    // on the last one.
    const auto line = parseAdvertisement(kId + " refs/heads/main" + std::string(1, '\0') +
                                         "multi_ack side-band-64k  ofs-delta\n");
    EXPECT_EQ(line.name, "refs/heads/main");
    EXPECT_EQ(line.idText, kId);
    EXPECT_EQ(line.capabilities,
              (std::vector<std::string>{"multi_ack", "side-band-64k", "ofs-delta"}));
    // A line without a NUL has no capabilities, and trailing spaces are trimmed from the name.
    const auto plain = parseAdvertisement(kId + " refs/tags/v1^{}  \n");
    EXPECT_EQ(plain.name, "refs/tags/v1^{}");
    EXPECT_TRUE(plain.capabilities.empty());
}

TEST(Advertisement, RefusesBadLines) {
    try {
        parseAdvertisement("no-space-here\n");
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(std::string(e.what()), "advertisement line has no ref path");
        EXPECT_EQ(e.source(), "no-space-here");
    }
    // Replacing the first six digits keeps the text 40 characters long but no longer hex, so the
    // id itself is refused.
    EXPECT_THROW(readAdvertisement(pktText("nothex" + kId.substr(6) + " refs/heads/x\n")),
                 FormatError);
    EXPECT_THROW(readAdvertisement(pktText("ERR no such repository\n")), StateError);
}

TEST(Advertisement, EmptyRepositoryGivesCapabilitiesOnly) {
    // The zero-id line still supplies capabilities, but no ref or line.
    const auto ad = readAdvertisement(
        pktText(kZero + " capabilities^{}" + std::string(1, '\0') + "ofs-delta agent=x\n") +
        "0000");
    EXPECT_EQ(ad.capabilities, (std::set<std::string>{"agent=x", "ofs-delta"}));
    EXPECT_TRUE(ad.refs.empty());
    EXPECT_TRUE(ad.lines.empty());
    EXPECT_FALSE(ad.defaultBranch);
}

TEST(Advertisement, LastSymrefWinsAndServiceLineIsSkipped) {
    // The "# service=" line and the flush after it are skipped. Of the two symref entries, the
    // later one wins, and refs holds HEAD and refs/heads/b.
    const auto ad =
        readAdvertisement(pktText("# service=git-upload-pack\n") + "0000" +
                          pktText(kId + " HEAD" + std::string(1, '\0') +
                                  "symref=HEAD:refs/heads/a symref=HEAD:refs/heads/b\n") +
                          pktText(kId + " refs/heads/b\n") + "0000");
    EXPECT_EQ(ad.defaultBranch, "refs/heads/b");
    EXPECT_EQ(ad.refs.size(), 2u);
}

// The advertisement of a real server (git upload-pack) for a repository with
// branches, annotated and lightweight tags and a detached HEAD lists what
// `git show-ref --head -d` lists, in the same order.
TEST(AdvertisementInterop, ReadsWhatGitUploadPackSends) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    testing::writeFile(dir / "a.txt", "a\n");
    git(dir.path(), {"add", "."});
    git(dir.path(), {"commit", "-qm", "one"});
    // The annotated tag adds a peeled "v1^{}" line. topic, light and v1 stay on the first commit,
    // while main and HEAD move to the second.
    git(dir.path(), {"tag", "-a", "-m", "annotated", "v1"});
    git(dir.path(), {"tag", "light"});
    git(dir.path(), {"branch", "topic"});
    testing::writeFile(dir / "a.txt", "b\n");
    git(dir.path(), {"commit", "-qam", "two"});
    auto ad = readAdvertisement(git(dir.path(), {"upload-pack", "--advertise-refs", "."}));
    EXPECT_EQ(ad.defaultBranch, "refs/heads/main");
    EXPECT_TRUE(ad.capabilities.contains("multi_ack_detailed"));
    std::string listed;
    for (const auto& line : ad.lines)
        listed += line.id.hex() + " " + line.name + "\n";
    EXPECT_EQ(listed, git(dir.path(), {"show-ref", "--head", "-d"}));
    // The peeled v1^{} line counts in `lines` but not in `refs`.
    EXPECT_EQ(ad.refs.size(), 5u);  // HEAD, main, topic, light, v1

    // With HEAD detached, the server names no symref target for HEAD, so defaultBranch is empty
    // while HEAD is still listed.
    git(dir.path(), {"checkout", "-q", "--detach", "HEAD~1"});
    ad = readAdvertisement(git(dir.path(), {"upload-pack", "--advertise-refs", "."}));
    EXPECT_FALSE(ad.defaultBranch);
    EXPECT_EQ(ad.refs.at("HEAD").hex(), testing::gitLine(dir.path(), {"rev-parse", "HEAD"}));
}

}  // namespace
}  // namespace veltrin
