// The submodule request answered by the real worker through GitService on
// fixtures made with git submodule add.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/testing/event_loop.h"
#include "app/worker/git_service.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitInit;
using testing::gitLine;
using testing::gitSubmoduleAdd;
using testing::TempDir;
using testing::writeFile;

// A repository with a submodule in each state, committed on "main"; the
// commit before the last one had only "current", with another URL.
class SubmoduleHandlersTest : public ::testing::Test {
protected:
    // Builds lib with two empty commits, then top with four gitlinks: current (branch main, first
    // committed with URL ../first-url, then set back to ../lib), moved (checked out at lib's older
    // commit), uninit (deinitialised after the commit) and bare-link (an index entry with no
    // .gitmodules section).
    void SetUp() override {
        gitInit(lib);
        git(lib, {"commit", "-q", "--allow-empty", "-m", "one"});
        git(lib, {"commit", "-q", "--allow-empty", "-m", "two"});
        libHead = gitLine(lib, {"rev-parse", "HEAD"});
        libOlder = gitLine(lib, {"rev-parse", "HEAD~1"});
        gitInit(top);
        gitSubmoduleAdd(top, {"-b", "main", "../lib", "current"});
        // Committing current with ../first-url makes the commit before the last carry a different
        // URL than the final .gitmodules.
        git(top, {"config", "-f", ".gitmodules", "submodule.current.url", "../first-url"});
        git(top, {"commit", "-q", "-am", "current"});
        git(top, {"config", "-f", ".gitmodules", "submodule.current.url", "../lib"});
        gitSubmoduleAdd(top, {"../lib", "moved"});
        git(top / "moved", {"checkout", "-q", "HEAD~1"});
        gitSubmoduleAdd(top, {"../lib", "uninit"});
        // Mode 160000 puts a gitlink straight into the index with no .gitmodules section, which
        // gives the undescribed case.
        git(top, {"update-index", "--add", "--cacheinfo", "160000," + libHead + ",bare-link"});
        git(top, {"add", ".gitmodules"});
        git(top, {"commit", "-q", "-m", "more"});  // not -a: the checkouts stay as added
        // Deinit after the commit removes the checkout but keeps the recorded commit, so uninit
        // has no checkedOut and is notInitialised.
        git(top, {"submodule", "deinit", "-q", "uninit"});

        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override { service->dispose(); }

    SubmoduleData load(const std::string& path, Revision revision = Revision::workingTree()) {
        return await(service->submodule(top.string(), revision, path));
    }

    TempDir dir;
    fs::path lib = dir / "lib";
    fs::path top = dir / "top";
    std::string libHead, libOlder;
    std::unique_ptr<GitService> service;
};

TEST_F(SubmoduleHandlersTest, AnswersEachStatus) {
    const auto at = [&](const char* path) { return (top / path).string(); };
    // Fields in order: path, name, url, branch, recorded, checkedOut, status, openPath, error;
    // only the two checked-out submodules get an openPath under top.
    const std::vector<SubmoduleData> expected = {
        {"current", "current", "../lib", "main", libHead, libHead, SubmoduleStatus::current,
         at("current"), std::nullopt},
        {"moved", "moved", "../lib", std::nullopt, libHead, libOlder, SubmoduleStatus::moved,
         at("moved"), std::nullopt},
        {"uninit", "uninit", "../lib", std::nullopt, libHead, std::nullopt,
         SubmoduleStatus::notInitialised, std::nullopt, std::nullopt},
        {"bare-link", "bare-link", std::nullopt, std::nullopt, libHead, std::nullopt,
         SubmoduleStatus::undescribed, std::nullopt, std::nullopt},
    };
    for (const auto& data : expected)
        EXPECT_EQ(load(data.path), data);
}

TEST_F(SubmoduleHandlersTest, ARevisionReadsItsOwnGitmodules) {
    // older points at the commit that recorded only current, with ../first-url in its own
    // .gitmodules.
    git(top, {"branch", "older", "HEAD~1"});
    EXPECT_EQ(load("current", Revision::branch("older")).url, "../first-url");
    EXPECT_EQ(load("current", Revision::head()).url, "../lib");
    // moved was added in the later commit, so the older revision records nothing at that path.
    EXPECT_EQ(load("moved", Revision::branch("older")).error,
              "no submodule is recorded at this path");
}

TEST_F(SubmoduleHandlersTest, ErrorsComeInTheReply) {
    // An unknown path gives the failed shape: path and name both the requested path, the error
    // set, everything else at its default.
    SubmoduleData missing;
    missing.path = "nothing/here";
    missing.name = "nothing/here";
    missing.error = "no submodule is recorded at this path";
    EXPECT_EQ(load("nothing/here"), missing);
    // The branch's short name leads the message, as in "no-such names nothing here".
    EXPECT_EQ(load("current", Revision::branch("no-such")).error, "no-such names nothing here");
}

// A hostile .gitmodules: each path has a real repository behind it, and
// the reply carries an error instead of anything to open.
TEST_F(SubmoduleHandlersTest, UnsafePathsAreRefusedAndNeverOffered) {
    gitInit(dir / "outside");
    git(dir / "outside", {"commit", "-q", "--allow-empty", "-m", "outside"});
    // link points at dir, so link/outside reaches the outside repository through a symbolic link.
    fs::create_directory_symlink(dir.path(), top / "link");
    // Replaces .gitmodules with two entries whose paths leave top, one by .. and one through link.
    writeFile(top / ".gitmodules",
              "[submodule \"up\"]\n\tpath = ../outside\n"
              "[submodule \"through\"]\n\tpath = link/outside\n");
    git(top, {"commit", "-q", "-am", "hostile"});
    for (const std::string path : {"../outside", "link/outside"}) {
        const auto data = load(path);
        EXPECT_EQ(data.name, path);
        // The refusal comes before any field is copied, so status stays at its undescribed
        // default.
        EXPECT_EQ(data.status, SubmoduleStatus::undescribed);
        EXPECT_EQ(data.openPath, std::nullopt);
        EXPECT_EQ(data.checkedOut, std::nullopt);
        ASSERT_TRUE(data.error) << path;
        EXPECT_NE(data.error->find("so it is not opened"), std::string::npos) << *data.error;
    }
}

}  // namespace
}  // namespace veltrin
