/*
 * Checks reading a version 2 capability advertisement, building and parsing ls-refs, building the
 * fetch command, section names and shallow lines, and finally that what a real git upload-pack
 * sends in version 2 is read the same way git itself lists it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "git/base/errors.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/pkt_line.h"
#include "git/protocol/v2_capabilities.h"
#include "git/protocol/v2_fetch.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;

// Two distinct ids of forty hex digits.
const std::string kId = "0123456789abcdef0123456789abcdef01234567";
const std::string kOther = "89abcdef0123456789abcdef0123456789abcdef";

// "0000" and "0001" are copied as raw flush and delimiter markers, and any other text is framed
// with pktText.
Bytes lines(std::initializer_list<std::string> texts) {
    Bytes out;
    for (const auto& t : texts)
        out += t == "0000" || t == "0001" ? t : pktText(t);
    return out;
}

// The service header and the flush before the version line are skipped. The flush after the list
// ends it, so "ignored" is never read, and toString keeps the advertised order.
TEST(V2Capabilities, ReadsNamesAndValuesInOrder) {
    const auto caps = readV2Capabilities(lines(
        {"# service=git-upload-pack\n", "0000", "version 2\n", "agent=x\n", "ls-refs=unborn\n",
         "fetch=shallow wait-for-done\n", "server-option\n", "0000", "ignored\n"}));
    EXPECT_EQ(caps.toString(), "agent, ls-refs, fetch, server-option");
    EXPECT_EQ(caps.value("agent"), "x");
    EXPECT_EQ(caps.value("fetch"), "shallow wait-for-done");
    EXPECT_EQ(caps.value("server-option"), "");
    EXPECT_TRUE(caps.supportsFetch());
    EXPECT_TRUE(caps.canNegotiate());
}

TEST(V2Capabilities, OtherFirstAnswersMeanVersionZero) {
    // Any first answer other than "version 2", including an empty one, gives an empty map.
    EXPECT_TRUE(readV2Capabilities(lines({"version 1\n", "0000"})).empty());
    EXPECT_TRUE(readV2Capabilities(lines({kId + " HEAD\n", "0000"})).empty());
    EXPECT_TRUE(readV2Capabilities("").empty());
    // No closing flush is needed. Without ls-refs, fetch is not supported, and the "no-negotiate"
    // value turns off negotiation.
    const auto noLsRefs = readV2Capabilities(lines({"version 2\n", "fetch=no-negotiate\n"}));
    EXPECT_FALSE(noLsRefs.supportsFetch());
    EXPECT_FALSE(noLsRefs.canNegotiate());
    EXPECT_THROW(readV2Capabilities(lines({"ERR not exported\n"})), StateError);
}

TEST(LsRefs, BuildsTheCommand) {
    // Each header counts itself: "command=ls-refs\n" is 16 bytes plus 4, giving 0014. "0001" is
    // the delimiter before the arguments.
    EXPECT_EQ(lsRefsRequest({"HEAD", "refs/heads/"}),
              "0014command=ls-refs\n001aagent=git/veltrin-0.1\n00010009peel\n000csymrefs\n"
              "0014ref-prefix HEAD\n001bref-prefix refs/heads/\n0000");
}

TEST(LsRefs, ParsesRefsSymrefsAndPeeledTags) {
    // The unborn line, "short" and the empty line add no ref. Three names and three entries
    // remain, in order, and the tag entry carries its peeled id.
    const auto refs = parseLsRefs(
        lines({kId + " HEAD symref-target:refs/heads/main\n", kId + " refs/heads/main\n",
               kOther + " refs/tags/v1 peeled:" + kId + "\n",
               "unborn HEAD symref-target:refs/heads/x\n", "short\n", "\n", "0000"}));
    EXPECT_EQ(refs.defaultBranch(), "refs/heads/main");
    EXPECT_EQ(refs.refs.size(), 3u);
    EXPECT_EQ(refs.refs.at("HEAD").hex(), kId);
    ASSERT_EQ(refs.entries.size(), 3u);
    EXPECT_EQ(refs.entries[2].peeled->hex(), kId);
    // An id of forty 'z' characters is a FormatError.
    EXPECT_THROW(parseLsRefs(lines({std::string(40, 'z') + " refs/heads/x\n"})), FormatError);
}

TEST(V2Fetch, BuildsTheFinalRequestWithoutHaves) {
    const auto want = ObjectId::fromHex(kId);
    // With `done` and no haves or shallow commits, the want is followed directly by "done" and the
    // flush.
    EXPECT_EQ(fetchRequest(true, {}, {}, {want}),
              lines({"command=fetch\n", "agent=git/veltrin-0.1\n", "0001", "ofs-delta\n",
                     "include-tag\n", "want " + kId + "\n", "done\n", "0000"}));
    // The first argument is the haves. Shallow lines come before wants, wants before haves, and
    // without `done` only the flush closes the request.
    EXPECT_EQ(
        fetchRequest(false, {ObjectId::fromHex(kOther)}, {want}, {want}),
        lines({"command=fetch\n", "agent=git/veltrin-0.1\n", "0001", "ofs-delta\n", "include-tag\n",
               "shallow " + kId + "\n", "want " + kId + "\n", "have " + kOther + "\n", "0000"}));
}

TEST(V2Fetch, SectionNamesAndShallowLines) {
    // The leading space and the line feed are trimmed before the name is matched.
    EXPECT_EQ(sectionNamed(" packfile\n"), V2Section::packfile);
    EXPECT_EQ(sectionNamed("shallow-info"), V2Section::shallowInfo);
    EXPECT_EQ(sectionNamed("acknowledgments"), V2Section::acknowledgments);
    EXPECT_EQ(sectionNamed("wanted-refs"), V2Section::wantedRefs);
    EXPECT_EQ(sectionNamed("packfile-uris"), V2Section::packfileUris);
    EXPECT_EQ(sectionNamed("Packfile"), V2Section::unknown);
    const auto update =
        parseShallow({"shallow " + kId, " unshallow  " + kOther + " ", "shallow " + kId.substr(1),
                      "shallow " + std::string(40, 'g'), "other " + kId});
    EXPECT_EQ(update.shallow, (std::set<ObjectId>{ObjectId::fromHex(kId)}));
    EXPECT_EQ(update.unshallow, (std::set<ObjectId>{ObjectId::fromHex(kOther)}));
    EXPECT_TRUE(parseShallow({}).isEmpty());
}

// Capabilities and an ls-refs answer captured from git upload-pack speaking
// version 2.
TEST(V2Interop, ReadsWhatGitUploadPackSends) {
    // A repository with one commit and an annotated tag, so the ref listing includes a peeled id.
    testing::TempDir dir;
    testing::gitInit(dir.path());
    testing::writeFile(dir / "a.txt", "a\n");
    git(dir.path(), {"add", "."});
    git(dir.path(), {"commit", "-qm", "one"});
    git(dir.path(), {"tag", "-a", "-m", "annotated", "v1"});
    // GIT_PROTOCOL makes upload-pack answer in version 2, and it is unset afterwards so later
    // tests see the default.
    setenv("GIT_PROTOCOL", "version=2", 1);
    const auto caps = readV2Capabilities(git(dir.path(), {"upload-pack", "--advertise-refs", "."}));
    // The stateless call takes the ls-refs request on standard input with no prefixes.
    const auto answer = git(dir.path(), {"upload-pack", "--stateless-rpc", "."}, lsRefsRequest({}));
    unsetenv("GIT_PROTOCOL");
    EXPECT_TRUE(caps.supportsFetch());
    EXPECT_TRUE(caps.value("agent").starts_with("git/2."));
    const auto refs = parseLsRefs(answer);
    EXPECT_EQ(refs.defaultBranch(), "refs/heads/main");
    std::string listed;
    // Rebuilds the "show-ref --head -d" format, with a "^{}" line after each annotated tag for its
    // peeled id, so that git's own listing can be compared byte for byte.
    for (const auto& e : refs.entries) {
        listed += e.id.hex() + " " + e.name + "\n";
        if (e.peeled)
            listed += e.peeled->hex() + " " + e.name + "^{}\n";
    }
    EXPECT_EQ(listed, git(dir.path(), {"show-ref", "--head", "-d"}));
}

}  // namespace
}  // namespace veltrin
