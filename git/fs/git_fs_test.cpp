/*
 * Tests the file-access layer through the GitFs singleton, each test in its own temporary
 * directory. It covers byte and string round trips, appends, renames and removal, and the message,
 * path and error number thrown on failure. It also covers exclusive creation over files, folders
 * and dangling links, positioned reads, mappings and write sinks, directory listings with their
 * link kinds, and the rule that only regular files are ever read. No test depends on another's
 * files, so they may run in any order.
 */
#include "git/fs/git_fs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::TempDir;

TEST(GitFs, FileRoundTripAppendRenameAndDelete) {
    TempDir dir;
    auto file = GitFs::instance().file(dir / "a.txt");
    EXPECT_FALSE(file.exists());
    // The explicit length 7 keeps the embedded NUL, so this checks that bytes pass through
    // unchanged rather than stopping at the first zero.
    file.writeAsBytes(std::string("one\0two", 7));
    EXPECT_TRUE(file.exists());
    EXPECT_EQ(file.readAsBytes(), std::string("one\0two", 7));
    EXPECT_EQ(file.length(), 7u);
    // With false the content is replaced and with true it is appended, giving "x\r\ny\rz\nw".
    // readAsLines splits on \r\n, \r and \n alike and yields no trailing empty line, while
    // readAsString keeps every separator.
    file.writeAsString("x\r\ny\rz\n", false);
    file.writeAsString("w", true);
    EXPECT_EQ(file.readAsLines(), (std::vector<std::string>{"x", "y", "z", "w"}));
    // rename answers a new handle at the destination; the old handle still names the source, which
    // no longer exists.
    auto moved = file.rename(dir / "b.txt");
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(moved.readAsString(), "x\r\ny\rz\nw");
    moved.remove();
    EXPECT_FALSE(moved.exists());
}

TEST(GitFs, FailuresCarryTheSystemMessageAndPath) {
    TempDir dir;
    const auto path = dir / "missing";
    try {
        GitFs::instance().file(path).readAsBytes();
        FAIL();
    } catch (const GitFsException& e) {
        // The message is the system's own wording for ENOENT, and what() joins message and path in
        // the fixed layout.
        EXPECT_EQ(e.message(), "No such file or directory");
        EXPECT_EQ(e.path(), path.string());
        EXPECT_EQ(std::string(e.what()),
                  "GitFsException: No such file or directory, path = " + path.string());
        EXPECT_EQ(e.errorNumber(), ENOENT);
        EXPECT_FALSE(e.alreadyExists());
    }
}

// Lock takers tell "someone holds it" from other failures by this answer
// alone, so it must hold for whatever kind of thing is in the way.
TEST(GitFs, ExclusiveCreationSaysWhenSomethingIsInTheWay) {
    TempDir dir;
    auto& fs = GitFs::instance();
    fs.file(dir / "file").create();
    fs.directory(dir / "folder").create();
    // The dangling link is made with ::symlink directly. Creation must report it as something in
    // the way and not follow it to the missing target.
    ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
    for (const auto* name : {"file", "folder", "dangling"}) {
        try {
            fs.file(dir / name).create();
            ADD_FAILURE() << name;
        } catch (const GitFsException& e) {
            EXPECT_TRUE(e.alreadyExists()) << name;
        }
    }
    try {
        // A missing parent folder is a different failure, so alreadyExists is false and a lock
        // taker cannot mistake it for a held lock.
        fs.file(dir / "no-folder" / "x.lock").create();
        ADD_FAILURE();
    } catch (const GitFsException& e) {
        EXPECT_FALSE(e.alreadyExists());
    }
}

TEST(GitFs, HandleReadsAtPositionsAndMappingSeesTheFile) {
    TempDir dir;
    auto file = GitFs::instance().file(dir / "f");
    file.writeAsBytes("0123456789");
    auto handle = file.open();
    char buffer[8] = {};
    // At position 6 only four of the ten bytes remain, so the read answers 4 and fills the buffer
    // from index 2. The next read is at the end of the file and answers 0.
    handle->setPosition(6);
    EXPECT_EQ(handle->readInto(buffer, 2, 8), 4u);
    EXPECT_EQ(std::string(buffer + 2, 4), "6789");
    EXPECT_EQ(handle->readInto(buffer, 0, 8), 0u);
    handle->close();
    EXPECT_EQ(file.map()->bytes(), "0123456789");
    // The two adds are joined in order, and the content is checked after close.
    auto sink = GitFs::instance().file(dir / "s").openWrite();
    sink->add("ab");
    sink->add("cd");
    sink->close();
    EXPECT_EQ(GitFs::instance().file(dir / "s").readAsString(), "abcd");
}

TEST(GitFs, DirectoriesListKindsAndLinks) {
    TempDir dir;
    auto sub = GitFs::instance().directory(dir / "a" / "b");
    // This succeeds although "a" does not exist yet, so create makes missing parents too.
    sub.create();
    sub.create();  // no failure when present
    GitFs::instance().file(dir / "a" / "b" / "f").writeAsBytes("x");
    GitFs::instance().link(dir / "a" / "l").create("b/f");
    GitFs::instance().link(dir / "a" / "dangling").create("nowhere");
    // Turns entries into sorted pairs of relative path and kind, so the order of the listing does
    // not matter.
    auto kinds = [](std::vector<GitFsEntity> list, const std::filesystem::path& base) {
        std::vector<std::pair<std::string, GitFsEntityKind>> out;
        for (auto& e : list)
            out.emplace_back(e.path.lexically_relative(base).string(), e.kind);
        std::sort(out.begin(), out.end());
        return out;
    };
    using K = GitFsEntityKind;
    const auto top = GitFs::instance().directory(dir / "a");
    // The default listing is one level deep and follows links: "l" shows as the file it points to,
    // while the dangling link, with nothing to follow, stays a link.
    EXPECT_EQ(kinds(top.list(), dir / "a"),
              (std::vector<std::pair<std::string, K>>{
                  {"b", K::directory}, {"dangling", K::link}, {"l", K::file}}));
    // The recursive listing without following shows "b/f" inside the folder and reports "l" as a
    // link.
    EXPECT_EQ(kinds(top.list(true, false), dir / "a"),
              (std::vector<std::pair<std::string, K>>{
                  {"b", K::directory}, {"b/f", K::file}, {"dangling", K::link}, {"l", K::link}}));
    // target answers the text stored in the link, relative and unresolved.
    EXPECT_EQ(GitFs::instance().link(dir / "a" / "l").target(), "b/f");
    // A link's exists looks at the link itself, while a file's exists follows it and finds
    // nothing.
    EXPECT_TRUE(GitFs::instance().link(dir / "a" / "dangling").exists());
    EXPECT_FALSE(GitFs::instance().file(dir / "a" / "dangling").exists());
    // Removing a non-empty folder fails unless asked to remove its contents.
    EXPECT_THROW(top.remove(false), GitFsException);
    top.remove(true);
    EXPECT_FALSE(top.exists());
}

// Devices and FIFOs are never read as files (one would never end, the
// other would wait for a writer); control files are read only when they
// are regular files, and through a link only when asked.
TEST(GitFs, OnlyRegularFilesAreRead) {
    TempDir dir;
    auto& fs = GitFs::instance();
    fs.file(dir / "regular").writeAsString("rules\n");
    fs.link(dir / "link").create((dir / "regular").string());
    fs.link(dir / "to-zero").create("/dev/zero");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::optional<Bytes> plain;
        std::optional<Bytes> followingLinks;
    };
    // plain is the default readRegular and followingLinks is the same read with links followed; an
    // empty optional means nothing is read. A missing file gives an empty optional and does not
    // throw.
    for (const auto& c : {Case{"regular", "rules\n", "rules\n"}, Case{"link", {}, "rules\n"},
                          Case{"to-zero", {}, {}}, Case{"fifo", {}, {}}, Case{"missing", {}, {}}}) {
        const auto file = fs.file(dir / c.name);
        EXPECT_EQ(file.readRegular(), c.plain) << c.name;
        EXPECT_EQ(file.readRegular(GitFsFile::kControlFileLimit, true), c.followingLinks) << c.name;
    }
    // A limit of 3 below the file's 6 bytes throws and does not truncate.
    EXPECT_THROW(fs.file(dir / "regular").readRegular(3), GitFsException);
    for (const auto& path : {dir / "fifo", dir / "to-zero", std::filesystem::path("/dev/zero")}) {
        const auto file = fs.file(path);
        // For a FIFO, a link to a device and the device itself, exists is false, and reading,
        // opening and mapping all throw.
        EXPECT_FALSE(file.exists()) << path;
        EXPECT_THROW(file.readAsBytes(), GitFsException) << path;
        EXPECT_THROW(file.open(), GitFsException) << path;
        EXPECT_THROW(file.map(), GitFsException) << path;
    }
    // Creating never goes through something already there, a link included.
    EXPECT_THROW(fs.file(dir / "link").create("x"), GitFsException);
    // The refused creation left the link's target unchanged.
    EXPECT_EQ(fs.file(dir / "regular").readAsString(), "rules\n");
}

}  // namespace
}  // namespace veltrin
