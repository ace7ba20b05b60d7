// copyObjectFolder on a repository git made: files linked on one file
// system and copied across two, the alternates rewritten as absolute
// paths, links in the source refused. The copy is judged by `git fsck`.
#include "transfer/object_folder_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;

ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

dev_t deviceOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

class ObjectFolderCopyTest : public ::testing::Test {
protected:
    // A bare repository with a pack and a loose object, and a folder for
    // the copy's repository, made with `git init --bare` in `where`.
    void makeSource(const fs::path& where) {
        source = where / "source.git";
        const auto work = scratch / "work";
        testing::gitInit(work);
        testing::writeFile(work / "a.txt", "packed\n");
        git(work, {"add", "."});
        git(work, {"commit", "-qm", "one"});
        git(where, {"clone", "-q", "--bare", work.string(), source.string()});
        git(source, {"repack", "-qad"});
        testing::writeFile(work / "b.txt", "loose\n");
        git(work, {"add", "."});
        git(work, {"commit", "-qm", "two"});
        git(work, {"push", "-q", source.string(), "HEAD:main"});
    }

    fs::path makeDestination(const fs::path& where) {
        const auto destination = where / "copy.git";
        git(where, {"init", "-q", "--bare", destination.string()});
        return destination;
    }

    // Every file below the source's objects folder is in the copy, with the
    // same bytes, and git finds every object of the source's history.
    void expectComplete(const fs::path& destination) {
        for (const auto& entry : fs::recursive_directory_iterator(source / "objects")) {
            if (!entry.is_regular_file())
                continue;
            const auto relative = fs::relative(entry.path(), source / "objects");
            EXPECT_EQ(testing::readFile(destination / "objects" / relative),
                      testing::readFile(entry.path()))
                << relative;
        }
        git(destination,
            {"update-ref", "refs/heads/main", testing::gitLine(source, {"rev-parse", "main"})});
        const auto fsck =
            testing::runProcess(destination, "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    }

    testing::TempDir scratch;
    fs::path source;
};

TEST_F(ObjectFolderCopyTest, LinksOnOneFileSystem) {
    makeSource(scratch.path());
    const auto destination = makeDestination(scratch.path());
    const auto copied =
        copyObjectFolder(source / "objects", destination / "objects", CancellationToken());
    EXPECT_EQ(copied.copied, 0u);
    EXPECT_GE(copied.linked, 5u);  // pack, index, 3 loose objects (and info/packs)
    EXPECT_EQ(copied.looseObjects, 3u);
    for (const auto& entry : fs::directory_iterator(source / "objects/pack"))
        EXPECT_EQ(inodeOf(entry.path()),
                  inodeOf(destination / "objects/pack" / entry.path().filename()));
    expectComplete(destination);
}

TEST_F(ObjectFolderCopyTest, CopiesAcrossFileSystems) {
    makeSource(scratch.path());
    // /dev/shm is a memory file system where it exists.
    std::string pattern = "/dev/shm/veltrin-copy-XXXXXX";
    if (!fs::is_directory("/dev/shm") || !::mkdtemp(pattern.data()))
        GTEST_SKIP() << "no /dev/shm";
    const fs::path other = pattern;
    struct Remover {
        fs::path path;
        ~Remover() { fs::remove_all(path); }
    } remover{other};
    if (deviceOf(other) == deviceOf(scratch.path()))
        GTEST_SKIP() << "/dev/shm is on the temporary folder's file system";
    const auto destination = makeDestination(other);
    const auto copied =
        copyObjectFolder(source / "objects", destination / "objects", CancellationToken());
    EXPECT_EQ(copied.linked, 0u);
    EXPECT_GE(copied.copied, 5u);
    EXPECT_EQ(copied.looseObjects, 3u);
    expectComplete(destination);
}

TEST_F(ObjectFolderCopyTest, AlternatesBecomeAbsolute) {
    makeSource(scratch.path());
    // The objects of the first commit move to a repository the source
    // borrows from, named once relative and once absolute.
    const auto lender = scratch / "lender.git";
    git(scratch.path(), {"clone", "-q", "--bare", source.string(), lender.string()});
    git(lender, {"repack", "-qad"});
    fs::remove_all(source / "objects/pack");
    fs::create_directories(source / "objects/pack");
    testing::writeFile(
        source / "objects/info/alternates",
        "# borrowed\n../../lender.git/objects\n" + (lender / "objects").string() + "\n");
    const auto destination = makeDestination(scratch.path());
    copyObjectFolder(source / "objects", destination / "objects", CancellationToken());
    EXPECT_EQ(testing::readFile(destination / "objects/info/alternates"),
              (lender / "objects").string() + "\n");
    git(destination,
        {"update-ref", "refs/heads/main", testing::gitLine(source, {"rev-parse", "main"})});
    EXPECT_EQ(testing::runProcess(destination, "git", {"fsck", "--full", "--no-dangling"}).status,
              0);
}

TEST_F(ObjectFolderCopyTest, RefusesLinksInTheSource) {
    makeSource(scratch.path());
    testing::writeFile(scratch / "secret", "not an object\n");
    int n = 0;
    for (const auto* link : {"objects/ab", "objects/pack/pack-x.pack"}) {
        SCOPED_TRACE(link);
        fs::create_symlink(scratch / "secret", source / link);
        const auto where = scratch / ("into" + std::to_string(++n));
        fs::create_directories(where);
        const auto destination = makeDestination(where);
        EXPECT_THROW(
            copyObjectFolder(source / "objects", destination / "objects", CancellationToken()),
            StateError);
        EXPECT_FALSE(fs::exists(fs::symlink_status(destination / link)));
        fs::remove(source / link);
    }
}

}  // namespace
}  // namespace veltrin
