// The push map, the fast-forward test, the updates of a plan and the
// objects to send, the last judged against `git rev-list --objects`.
#include "git/push/push_plan.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "git/base/errors.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// Ids that are in no repository, used both as unknown values and to show the eight-character
// abbreviation in status text.
const ObjectId kA = ObjectId::fromHex("aaaaaaaa11111111111111111111111111111111");
const ObjectId kB = ObjectId::fromHex("bbbbbbbb22222222222222222222222222222222");

TEST(PushStatus, TextForms) {
    const struct {
        PushStatus status;
        std::string text;
    } cases[] = {
        {{"refs/heads/main", std::nullopt, kA, std::nullopt, false},
         "refs/heads/main [new] aaaaaaaa"},
        {{"refs/heads/main", kA, kB, std::nullopt, false}, "refs/heads/main aaaaaaaa..bbbbbbbb"},
        {{"refs/heads/main", kA, kB, std::nullopt, true},
         "refs/heads/main aaaaaaaa..bbbbbbbb (forced)"},
        {{"refs/heads/main", kA, kB, "pre-receive hook declined", false},
         "refs/heads/main rejected: pre-receive hook declined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.status.toString(), c.text);
}

// The statuses come back sorted by ref, so "refs/heads/a" comes before "refs/heads/z" whatever
// order they were given in. rejected() and updated() split them by reason, and the object count is
// passed through.
TEST(PushResult, SortedWithRejectedAndUpdatedApart) {
    const auto result = pushResultOf({{"refs/heads/z", std::nullopt, kA, std::nullopt, false},
                                      {"refs/heads/a", kA, kB, "no", false}},
                                     3);
    ASSERT_EQ(result.statuses.size(), 2u);
    EXPECT_EQ(result.statuses[0].ref, "refs/heads/a");
    EXPECT_EQ(result.rejected().size(), 1u);
    EXPECT_EQ(result.updated().front().ref, "refs/heads/z");
    EXPECT_EQ(result.objectCount, 3u);
}

// Each line of rev-list --objects starts with a 40-character id, which may be followed by a path;
// only the id is kept.
std::set<std::string> revListObjects(const fs::path& repo, const std::string& tip) {
    std::set<std::string> ids;
    std::istringstream lines(git(repo, {"rev-list", "--objects", tip}));
    for (std::string line; std::getline(lines, line);)
        ids.insert(line.substr(0, 40));
    return ids;
}

class PushPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir.path());
        commit("a.txt", "one\n");
        commit("sub/b.txt", "two\n");
        git(dir.path(), {"branch", "side"});
        commit("a.txt", "three\n");
        git(dir.path(), {"checkout", "-q", "side"});
        commit("sub/c.txt", "four\n");
        git(dir.path(), {"checkout", "-q", "main"});
        git(dir.path(), {"merge", "-q", "--no-edit", "side"});
        // Brings back the first version of a.txt, a blob only old history holds.
        commit("a.txt", "one\n");
        commit("d/e/f.txt", "five\n");
    }
    void commit(const std::string& path, const std::string& content) {
        testing::writeFile(dir.path() / path, content);
        git(dir.path(), {"add", "."});
        git(dir.path(), {"commit", "-qm", path});
    }
    ObjectId id(const std::string& revision) {
        return ObjectId::fromHex(gitLine(dir.path(), {"rev-parse", revision}));
    }

    testing::TempDir dir;
};

// Reachability goes through parents: main reaches side through the merge and c2 through first
// parents. side cannot reach the merge main~2, an unknown id is never reached, and a tree is not a
// commit on the walk.
TEST_F(PushPlanTest, ContainsFollowsParentsOnly) {
    auto repository = *Repository::discover(dir.path());
    EXPECT_TRUE(contains(repository, id("main"), id("main")));
    EXPECT_TRUE(contains(repository, id("main"), id("side")));
    EXPECT_TRUE(contains(repository, id("main"), id("main~4")));
    EXPECT_FALSE(contains(repository, id("side"), id("main~2")));
    EXPECT_FALSE(contains(repository, id("main"), kA));
    EXPECT_FALSE(contains(repository, id("main"), id("main^{tree}")));
}

TEST_F(PushPlanTest, ObjectsToSendAreThoseTheOtherSideCannotReach) {
    auto repository = *Repository::discover(dir.path());
    // extra: what may be sent although their history holds it, because
    // no boundary commit's tree holds it: the file brought back, and the
    // root tree `side` already had. `git rev-list --objects` lists both too.
    struct Case {
        std::string tip;
        std::vector<std::string> theirs;
        std::set<std::string> extra;
    };
    // After c5, a.txt is again c1's blob; c5's root tree equals side's, since both hold a.txt one
    // and sub/b.txt and sub/c.txt.
    const auto one = gitLine(dir.path(), {"rev-parse", "main~1:a.txt"});
    const auto sideTree = gitLine(dir.path(), {"rev-parse", "side^{tree}"});
    // Case "side, main~2": the boundary is M, whose tree holds a.txt three. Because of that, c5's
    // blob and its tree, which equals side's, are sent although the other side has them. The case
    // "side, main" sends nothing, since main reaches side.
    const Case cases[] = {
        {"main", {}, {}},
        {"main", {"main~3"}, {}},
        {"main", {"side", "main~2"}, {one, sideTree}},
        {"main", {"main"}, {}},
        {"main", {kA.hex()}, {}},  // unknown here: ignored
        {"side", {"main"}, {}},
    };
    for (const auto& [tip, theirs, extra] : cases) {
        std::set<std::string> expected = revListObjects(dir.path(), tip);
        std::vector<ObjectId> theirIds;
        for (const auto& revision : theirs) {
            // The unknown id cannot be resolved by git, so it is passed through as is and removes
            // nothing from the expected set.
            if (revision == kA.hex()) {
                theirIds.push_back(kA);
                continue;
            }
            theirIds.push_back(id(revision));
            for (const auto& reached : revListObjects(dir.path(), revision))
                if (!extra.contains(reached))
                    expected.erase(reached);
        }
        const auto objects = objectsToSend(repository, {id(tip)}, theirIds);
        std::set<std::string> sent;
        for (const auto& object : objects)
            EXPECT_TRUE(sent.insert(object.id.hex()).second) << "sent twice: " << object.id.hex();
        EXPECT_EQ(sent, expected) << tip << " not " << theirs.size();
        // The tip comes first; names come from the trees.
        if (!objects.empty()) {
            // No case has a tag or other non-commit tip, so the newest commit, the tip itself,
            // comes first with name hash 0.
            EXPECT_EQ(objects.front().id, id(tip));
            EXPECT_EQ(objects.front().nameHash, 0u);
        }
        // Every blob is reached through a tree entry, so each carries its entry's name hash.
        for (const auto& object : objects) {
            if (object.kind == ObjectKind::blob) {
                EXPECT_NE(object.nameHash, 0u);
            }
        }
    }
}

// The cases: an absent ref becomes a new command; main~2 is an ancestor, so a fast-forward; an
// equal value gives nothing; an unknown old value is refused unless forced. main checked out there
// is refused even when forced, while another checked-out branch does not stop it.
TEST_F(PushPlanTest, PlanRefusesNonFastForwardsUnlessForced) {
    auto repository = *Repository::discover(dir.path());
    const PushMap map{{"refs/heads/main", id("main")}};
    const struct {
        std::map<std::string, ObjectId> theirs;
        bool force;
        std::optional<std::string> checkedOut;
        std::size_t commands;
        std::optional<std::string> refused;
    } cases[] = {
        {{}, false, std::nullopt, 1, std::nullopt},
        {{{"refs/heads/main", id("main~2")}}, false, std::nullopt, 1, std::nullopt},
        {{{"refs/heads/main", id("main")}}, false, std::nullopt, 0, std::nullopt},
        {{{"refs/heads/main", kA}}, false, std::nullopt, 0, "not a fast-forward"},
        {{{"refs/heads/main", kA}}, true, std::nullopt, 1, std::nullopt},
        {{{"refs/heads/main", id("main~1")}},
         true,
         "refs/heads/main",
         0,
         "branch is checked out in that working tree"},
        {{{"refs/heads/main", id("main~1")}}, false, "refs/heads/other", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto plan = planPush(repository, map, c.theirs, c.force, c.checkedOut);
        EXPECT_EQ(plan.commands.size(), c.commands);
        if (c.refused) {
            ASSERT_EQ(plan.refused.size(), 1u);
            EXPECT_EQ(plan.refused[0].rejected, c.refused);
        } else {
            EXPECT_TRUE(plan.refused.empty());
        }
    }
    // statusOf alone: an old value main does not contain is forced, while an ancestor or no old
    // value is not.
    EXPECT_TRUE(statusOf(repository, {kA, "refs/heads/main", id("main")}).forced);
    EXPECT_FALSE(statusOf(repository, {id("main~1"), "refs/heads/main", id("main")}).forced);
    EXPECT_FALSE(statusOf(repository, {std::nullopt, "refs/heads/main", id("main")}).forced);
}

TEST_F(PushPlanTest, PushMapIsTheCurrentBranch) {
    auto repository = *Repository::discover(dir.path());
    EXPECT_EQ(currentBranchPushMap(repository), (PushMap{{"refs/heads/main", id("main")}}));
    // A detached HEAD names no branch.
    git(dir.path(), {"checkout", "-q", "--detach"});
    try {
        currentBranchPushMap(*Repository::discover(dir.path()));
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "there is no branch to push");
    }
    // An orphan branch is named by HEAD but has no commit yet, so it does not resolve.
    git(dir.path(), {"checkout", "-q", "--orphan", "unborn"});
    try {
        currentBranchPushMap(*Repository::discover(dir.path()));
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "no branch named unborn");
    }
}

}  // namespace
}  // namespace veltrin
