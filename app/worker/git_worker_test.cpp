// GitWorker's dispatch: every request type reaches its handler and is
// answered with its reply type; failures leave as typed errors.
#include "app/worker/git_worker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <typeindex>

#include "app/testing/event_loop.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitInit;
using testing::gitLine;
using testing::TempDir;
using testing::writeFile;

// Fixture: a repository with one commit "first" and a second branch "side". HOME points into the
// temporary folder and XDG_CONFIG_HOME is unset, so git reads configuration only from there and
// from the repository.
class GitWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gitLine(dir.path(), {"--version"});
        setenv("HOME", (dir / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        fs::create_directories(dir / "home");
        gitInit(repo);
        git(repo, {"config", "user.name", "Me"});
        git(repo, {"config", "user.email", "me@example.com"});
        writeFile(repo / "a.txt", "a\n");
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "first"});
        // "side" exists so that RenameBranch and DeleteBranch in the dispatch test have a branch
        // to act on.
        git(repo, {"branch", "side"});
    }

    // The handler's value, or the failure as it crosses to the caller.
    std::variant<std::any, WorkerError> answer(const GitRequest& request) {
        try {
            // Outlives a later answer, which refers to it.
            const RequestContext context;
            // handle may answer at once with a std::any, or with a task that is awaited here while
            // `context` is still alive.
            auto result = worker.handle(request, context);
            if (auto* later = std::get_if<QCoro::Task<std::any>>(&result))
                return testing::await(std::move(*later));
            return std::get<std::any>(std::move(result));
        } catch (...) {
            // An exception thrown by handle itself and one thrown while awaiting the task both end
            // here, converted by workerErrorOf.
            return workerErrorOf(std::current_exception());
        }
    }

    TempDir dir;
    fs::path repo = dir / "repo";
    // Declared after dir, so the worker is destroyed before dir is.
    GitWorker worker;
};

// An empty std::any stands for a void reply, so void maps to typeid(void), the same index the test
// derives from an empty value.
template <class Request>
std::type_index replyTypeOf(const Request&) {
    if constexpr (std::is_void_v<ReplyOf<Request>>)
        return typeid(void);
    else
        return typeid(ReplyOf<Request>);
}

TEST_F(GitWorkerTest, EveryRequestIsAnsweredWithItsReplyType) {
    const std::string r = repo.string();
    fs::create_directories(dir / "fresh");
    writeFile(repo / "b.txt", "b\n");
    // Order matters. b.txt is written before SetStaged stages it, CommitStaged makes the commit
    // whose b.txt diff LoadCommitDiff reads, "side" is renamed to "other" before "other" is
    // deleted, and "origin" (the repository itself) is added before the fetch, pull, clone and
    // push and removed after them.
    const std::vector<GitRequest> requests = {
        OpenRepository{r, "repo"},
        LoadDirectory{r, Revision::workingTree(), ""},
        LoadFile{r, Revision::head(), "a.txt"},
        LoadStaging{r},
        CountTracked{r, "a.txt"},
        WriteFile{r, "c.txt", "c\n", std::nullopt, std::nullopt},
        CreateEntry{r, "d", EntryKind::directory},
        InitialiseRepository{(dir / "fresh").string(), "fresh"},
        SetStaged{r, "b.txt", true},
        CommitStaged{r, "second"},
        IgnorePath{r, "c.txt", false, false},
        LoadSettings{r, {"user.name"}},
        WriteSetting{r, "user.name", "You", 2},
        LoadHistory{r, 10},
        LoadCommit{r, "HEAD"},
        LoadCommitDiff{r, "HEAD", "b.txt"},
        LoadFileDiff{r, "a.txt"},
        LoadBlame{r, Revision::head(), "a.txt"},
        RenameBranch{r, "side", "other"},
        DeleteBranch{r, "other"},
        AddRemote{r, "origin", r},
        LoadRemotes{r},
        FetchRemote{r, "origin", std::nullopt, std::nullopt, false},
        PullRemote{r, "origin", std::nullopt, std::nullopt, false},
        CloneRepository{r, (dir / "cloned").string(), std::nullopt, std::nullopt, false},
        PushRemote{r, "origin", false, std::nullopt, std::nullopt, false},
        RemoveRemote{r, "origin"},
        LoadSubmodule{r, Revision::workingTree(), "a.txt"},
        Refresh{r},
    };
    std::set<std::size_t> covered;
    for (const auto& request : requests) {
        // Collects variant indexes; comparing the count with variant_size at the end makes a new
        // request type fail this test until it is added to the list.
        covered.insert(request.index());
        SCOPED_TRACE(request.index());
        const auto answered = answer(request);
        // Stops at the first failed request and prints the worker's message for it.
        ASSERT_EQ(answered.index(), 0u) << std::get<WorkerError>(answered).message;
        const auto& value = std::get<std::any>(answered);
        const auto expected =
            std::visit([](const auto& typed) { return replyTypeOf(typed); }, request);
        EXPECT_EQ(value.has_value() ? std::type_index(value.type()) : std::type_index(typeid(void)),
                  expected);
    }
    EXPECT_EQ(covered.size(), std::variant_size_v<GitRequest>);
}

TEST_F(GitWorkerTest, FailuresCrossWithTheirKindAndPath) {
    fs::create_directories(dir / "plain");
    const auto plain = (dir / "plain").string();
    // a.txt is rewritten on disk before the cases run; the WriteFile case expects this to be
    // reported as a conflict on "a.txt".
    writeFile(repo / "a.txt", "changed meanwhile\n");
    // An empty index.lock makes staging fail with the locked kind.
    std::ofstream(repo / ".git/index.lock").close();
    struct Case {
        GitRequest request;
        WorkerErrorKind kind;
        std::string message;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {LoadDirectory{plain, Revision::workingTree(), ""}, WorkerErrorKind::notARepository,
         "Bad state: no git repository at " + plain, plain},
        {WriteFile{repo.string(), "a.txt", "mine\n", 2, std::nullopt}, WorkerErrorKind::conflict,
         "Bad state: a.txt changed on disk since it was opened; reload it and try again", "a.txt"},
        {SetStaged{repo.string(), "a.txt", true}, WorkerErrorKind::locked, "", std::nullopt},
        {LoadCommit{repo.string(), "nowhere"}, WorkerErrorKind::failed,
         "Bad state: nowhere names nothing here", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.index());
        const auto answered = answer(c.request);
        ASSERT_EQ(answered.index(), 1u);
        const auto& error = std::get<WorkerError>(answered);
        EXPECT_EQ(error.kind, c.kind);
        // The locked failure's text and path come from the lock, so only the message prefix and a
        // path ending in "index" are checked.
        if (c.kind == WorkerErrorKind::locked) {
            EXPECT_TRUE(error.message.starts_with("cannot lock the index: ")) << error.message;
            ASSERT_TRUE(error.path);
            EXPECT_TRUE(error.path->ends_with("index")) << *error.path;
        } else {
            EXPECT_EQ(error.message, c.message);
            EXPECT_EQ(error.path, c.path);
        }
    }
}

}  // namespace
}  // namespace veltrin
