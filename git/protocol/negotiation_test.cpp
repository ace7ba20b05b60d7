/*
 * Tests answer parsing with literal lines, and tests the Negotiator against real repositories that
 * git fast-import builds in temporary directories. The histories are straight lines or separate
 * root commits, so the expected offer order follows from rev-list output or committer times.
 */
#include "git/protocol/negotiator.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "git/protocol/negotiation_reply.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

const std::string kId = "0123456789abcdef0123456789abcdef01234567";

// Every ACK line with a valid id counts, including repeats of the same id and one with surrounding
// spaces; only NAK adds nothing.
TEST(NegotiationReply, ReadsAcknowledgementsAndReady) {
    const auto reply = parseNegotiation({"NAK", "ACK " + kId + " common", " ACK " + kId + " ",
                                         "ACK " + kId + " ready", "ACK " + kId + " continue"});
    EXPECT_EQ(reply.acknowledged.size(), 4u);
    EXPECT_TRUE(reply.ready);
    // These lines have no id, 39 characters, a wrong keyword, non-hex digits even with "ready",
    // and no text at all.
    const auto nothing = parseNegotiation({"ACK", "ACK " + kId.substr(1), "NACK " + kId,
                                           "ACK " + std::string(40, 'x') + " ready", ""});
    EXPECT_TRUE(nothing.acknowledged.empty());
    EXPECT_FALSE(nothing.ready);
}

// A repository whose branch "main" holds `count` commits; commit k (from 1)
// has committer time 1000 + k, or 1000 for all when `sameTime`.
std::vector<ObjectId> makeHistory(const std::filesystem::path& dir, int count, bool sameTime) {
    testing::gitInit(dir);
    std::string script;
    for (int k = 1; k <= count; ++k) {
        const int time = sameTime ? 1000 : 1000 + k;
        const std::string message = "c" + std::to_string(k) + "\n";
        // Each commit gets mark :k and, from the second on, "from :k-1", so the commits form one
        // line. The data length counts the message's line feed, e.g. 4 for "c10\n".
        script += "commit refs/heads/main\nmark :" + std::to_string(k) + "\n";
        script += "committer C <c@x> " + std::to_string(time) + " +0000\n";
        script += "data " + std::to_string(message.size()) + "\n" + message;
        if (k > 1)
            script += "from :" + std::to_string(k - 1) + "\n";
        script += "\n";
    }
    testing::git(dir, {"fast-import", "--quiet"}, script);
    std::vector<ObjectId> ids;  // newest first
    std::string listed = testing::git(dir, {"rev-list", "main"});
    // rev-list prints one 40-digit id and a line feed per commit, hence the stride of 41; ids[0]
    // is the tip.
    for (std::size_t at = 0; at + 40 <= listed.size(); at += 41)
        ids.push_back(ObjectId::fromHex(listed.substr(at, 40)));
    return ids;
}

TEST(Negotiator, OffersNewestFirstInGrowingRounds) {
    testing::TempDir dir;
    const auto ids = makeHistory(dir.path(), 100, false);
    auto repository = Repository::discover(dir.path());
    ASSERT_TRUE(repository);
    Negotiator negotiator(*repository);
    const auto first = negotiator.nextRound();
    // Of 100 commits: 16 come in round one, 64 in round two (indexes 16 to 79), then the 20 left,
    // then nothing.
    EXPECT_EQ(first, std::vector<ObjectId>(ids.begin(), ids.begin() + 16));
    EXPECT_EQ(negotiator.nextRound(), std::vector<ObjectId>(ids.begin() + 16, ids.begin() + 80));
    EXPECT_EQ(negotiator.nextRound(), std::vector<ObjectId>(ids.begin() + 80, ids.end()));
    EXPECT_TRUE(negotiator.nextRound().empty());
    EXPECT_TRUE(negotiator.frontierEmpty());
}

TEST(Negotiator, EqualTimesGoInNameOrder) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    std::string script;
    for (const char* branch : {"a", "b", "c"}) {
        script += std::string("commit refs/heads/") + branch + "\n";
        // Each branch is a separate root commit at time 1000; "data 2" covers the branch letter
        // and its line feed.
        script += "committer C <c@x> 1000 +0000\ndata 2\n" + std::string(branch) + "\n\n";
    }
    testing::git(dir.path(), {"fast-import", "--quiet"}, script);
    auto repository = Repository::discover(dir.path());
    Negotiator negotiator(*repository);
    const auto round = negotiator.nextRound();
    ASSERT_EQ(round.size(), 3u);
    EXPECT_TRUE(std::is_sorted(round.begin(), round.end()));
}

TEST(Negotiator, AcknowledgedAncestryIsNeverOffered) {
    testing::TempDir dir;
    const auto line = makeHistory(dir.path(), 40, false);
    auto repository = Repository::discover(dir.path());
    Negotiator negotiator(*repository);
    EXPECT_EQ(negotiator.nextRound().size(), 16u);
    // Acknowledging the tip makes all 40 commits common, which empties the frontier.
    negotiator.markCommon(line[0]);
    EXPECT_TRUE(negotiator.frontierEmpty());
    EXPECT_TRUE(negotiator.nextRound().empty());

    Negotiator partly(*repository);
    partly.nextRound();
    // line[16] to line[19] remain to offer, while line[20] and older are common, so the round
    // stops at four.
    partly.markCommon(line[20]);  // everything from commit 20 down is shared
    const auto next = partly.nextRound();
    EXPECT_EQ(next, std::vector<ObjectId>(line.begin() + 16, line.begin() + 20));
}

// With no refs nothing is seeded, yet the first call still marks the negotiator as started.
TEST(Negotiator, EmptyRepositoryHasNothingToOffer) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    auto repository = Repository::discover(dir.path());
    Negotiator negotiator(*repository);
    EXPECT_TRUE(negotiator.nextRound().empty());
    EXPECT_TRUE(negotiator.started());
    EXPECT_TRUE(negotiator.frontierEmpty());
}

}  // namespace
}  // namespace veltrin
