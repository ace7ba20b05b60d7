// The application state driven end to end: the real worker on fixture
// repositories made with git, the saved list kept in memory.
#include "app/state/veltrin_state.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/event_loop.h"
#include "app/testing/memory_store.h"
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
using testing::TempDir;
using testing::writeFile;

// Each test builds its own repositories under a temporary folder and then starts a state on a
// saved list held in the in-memory files map.
class VeltrinStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs git once in the temporary folder before HOME is moved; its output is not used.
        gitLine(dir.path(), {"--version"});
        setenv("HOME", (dir / "home").c_str(), 1);
        fs::create_directories(dir / "home");
    }
    void TearDown() override {
        if (state)
            state->dispose();
    }

    // Starts a state whose saved list holds `text`.
    void startWith(const std::string& text) {
        // The in-memory store reads and writes the files map; writes counts each save, and
        // notifications counts each changed signal.
        files["repositories.json"] = text;
        state = std::make_unique<VeltrinState>(std::make_unique<GitService>(newWorkerTransport()),
                                               testing::memoryStore(files, [this] { ++writes; }));
        QObject::connect(state.get(), &VeltrinState::changed, [this] { ++notifications; });
        await(state->start());
    }

    // Makes a repository with a local identity and one commit named "first" of the given files; by
    // default that is just a.txt.
    std::string repo(const std::string& name,
                     std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "a\n"}}) {
        const auto path = dir / name;
        gitInit(path);
        git(path, {"config", "user.name", "Me"});
        git(path, {"config", "user.email", "me@example.com"});
        for (const auto& [file, text] : files)
            writeFile(path / file, text);
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "first"});
        return path.string();
    }

    std::vector<std::string> rowNames() const {
        std::vector<std::string> out;
        for (const auto& row : state->rows())
            out.push_back(std::string(std::size_t(row.depth), ' ') +
                          (row.entry ? row.entry->name : row.summary->name));
        return out;
    }

    TempDir dir;
    std::map<std::string, std::string> files;
    int writes = 0;
    int notifications = 0;
    std::unique_ptr<VeltrinState> state;
};

TEST_F(VeltrinStateTest, StartLoadsTheListAndEverySummary) {
    const auto a = repo("a");
    startWith(R"({"version":1,"repositories":[{"path":")" + a + R"(","name":"Alpha"},{"path":")" +
              (dir / "gone").string() + R"("}],"theme":"dark"})");
    // The theme and the custom name come from the saved text. The missing folder stays in the list
    // with the missing reason instead of being dropped.
    EXPECT_EQ(state->theme(), ThemeChoice::dark);
    ASSERT_EQ(state->saved().size(), 2u);
    EXPECT_TRUE(state->summaryFor(a)->available);
    EXPECT_EQ(state->summaryFor(a)->name, "Alpha");
    EXPECT_EQ(state->summaryFor((dir / "gone").string())->reason, UnavailableReason::missing);
    EXPECT_GE(notifications, 3);
    // Starting sends at least three changed signals but never writes the saved list back.
    EXPECT_EQ(writes, 0);
}

TEST_F(VeltrinStateTest, ANewerSavedListStopsTheStart) {
    try {
        // The version check makes start throw through await, with a message naming both versions.
        startWith(R"({"version":2})");
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(),
                     "Bad state: the saved repository list is version 2 and this build "
                     "understands 1");
    }
}

TEST_F(VeltrinStateTest, RepositoryListChangesAreSaved) {
    // Empty saved text starts an empty list.
    startWith("");
    const auto a = repo("a");
    await(state->addRepository(a));
    EXPECT_EQ(writes, 1);
    await(state->addRepository(a));  // already there: nothing happens
    EXPECT_EQ(writes, 1);
    // Without a saved name, the summary uses the folder's name.
    EXPECT_EQ(state->summaryFor(a)->name, "a");

    // A blank name is ignored and nothing is written; the next name is trimmed before it is saved
    // and shown.
    await(state->renameRepository(a, "   "));
    EXPECT_EQ(writes, 1);
    await(state->renameRepository(a, "  Named  "));
    EXPECT_EQ(state->saved()[0].name, "Named");
    EXPECT_EQ(state->summaryFor(a)->name, "Named");
    EXPECT_EQ(RepositoryStore::decode(files["repositories.json"]).repositories[0].name, "Named");

    await(state->setTheme(ThemeChoice::light));
    EXPECT_EQ(RepositoryStore::decode(files["repositories.json"]).theme, ThemeChoice::light);

    fs::create_directories(dir / "fresh");
    // Initialising a folder runs git init and adds the folder to the saved list. A second call
    // finds the folder already inside a repository and reports it.
    await(state->initialiseRepository((dir / "fresh").string()));
    EXPECT_EQ(state->error(), std::nullopt);
    EXPECT_EQ(state->saved().size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "fresh" / ".git" / "HEAD"));
    await(state->initialiseRepository((dir / "fresh").string()));
    EXPECT_EQ(state->error(),
              "Bad state: " + (dir / "fresh").string() + " is already inside a repository");
    state->dismissError();
    EXPECT_EQ(state->error(), std::nullopt);

    await(state->selectFile(a, "a.txt"));
    // Removing another repository keeps the selected file. Removing the selected file's own
    // repository clears the selection and leaves the saved list empty.
    await(state->removeRepository((dir / "fresh").string()));
    EXPECT_TRUE(std::holds_alternative<FileSelected>(state->selection()));
    await(state->removeRepository(a));
    EXPECT_TRUE(std::holds_alternative<NothingSelected>(state->selection()));
    EXPECT_TRUE(RepositoryStore::decode(files["repositories.json"]).repositories.empty());
}

TEST_F(VeltrinStateTest, TreeRowsListingsAndRevisions) {
    const auto a = repo("a", {{"src/main.c", "m\n"}, {"Readme", "r\n"}});
    startWith("");
    await(state->addRepository(a));
    // The root is expanded with the empty path, then src. The rows list each expanded directory's
    // children below it.
    await(state->toggle(a, ""));
    await(state->toggle(a, "src"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", " src", "  main.c", " Readme"}));

    // Collapsing and expanding again keeps the loaded listing.
    writeFile(fs::path(a) / "src/new.c", "n\n");
    // src is collapsed and expanded again after new.c was written; its listing comes back with
    // four rows and no new.c.
    await(state->toggle(a, "src"));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", " src", " Readme"}));
    await(state->toggle(a, "src"));
    EXPECT_EQ(rowNames().size(), 4u);
    // A refresh loads every expanded listing anew.
    await(state->refresh(a));
    EXPECT_EQ(rowNames(),
              (std::vector<std::string>{"a", " src", "  main.c", "  new.c", " Readme"}));
    // new.c is the only untracked file.
    EXPECT_EQ(state->summaryFor(a)->untracked, 1);

    // A file selected in the working tree is read again at a new revision.
    writeFile(fs::path(a) / "Readme", "changed\n");
    await(state->refresh(a));
    await(state->selectFile(a, "Readme"));
    EXPECT_EQ(state->fileContent()->text, "changed\n");
    // At the working tree the changed Readme has a diff against HEAD.
    EXPECT_TRUE(state->fileDiff().has_value());
    // At HEAD the file is read from the commit, so it shows "r\n" with no diff, and the listing at
    // HEAD has no new.c.
    await(state->setRevision(a, Revision::head()));
    EXPECT_EQ(state->fileContent()->text, "r\n");
    EXPECT_FALSE(state->fileDiff().has_value());
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", " src", "  main.c", " Readme"}));

    // A failed listing stores an empty list and the error (with no file
    // selected, whose reload would clear the error again).
    state->clearSelection();
    // nothing names no branch, so the listing fails and only the root row is left.
    await(state->setRevision(a, Revision::branch("nothing")));
    EXPECT_EQ(state->error(), "Bad state: nothing names nothing here");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"a"});
}

TEST_F(VeltrinStateTest, DraftsAndSaving) {
    const auto a = repo("a");
    startWith("");
    await(state->addRepository(a));
    await(state->selectFile(a, "a.txt"));
    state->editFile(a, "a.txt", "edited\n");
    EXPECT_TRUE(state->hasDraft(a, "a.txt"));
    // Typing back the loaded text drops the draft, and saving with no draft returns false.
    state->editFile(a, "a.txt", "a\n");  // back to what was loaded
    EXPECT_FALSE(state->hasDraft(a, "a.txt"));
    EXPECT_FALSE(await(state->saveFile(a, "a.txt")));

    state->editFile(a, "a.txt", "mine\n");
    writeFile(fs::path(a) / "a.txt", "theirs, longer\n");
    // The file changed on disk after it was loaded, so the save is refused and the draft is kept.
    EXPECT_FALSE(await(state->saveFile(a, "a.txt")));
    EXPECT_EQ(state->error(),
              "Bad state: a.txt changed on disk since it was opened; reload it and try again");
    EXPECT_EQ(state->draftFor(a, "a.txt"), "mine\n");

    await(state->selectFile(a, "a.txt"));  // reload; the draft stays
    // The reload took the new disk text as its base, so the kept draft now saves. The file is read
    // again, and the summary counts one changed file.
    EXPECT_TRUE(await(state->saveFile(a, "a.txt")));
    EXPECT_EQ(state->error(), std::nullopt);
    EXPECT_FALSE(state->hasDraft(a, "a.txt"));
    EXPECT_EQ(testing::readFile(fs::path(a) / "a.txt"), "mine\n");
    EXPECT_EQ(state->fileContent()->text, "mine\n");  // selected again
    EXPECT_EQ(state->summaryFor(a)->changed, 1);

    // Typing on while a save runs: the newer text stays a draft.
    state->editFile(a, "a.txt", "saved\n");
    // The save is started but not awaited, so the next edit happens while it runs. The file gets
    // the text from when save was called, and the later text stays a draft.
    const auto saving = testing::watch(state->saveFile(a, "a.txt"));
    state->editFile(a, "a.txt", "saved, then more\n");
    ASSERT_TRUE(testing::runUntil([&] { return saving->done; }));
    EXPECT_EQ(testing::readFile(fs::path(a) / "a.txt"), "saved\n");
    EXPECT_EQ(state->draftFor(a, "a.txt"), "saved, then more\n");
    state->discardDraft(a, "a.txt");

    // Creating a file in a missing folder also creates the folder and selects the new file. A path
    // leading outside the working tree is refused and nothing is written there.
    EXPECT_TRUE(await(state->createEntry(a, "notes/todo.txt", EntryKind::file)));
    EXPECT_EQ(state->selection(), Selection(FileSelected{a, "notes/todo.txt"}));
    EXPECT_FALSE(await(state->createEntry(a, "../out", EntryKind::file)));
    EXPECT_EQ(state->error(), "Bad state: ../out is outside the working tree");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(VeltrinStateTest, StagingCommittingAndSettings) {
    const auto a = repo("a");
    const auto b = repo("b");
    startWith("");
    await(state->addRepository(a));
    await(state->addRepository(b));
    writeFile(fs::path(a) / "new.txt", "n\n");
    writeFile(fs::path(b) / "other.txt", "o\n");
    await(state->selectRepository(a));
    ASSERT_TRUE(state->staging().has_value());
    EXPECT_EQ(state->history()->size(), 1u);
    const auto before = *state->staging();

    // Staging in another repository leaves the selected one's data alone.
    await(state->setStaged(b, "other.txt", true));
    EXPECT_EQ(*state->staging(), before);
    EXPECT_EQ(git(b, {"status", "--porcelain"}), "A  other.txt\n");

    await(state->setStaged(a, "new.txt", true));
    EXPECT_EQ(state->staging()->staged().size(), 1u);
    // The commit returns its id, clears committing and the staging area, and adds one history
    // entry. The summary's head summary becomes the message.
    const auto commit = await(state->commitStaged(a, "Add new"));
    ASSERT_TRUE(commit.has_value());
    EXPECT_FALSE(state->committing());
    EXPECT_EQ(state->lastCommit(), commit);
    EXPECT_EQ(commit->id, gitLine(a, {"rev-parse", "HEAD"}));
    EXPECT_EQ(state->history()->size(), 2u);
    EXPECT_TRUE(state->staging()->isEmpty());
    EXPECT_EQ(state->summaryFor(a)->headSummary, "Add new");
    // With nothing staged the commit returns no value and sets an error.
    EXPECT_EQ(await(state->commitStaged(a, "again")), std::nullopt);
    EXPECT_TRUE(state->error().has_value());
    state->dismissLastCommit();
    EXPECT_EQ(state->lastCommit(), std::nullopt);

    // Going back from a commit opened from a file's blame.
    await(state->selectCommit(a, commit->id, FileSelected{a, "new.txt"}));
    EXPECT_EQ(state->commitDetail()->commit.id, commit->id);
    await(state->backFromCommit(a));
    EXPECT_EQ(state->selection(), Selection(FileSelected{a, "new.txt"}));
    EXPECT_TRUE(state->consumeWantsBlameView(a, "new.txt"));
    EXPECT_FALSE(state->consumeWantsBlameView(a, "new.txt"));

    // The ignore call returns the pattern it wrote; a path outside any repository counts as zero
    // tracked files.
    EXPECT_EQ(await(state->ignorePath(a, "build", false, true)), "/build/");
    EXPECT_EQ(await(state->trackedCount(a, "new.txt")), 1);
    EXPECT_EQ(await(state->trackedCount((dir / "none").string(), "")), 0);

    await(state->selectRepository(a));
    // Writing user.name updates the stored setting and the staging area's identity, and git's
    // configuration too.
    await(state->writeSetting(a, "user.name", "Other", 2));
    EXPECT_EQ(state->settingFor(a, "user.name")->value, "Other");
    EXPECT_EQ(state->staging()->identity, "Other <me@example.com>");
    EXPECT_EQ(gitLine(a, {"config", "user.name"}), "Other");
    await(state->loadSettings(a, {"user.email", "core.editor"}));
    // A value set in the repository's own configuration reports that source; an unset key is
    // loaded with no value. Loading other keys keeps user.name.
    EXPECT_EQ(state->settingFor(a, "user.email")->source, "This repository");
    EXPECT_EQ(state->settingFor(a, "core.editor")->value, std::nullopt);
    EXPECT_EQ(state->settingFor(a, "user.name")->value, "Other");
}

// Replies that arrive after the user moved on are dropped: the slow answers
// about a file of repository A never show while a file of B is selected.
TEST_F(VeltrinStateTest, RepliesForAnEarlierSelectionAreNotShown) {
    const auto a = repo("a");
    const auto b = repo("b", {{"b.txt", "b\n"}});
    startWith("");
    await(state->addRepository(a));
    await(state->addRepository(b));
    writeFile(fs::path(a) / "a.txt", "a, changed\n");

    // Whenever the views redraw, what they find belongs to the selection.
    std::vector<std::string> mismatches;
    // Runs on every changed signal and records any content, diff or blame whose path differs from
    // the selected file's.
    QObject::connect(state.get(), &VeltrinState::changed, [&] {
        const auto* file = std::get_if<FileSelected>(&state->selection());
        const auto path = file ? file->file : std::string("(none)");
        if (state->fileContent() && state->fileContent()->path != path)
            mismatches.push_back("content of " + state->fileContent()->path + " on " + path);
        if (state->fileDiff() && state->fileDiff()->path != path)
            mismatches.push_back("diff of " + state->fileDiff()->path + " on " + path);
        if (state->blame() && state->blame()->path != path)
            mismatches.push_back("blame of " + state->blame()->path + " on " + path);
    });

    // The file of A (changed, so it has a diff) and at once the file of B.
    auto first = testing::watch(state->selectFile(a, "a.txt"));
    // B's file is selected before A's selection is awaited, so A's content and diff can arrive
    // while B is selected.
    auto second = testing::watch(state->selectFile(b, "b.txt"));
    ASSERT_TRUE(testing::runUntil([&] { return first->done && second->done; }));
    EXPECT_EQ(state->fileContent()->path, "b.txt");
    EXPECT_FALSE(state->fileDiff().has_value());

    // A's blame asked for, then B's file selected before it arrives.
    await(state->selectFile(a, "a.txt"));
    // The blame of A's file and the selection of B's file are both started before either finishes;
    // the blame is not shown once B is selected.
    auto blame = testing::watch(state->loadBlame(a, Revision::workingTree(), "a.txt"));
    auto reselect = testing::watch(state->selectFile(b, "b.txt"));
    ASSERT_TRUE(testing::runUntil([&] { return blame->done && reselect->done; }));
    EXPECT_FALSE(state->blame().has_value());
    // No changed signal found data that belonged to a file other than the one selected.
    EXPECT_EQ(mismatches, std::vector<std::string>{});
}

TEST_F(VeltrinStateTest, ACommitsFileDiffArrivingLateIsNotShownForAnotherCommit) {
    const auto a = repo("a");
    writeFile(fs::path(a) / "a.txt", "a2\n");
    git(a, {"commit", "-q", "-am", "second"});
    const auto head = gitLine(a, {"rev-parse", "HEAD"});
    const auto first = gitLine(a, {"rev-parse", "HEAD~1"});
    startWith("");
    await(state->addRepository(a));
    await(state->selectCommit(a, head));

    // The file diff for the head commit is still loading when the other commit is selected.
    // Neither the diff nor the commit file is shown for that commit.
    auto diff = testing::watch(state->selectCommitFile("a.txt"));
    auto other = testing::watch(state->selectCommit(a, first));
    ASSERT_TRUE(testing::runUntil([&] { return diff->done && other->done; }));
    EXPECT_EQ(state->commitDetail()->commit.id, first);
    EXPECT_FALSE(state->commitFileDiff().has_value());
    EXPECT_FALSE(state->commitFile().has_value());
}

// Settings pages show each repository's own values.
TEST_F(VeltrinStateTest, SettingsAreKeptPerRepository) {
    const auto a = repo("a");
    const auto b = repo("b");
    git(a, {"config", "core.editor", "vi"});
    startWith("");
    await(state->addRepository(a));
    await(state->addRepository(b));

    await(state->loadSettings(a, {"core.editor"}));
    EXPECT_EQ(state->settingFor(a, "core.editor")->value, "vi");
    // No value at all means nothing was loaded for b. Once b is loaded, the setting is there with
    // an empty value, and a's value stays its own.
    EXPECT_EQ(state->settingFor(b, "core.editor"), std::nullopt);  // not loaded for b

    await(state->loadSettings(b, {"core.editor"}));
    EXPECT_EQ(state->settingFor(b, "core.editor")->value, std::nullopt);
    EXPECT_EQ(state->settingFor(a, "core.editor")->value, "vi");

    // Writing b's editor leaves a's stored value untouched.
    await(state->writeSetting(b, "core.editor", "nano", 2));
    EXPECT_EQ(state->settingFor(b, "core.editor")->value, "nano");
    EXPECT_EQ(state->settingFor(a, "core.editor")->value, "vi");
}

// A submodule is selected and loaded, kept by its key, dropped when a file
// is selected, and opened as a repository of its own.
TEST_F(VeltrinStateTest, SubmodulesSelectedAndOpened) {
    const auto lib = repo("lib");
    const auto top = repo("top");
    testing::gitSubmoduleAdd(top, {lib, "sub"});
    git(top, {"commit", "-q", "-m", "sub"});
    startWith("");
    await(state->addRepository(top));

    // Selecting the submodule loads its details; its open path is the submodule's folder inside
    // top.
    await(state->selectSubmodule(top, "sub"));
    EXPECT_EQ(state->selection(), Selection(SubmoduleSelected{top, "sub"}));
    ASSERT_TRUE(state->submodule());
    EXPECT_EQ(state->submodule()->status, SubmoduleStatus::current);
    const auto openPath = (fs::path(top) / "sub").string();
    EXPECT_EQ(state->submodule()->openPath, openPath);

    const auto before = notifications;
    // Asking again for the same repository, revision and path loads nothing and sends no changed
    // signal.
    await(state->loadSubmodule(top, Revision::workingTree(), "sub"));
    EXPECT_EQ(notifications, before);  // the same key: nothing asked

    // Selecting a file drops the submodule data. Selecting a plain file's path as a submodule
    // loads an error instead of details.
    await(state->selectFile(top, "a.txt"));
    EXPECT_FALSE(state->submodule());

    await(state->selectSubmodule(top, "a.txt"));
    EXPECT_EQ(state->submodule()->error, "no submodule is recorded at this path");

    // Opening the submodule appends its folder to the saved list, selects it and loads it as an
    // available repository.
    await(state->openSubmoduleRepository(openPath));
    ASSERT_EQ(state->saved().size(), 2u);
    EXPECT_EQ(state->saved()[1].path, openPath);
    EXPECT_EQ(state->selection(), Selection(RepositorySelected{openPath}));
    EXPECT_TRUE(state->summaryFor(openPath)->available);
}

}  // namespace
}  // namespace veltrin
