// The saved repository list: lenient reading, the version check, the exact
// text written, and the application-data file replaced whole.
#include "app/state/repository_store.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

#include "app/testing/event_loop.h"
#include "app/testing/memory_store.h"

namespace veltrin {
namespace {

using testing::await;

// A store over an in-memory map of settings.
struct MemoryStore {
    // Declared before `store` so the map exists when the store is built from it; each test seeds
    // or reads `files[RepositoryStore::fileName]` to control what `load` sees and to check what
    // `save` wrote.
    std::map<std::string, std::string> files;
    RepositoryStore store = testing::memoryStore(files);
};

TEST(RepositoryStoreTest, ReadingIsLenient) {
    const SavedRepository a{"/r/a", "a"};
    // Each text is paired with the state it must load as. Text that is not JSON, or not an object,
    // loads the default. Array items without a non-empty string path are skipped. A missing or
    // empty name falls back to the last path component, so "/r/b/" becomes "b". "/r/c/../a" is
    // kept beside "/r/a" as a separate entry. The theme must match exactly, so "Dark" gives
    // system. A string version "2" is not refused, but a non-array `repositories` yields no
    // entries.
    const struct {
        const char* text;
        SavedState state;
    } cases[] = {
        {"", {}},
        {"{}", {}},
        {"not json", {}},
        {"[1,2]", {}},
        {R"({"theme":"dark","repositories":[{"name":"A","path":"/r/x"}],"extra":1})",
         {{{"/r/x", "A"}}, ThemeChoice::dark}},
        {R"({"repositories":[{"path":"/r/a"},{"path":""},{"path":3},{"name":"n"},7,)"
         R"({"path":"/r/b/","name":""},{"path":"/r/c/../a","name":"c"}],"theme":"Dark"})",
         {{a, {"/r/b/", "b"}, {"/r/c/../a", "c"}}, ThemeChoice::system}},
        {R"({"version":"2","repositories":{"path":"/r/a"},"theme":"light"})",
         {{}, ThemeChoice::light}},
        {R"({"version":1.5,"theme":7})", {}},
    };
    // Each case gets a fresh store, so nothing loaded by one case can leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryStore memory;
        memory.files[RepositoryStore::fileName] = c.text;
        EXPECT_EQ(await(memory.store.load()), c.state);
    }
    // With no file at all, loading gives the same default state as empty text.
    MemoryStore empty;
    EXPECT_EQ(await(empty.store.load()), SavedState{});
}

TEST(RepositoryStoreTest, ANewerVersionIsRefused) {
    MemoryStore memory;
    // Only a numeric version above 1 is refused; the case-by-case test above shows that "2" as a
    // string and 1.5 both load.
    memory.files[RepositoryStore::fileName] = R"({"version":2,"repositories":[]})";
    try {
        await(memory.store.load());
        // Reached only if `load` returned instead of throwing.
        FAIL();
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(),
                     "Bad state: the saved repository list is version 2 and this build "
                     "understands 1");
    }
}

TEST(RepositoryStoreTest, SavesCompactlyAndReadsBack) {
    MemoryStore memory;
    const SavedState state{
        {{"/home/u/r\"q", "Quoted \"name\""}, {"/srv/caf\xC3\xA9", "caf\xC3\xA9"}},
        ThemeChoice::dark};
    await(memory.store.save(state));
    // Output has no whitespace, keeps the key order version, repositories, theme, escapes quotes
    // as \", and writes the UTF-8 bytes unchanged.
    EXPECT_EQ(memory.files[RepositoryStore::fileName],
              "{\"version\":1,\"repositories\":[{\"path\":\"/home/u/r\\\"q\",\"name\":\"Quoted "
              "\\\"name\\\"\"},{\"path\":\"/srv/caf\xC3\xA9\",\"name\":\"caf\xC3\xA9\"}],"
              "\"theme\":\"dark\"}");
    EXPECT_EQ(await(memory.store.load()), state);
}

TEST(RepositoryStoreTest, ForPathNamesByTheLastComponent) {
    EXPECT_EQ(SavedRepository::forPath("/a/b/").name, "b");
    EXPECT_EQ(SavedRepository::forPath("/a/b/../c").name, "c");
    // The names follow from the strings alone: a trailing slash or "." is dropped, and "b/../c"
    // names "c".
    EXPECT_EQ(SavedRepository::forPath("/a/b/.").name, "b");
}

TEST(RepositoryStoreTest, AppSettingsReplaceTheFileWhole) {
    // Test mode moves the application-data folder to a test location, and removing it first makes
    // the first read see no file.
    QStandardPaths::setTestModeEnabled(true);
    auto folder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    folder.removeRecursively();
    EXPECT_EQ(await(readAppSetting("repositories.json")), std::nullopt);

    await(writeAppSetting("repositories.json", "first, longer text"));
    EXPECT_EQ(await(readAppSetting("repositories.json")), "first, longer text");
    // A shorter second text reads back with no tail left from the longer first one.
    await(writeAppSetting("repositories.json", "second"));
    EXPECT_EQ(await(readAppSetting("repositories.json")), "second");
    // Nothing but the file itself is left behind in the folder.
    EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"repositories.json"});
    // `appSettingPath` must point into the same folder the test listed.
    EXPECT_EQ(appSettingPath("repositories.json"),
              folder.filePath("repositories.json").toStdString());
    folder.removeRecursively();
}

}  // namespace
}  // namespace veltrin
