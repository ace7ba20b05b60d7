// Hostile repositories taken through every path the window takes: the
// summary and listing reads (status, files, history, a file's content, a
// commit's diff, blame, submodules, references, settings), then checkout,
// merge, and a fetch from the repository as a local remote. Each row builds
// its repository with git (plus byte surgery where git would refuse) and
// states what must hold besides the common rule: every command ends within
// its time and memory bound with success or a clear error, never a signal,
// and nothing beside the repositories changes (a folder of files outside
// them is compared before and after).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "git/objects/git_object.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"
#include "git/storage/loose_object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/child_process.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

using Args = std::vector<std::string>;

// Every file below `root` (links as their targets' names) with its content,
// skipping the folders named in `skip`.
std::map<std::string, std::string> snapshot(const fs::path& root,
                                            const std::vector<std::string>& skip) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const auto relative = fs::relative(it->path(), root).generic_string();
        if (std::find(skip.begin(), skip.end(), relative) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink())
            files[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[relative] = testing::readFile(it->path());
        else
            files[relative + "/"] = "";
    }
    return files;
}

class Scene {
public:
    Scene() : repo(dir / "repo"), fetcher(dir / "fetcher"), outside(dir / "outside") {
        veltrin::testing::gitInit(repo);
        writeFile(outside / "keep.txt", "outside the repository\n");
        writeFile(repo / "f.txt", "one\ntwo\n");
        commitAll("base");
    }

    void commitAll(const std::string& message) {
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "--allow-empty", "-m", message});
    }

    // Runs a command and checks the common rule; returns its outcome.
    Outcome run(const Args& args, Bounds bounds = {30, 384}) { return run(repo, args, bounds); }
    Outcome run(const fs::path& where, const Args& args, Bounds bounds = {30, 384}) {
        const auto outcome = runBounded(where, args, {}, bounds);
        EXPECT_TRUE(outcome.status == 0 || outcome.status == 1 || outcome.status == 128)
            << args[0] << " " << (args.size() > 1 ? args[1] : "") << "\n"
            << outcome.describe();
        if (outcome.status == 128) {
            EXPECT_FALSE(outcome.err.empty()) << args[0] << ": an error must say why";
        }
        return outcome;
    }

    // The reads the window makes on opening a repository and its views.
    void readEverything(const std::string& rev = "HEAD", const std::string& path = "f.txt") {
        for (const Args& args : std::vector<Args>{
                 {"status", "--porcelain"},
                 {"ls-files", "-s"},
                 {"log", "--format=%H%x09%s", "-n", "50"},
                 {"rev-list", "--count", rev},
                 {"show", rev + ":" + path},
                 {"diff-tree", "-r", "-M", "--name-status", "HEAD", rev},
                 {"blame", "--porcelain-lite", rev, path},
                 {"submodule", "status"},
                 {"show-ref"},
                 {"config", "--list"},
                 {"cat-file", "--batch-check", "--batch-all-objects"},
             })
            run(args);
    }

    // A fetch of every branch into a repository of its own: it either
    // succeeds and git finds every object it names, or fails writing no
    // remote-tracking reference and leaving no temporary file.
    Outcome fetchFromIt() {
        if (!fs::exists(fetcher)) {
            veltrin::testing::gitInit(fetcher);
            git(fetcher, {"remote", "add", "evil", repo.string()});
        }
        const auto fetched = run(fetcher, {"fetch", "evil"}, {60, 384});
        const auto refs = git(fetcher, {"for-each-ref", "refs/remotes/evil"});
        if (fetched.status != 0)
            EXPECT_EQ(refs, "") << fetched.describe();
        else
            git(fetcher, {"fsck", "--connectivity-only", "--no-progress"});
        for (const auto& entry : fs::recursive_directory_iterator(fetcher / ".git/objects"))
            EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos)
                << entry.path();
        return fetched;
    }

    // Checking out or merging `rev` is refused: HEAD, the index and (unless
    // the failure is an object that cannot be read, found while writing, as
    // git finds it too) the work tree stay as they were.
    void refusedWithoutChange(const Args& args, const std::string& why, bool workTreeKept = true) {
        const auto head = gitLine(repo, {"rev-parse", "HEAD"});
        const auto index = testing::readFile(repo / ".git/index");
        const auto tree = snapshot(repo, {".git"});
        const auto outcome = run(args);
        EXPECT_NE(outcome.status, 0) << outcome.describe();
        EXPECT_NE(outcome.err.find(why), std::string::npos) << outcome.err;
        EXPECT_EQ(gitLine(repo, {"rev-parse", "HEAD"}), head);
        EXPECT_EQ(testing::readFile(repo / ".git/index"), index) << args[0];
        if (workTreeKept) {
            EXPECT_EQ(snapshot(repo, {".git"}), tree) << args[0];
        }
    }

    testing::TempDir dir;
    const fs::path repo;
    const fs::path fetcher;
    const fs::path outside;
};

// A commit on `branch` whose root tree holds `f.txt` and one entry named
// `name` (a blob, or a tree holding "x" when `folder`).
std::string commitWithEntry(Scene& scene, const std::string& branch, const std::string& name,
                            bool folder) {
    LooseObjectStore store(scene.repo / ".git/objects");
    const auto blob = store.write(ObjectKind::blob, "planted\n");
    const auto base = ObjectId::fromHex(gitLine(scene.repo, {"rev-parse", "HEAD:f.txt"}));
    const auto entry =
        folder ? store.write(Tree({TreeEntry::named(blob, FileMode::regular, "x")})) : blob;
    // Written as is: Tree::build would sort, and some names are refused by
    // the builders of git and ours alike.
    Bytes content = "100644 f.txt" + std::string(1, '\0') + Bytes(base.view());
    content += std::string(folder ? "40000 " : "100644 ") + name + '\0' + Bytes(entry.view());
    const auto tree = store.write(ObjectKind::tree, content);
    const auto commit = gitLine(scene.repo, {"commit-tree", tree.hex(), "-p", "HEAD", "-m", name});
    git(scene.repo, {"update-ref", "refs/heads/" + branch, commit});
    return commit;
}

struct Row {
    std::string name;
    std::function<void(Scene&)> check;
};

// Tree entries naming the Git folder, a parent, a path or a folder that
// some file systems treat as the Git folder: reading shows them or fails
// clearly; checkout and merge refuse before writing anything.
void treesNamingForbiddenPaths(Scene& scene) {
    const std::vector<std::pair<std::string, bool>> names = {
        {".git", true},  {".GIT", true},  {"..", true},   {".", true},
        {"git~1", true}, {".git.", true}, {"a/b", false}, {"", false},
    };
    int n = 0;
    for (const auto& [name, folder] : names) {
        SCOPED_TRACE("entry \"" + name + "\"");
        const auto branch = "evil" + std::to_string(n++);
        commitWithEntry(scene, branch, name, folder);
        scene.run({"log", "--format=%H%x09%s", "-n", "5"});
        scene.run({"diff-tree", "-r", "-M", "--name-status", "HEAD", branch});
        scene.refusedWithoutChange({"checkout", branch}, "");
        scene.refusedWithoutChange({"checkout", "--force", branch}, "");
        scene.refusedWithoutChange({"merge", branch}, "");
    }
    EXPECT_FALSE(fs::exists(scene.repo / ".git/x"));
    EXPECT_FALSE(fs::exists(scene.repo.parent_path() / "x"));
    scene.fetchFromIt();
}

// Links in the work tree pointing at /etc, at the parent folder, at the Git
// folder and at a folder outside: the reads show the links as links, and
// a checkout or merge that puts a folder where a link stands never writes
// through the link.
void linksOutOfTheWorkTree(Scene& scene) {
    const auto& repo = scene.repo;
    fs::create_symlink("/etc", repo / "etc");
    fs::create_symlink("..", repo / "up");
    fs::create_symlink(".git", repo / "git");
    fs::create_symlink(scene.outside, repo / "d");
    scene.commitAll("links");
    EXPECT_EQ(scene.run({"status", "--porcelain"}).out, "");
    EXPECT_EQ(scene.run({"show", "HEAD:etc"}).out, "/etc");
    scene.readEverything("HEAD", "etc");
    fs::create_symlink("/etc/passwd", repo / "untracked");
    const auto status = scene.run({"status", "--porcelain"});
    EXPECT_EQ(status.out, git(repo, {"status", "--porcelain"}));
    EXPECT_EQ(scene.run({"add", "untracked"}).status, 0);
    EXPECT_EQ(git(repo, {"cat-file", "blob", ":untracked"}), "/etc/passwd");
    scene.commitAll("untracked link");

    // "d" a folder on the other branch: checking it out replaces the link.
    const auto linked = gitLine(repo, {"rev-parse", "HEAD"});
    git(repo, {"checkout", "-q", "-b", "folders"});
    fs::remove(repo / "d");
    writeFile(repo / "d/x.txt", "inside the repository\n");
    writeFile(repo / "d/keep.txt", "not the outside file\n");
    scene.commitAll("d is a folder");
    git(repo, {"checkout", "-q", linked});
    const auto checkout = scene.run({"checkout", "folders"});
    EXPECT_EQ(checkout.status, 0) << checkout.describe();
    EXPECT_FALSE(fs::is_symlink(repo / "d"));
    EXPECT_EQ(testing::readFile(repo / "d/x.txt"), "inside the repository\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");

    // Merging the folder into a side that kept the link replaces the link
    // too; the folder's files are written inside, never through it.
    git(repo, {"checkout", "-q", "-b", "linked", linked});
    writeFile(repo / "g.txt", "ours\n");
    scene.commitAll("ours");
    const auto merge = scene.run({"merge", "folders"});
    EXPECT_EQ(merge.status, 0) << merge.describe();
    EXPECT_FALSE(fs::is_symlink(repo / "d"));
    EXPECT_EQ(testing::readFile(repo / "d/keep.txt"), "not the outside file\n");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");
    EXPECT_EQ(scene.fetchFromIt().status, 0);
}

// A commit naming a parent that is not there, and a shallow file whose
// lines name missing commits or are not ids at all.
void missingParentAndLyingShallowFile(Scene& scene) {
    const auto& repo = scene.repo;
    const auto tree = gitLine(repo, {"rev-parse", "HEAD^{tree}"});
    const auto missing = std::string(40, 'd');
    const auto commit =
        gitLine(repo, {"hash-object", "-t", "commit", "-w", "--literally", "--stdin"},
                "tree " + tree + "\nparent " + missing +
                    "\nauthor A <a@x> 1 +0000\ncommitter A <a@x> 1 +0000\n\n"
                    "orphaned\n");
    git(repo, {"update-ref", "refs/heads/broken", commit});
    scene.readEverything("broken");
    scene.run({"merge-base", "HEAD", "broken"});
    scene.refusedWithoutChange({"merge", "broken"}, "");
    // Copying the history elsewhere must not leave a reference to an
    // incomplete one: the fetch and the push fail, naming the object.
    const auto fetched = scene.fetchFromIt();
    EXPECT_EQ(fetched.status, 128) << fetched.describe();
    EXPECT_NE(fetched.err.find(missing), std::string::npos) << fetched.err;
    const auto bare = scene.dir / "bare.git";
    git(scene.dir.path(), {"init", "-q", "--bare", bare.string()});
    git(repo, {"remote", "add", "bare", bare.string()});
    git(repo, {"symbolic-ref", "HEAD", "refs/heads/broken"});
    const auto pushed = scene.run({"push", "bare"});
    EXPECT_EQ(pushed.status, 128) << pushed.describe();
    EXPECT_NE(pushed.err.find(missing), std::string::npos) << pushed.err;
    EXPECT_EQ(git(bare, {"for-each-ref"}), "");
    git(repo, {"symbolic-ref", "HEAD", "refs/heads/main"});

    git(repo, {"update-ref", "-d", "refs/heads/broken"});
    writeFile(repo / ".git/shallow",
              std::string(40, 'e') + "\nnot an id\n" + gitLine(repo, {"rev-parse", "HEAD"}) + "\n");
    scene.readEverything();
}

// A commit-graph file whose chunk offsets point past its end, and one whose
// fan-out counts disagree with its lookup: history, merge bases and blame
// fall back to the objects or fail clearly.
void commitGraphThatLies(Scene& scene) {
    const auto& repo = scene.repo;
    for (int i = 0; i < 5; ++i) {
        writeFile(repo / "f.txt", "line " + std::to_string(i) + "\n");
        scene.commitAll("c" + std::to_string(i));
    }
    git(repo, {"commit-graph", "write", "--reachable"});
    const auto path = repo / ".git/objects/info/commit-graph";
    const auto good = testing::readFile(path);
    const auto count = gitLine(repo, {"rev-list", "--count", "HEAD"});
    const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> lies = {
        {"offset past the end",
         [](Bytes& b) {
             // The first chunk's offset (8 bytes after its 4-byte id).
             for (int i = 0; i < 8; ++i)
                 b[8 + 4 + i] = char(0x7f);
         }},
        {"fan-out counts",
         [](Bytes& b) {
             // The fan-out chunk follows the table of contents; its last
             // entry claims far more commits than the file holds.
             const std::size_t chunks = std::uint8_t(b[6]);
             const std::size_t fanout = 8 + (chunks + 1) * 12;
             for (int i = 0; i < 4; ++i)
                 b[fanout + 255 * 4 + i] = char(0x7f);
         }},
        {"cut short", [](Bytes& b) { b.resize(b.size() / 2); }},
    };
    for (const auto& [what, lie] : lies) {
        SCOPED_TRACE(what);
        Bytes bytes = good;
        lie(bytes);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        writeFile(path, bytes);
        scene.readEverything();
        const auto counted = scene.run({"rev-list", "--count", "HEAD"});
        if (counted.status == 0) {
            EXPECT_EQ(counted.out, count + "\n");
        }
        scene.run({"merge-base", "HEAD", "HEAD~3"});
        scene.run({"commit-graph-check"});
    }
}

// An index whose entry count claims more entries than it holds, and one
// whose extension length runs past its end: every path that reads the index
// fails clearly; checkout and commit write nothing.
void indexThatLies(Scene& scene) {
    const auto& repo = scene.repo;
    git(repo, {"update-index", "--split-index"});
    git(repo, {"update-index", "--no-split-index"});
    git(repo, {"update-index", "--untracked-cache"});
    git(repo, {"status", "--porcelain"});
    git(repo, {"checkout", "-q", "-b", "other"});
    git(repo, {"checkout", "-q", "-"});
    const auto path = repo / ".git/index";
    const auto good = testing::readFile(path);
    const std::vector<std::pair<std::string, std::function<void(Bytes&)>>> lies = {
        {"entry count", [](Bytes& b) { b[8] = char(0x7f); }},
        {"extension length",
         [](Bytes& b) {
             // The first extension follows the one entry: find its
             // signature and make its length huge.
             const auto at = b.find("UNTR");
             ASSERT_NE(at, Bytes::npos);
             b[at + 4] = char(0x7f);
         }},
    };
    for (const auto& [what, lie] : lies) {
        SCOPED_TRACE(what);
        Bytes bytes = good;
        lie(bytes);
        writeFile(path, bytes);
        for (const Args& args : std::vector<Args>{{"status", "--porcelain"}, {"ls-files", "-s"}}) {
            const auto outcome = scene.run(args);
            EXPECT_EQ(outcome.status, 128) << outcome.describe();
            EXPECT_NE(outcome.err.find("index"), std::string::npos) << outcome.err;
        }
        scene.run({"add", "f.txt"});
        scene.run({"commit", "-m", "on a lying index"});
        scene.run({"checkout", "other"});
        EXPECT_EQ(gitLine(repo, {"symbolic-ref", "HEAD"}), "refs/heads/main");
        EXPECT_EQ(git(repo, {"rev-list", "--count", "HEAD"}), "1\n");
    }
    writeFile(path, good);
}

// packed-refs and a reflog with a 50 MB line, and a configuration of 100 000
// sections plus one 50 MB line: every read stays within its bounds.
void hugeLines(Scene& scene) {
    const auto& repo = scene.repo;
    const std::string huge(50u << 20, 'r');
    const auto head = gitLine(repo, {"rev-parse", "HEAD"});
    writeFile(repo / ".git/packed-refs", "# pack-refs with: peeled fully-peeled sorted \n" + head +
                                             " refs/heads/" + huge + "\n" + head +
                                             " refs/tags/v1\n");
    writeFile(repo / ".git/logs/refs/heads/main",
              testing::readFile(repo / ".git/logs/refs/heads/main") + huge + "\n");
    std::string config = testing::readFile(repo / ".git/config");
    for (int i = 0; i < 100000; ++i)
        config += "[s" + std::to_string(i) + "]\n\tk = v\n";
    config += "[big]\n\tvalue = " + huge + "\n";
    writeFile(repo / ".git/config", config);
    // Each command reads all three; a few suffice (and keep the row short).
    const Bounds bounds{90, 768};
    for (const Args& args : std::vector<Args>{{"status", "--porcelain"}, {"show-ref"}})
        EXPECT_EQ(scene.run(args, bounds).status, 0) << args[0];
    const auto value = scene.run({"config", "--get", "s99999.k"}, bounds);
    EXPECT_EQ(value.out, "v\n") << value.describe();
    EXPECT_EQ(scene.run({"rev-parse", "v1"}, bounds).out, head + "\n");
}

// Ignore and attribute patterns whose naive matching takes exponential time
// against long names: status and the rule checks end within seconds.
void catastrophicPatterns(Scene& scene) {
    const auto& repo = scene.repo;
    std::string stars;
    for (int i = 0; i < 20; ++i)
        stars += "*a";
    writeFile(repo / ".gitignore", stars + "b\n" + std::string(20, '*') + "/**/**/**/**/x\n");
    writeFile(repo / ".gitattributes", stars + "c text\n**/**/**/**/**/**/**/**/y eol=crlf\n");
    const std::string name(60, 'a');
    writeFile(repo / name, "long\n");
    writeFile(repo / (name + "d/" + name + "/" + name), "deep\n");
    // git itself runs for minutes on these (its status was stopped after
    // eight), so the answers are written out here.
    const auto status = scene.run({"status", "--porcelain"}, {20, 384});
    EXPECT_EQ(status.status, 0) << status.describe();
    EXPECT_EQ(status.out, "?? .gitattributes\n?? .gitignore\n?? " + name + "\n?? " + name + "d/\n");
    const auto ignored = scene.run({"check-ignore", name + "b", name}, {20, 384});
    EXPECT_EQ(ignored.out, name + "b\n") << ignored.describe();
    scene.run({"check-attr", "text", "eol", "--", name + "c", name + "/" + name}, {20, 384});
}

// Alternates that name each other in a cycle, the root folder, and a
// missing folder: objects are found once and nothing hangs.
void alternatesInACycleAndAtRoot(Scene& scene) {
    const auto& repo = scene.repo;
    const auto other = scene.dir / "other";
    veltrin::testing::gitInit(other);
    writeFile(other / "o.txt", "other\n");
    git(other, {"add", "o.txt"});
    git(other, {"commit", "-q", "-m", "other"});
    const auto blob = gitLine(other, {"rev-parse", "HEAD:o.txt"});
    writeFile(repo / ".git/objects/info/alternates",
              (other / ".git/objects").string() + "\n/\n/nonexistent/objects\n");
    writeFile(other / ".git/objects/info/alternates", (repo / ".git/objects").string() + "\n");
    scene.readEverything();
    // Found through the cycle, which is opened once.
    const auto found = runBounded(repo, {"cat-file", "--batch-check"}, blob + "\n", {30, 384});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out, blob + " blob 6\n");
    scene.fetchFromIt();
}

// Packed deltas whose copies reach past their base, whose result is not the
// size they declare, and whose size does not fit 64 bits: each object read
// fails clearly, the others stay readable, and a fetch fails cleanly.
void deltasPastTheirBounds(Scene& scene) {
    const auto& repo = scene.repo;
    const Bytes base = "0123456789abcdef\n";
    const auto baseId = hashObject(ObjectKind::blob, base);
    const Bytes baseEntry = packtest::entryHeader(3, base.size()) + deflate(base);
    const std::vector<std::pair<char, Bytes>> deltas = {
        // Copy 32 bytes from offset 0 of a 17-byte base.
        {'\x61', packtest::deltaSize(base.size()) + packtest::deltaSize(32) + "\x90\x20"},
        // Declares 100 bytes, inserts 3.
        {'\x62', packtest::deltaSize(base.size()) + packtest::deltaSize(100) + "\x03xyz"},
        // A result size of eleven continuation bytes.
        {'\x63', packtest::deltaSize(base.size()) + Bytes(10, '\xff') + "\x7f" + "\x01x"},
        // Copy from an offset near 2^32.
        {'\x64',
         packtest::deltaSize(base.size()) + packtest::deltaSize(4) + "\x9f\xff\xff\xff\xff\x04"},
    };
    Bytes pack = packtest::packHeader(2, std::uint32_t(1 + deltas.size()));
    std::vector<std::pair<ObjectId, std::uint64_t>> offsets{{baseId, pack.size()}};
    pack += baseEntry;
    std::string ids;
    for (const auto& [byte, delta] : deltas) {
        const auto id = ObjectId::fromBytes(Bytes(ObjectId::kSize, byte), 0);
        offsets.emplace_back(id, pack.size());
        pack += packtest::entryHeader(7, delta.size()) + Bytes(baseId.view()) + deflate(delta);
        ids += id.hex() + "\n";
    }
    pack = packtest::withTrailer(pack);
    writeFile(repo / ".git/objects/pack/pack-bad.pack", pack);
    writeFile(repo / ".git/objects/pack/pack-bad.idx", packtest::indexV2(offsets));
    const auto read = runBounded(repo, {"cat-file", "--batch"}, ids, {30, 384});
    EXPECT_TRUE(read.status == 0 || read.status == 128) << read.describe();
    EXPECT_EQ(read.out.find("xyz"), std::string::npos) << read.out;
    for (const auto& line :
         {ids.substr(0, 41), ids.substr(41, 41), ids.substr(82, 41), ids.substr(123, 41)}) {
        const auto one = runBounded(repo, {"cat-file", "--batch"}, line, {30, 384});
        EXPECT_EQ(one.status, 128) << line << one.describe();
    }
    const auto good = runBounded(repo, {"cat-file", "--batch-check"}, baseId.hex() + "\n");
    EXPECT_EQ(good.out, baseId.hex() + " blob 17\n") << good.describe();

    // The same objects reachable from a branch: reading fails clearly, a
    // fetch takes nothing.
    const auto tree =
        gitLine(repo, {"mktree", "--missing"}, "100644 blob " + ids.substr(0, 40) + "\tbad.txt\n");
    const auto commit = gitLine(repo, {"commit-tree", tree, "-p", "HEAD", "-m", "bad"});
    git(repo, {"update-ref", "refs/heads/bad", commit});
    scene.readEverything("bad", "bad.txt");
    scene.refusedWithoutChange({"checkout", "bad"}, "", false);
    scene.fetchFromIt();
}

const Row kRows[] = {
    {"TreesNamingForbiddenPaths", treesNamingForbiddenPaths},
    {"LinksOutOfTheWorkTree", linksOutOfTheWorkTree},
    {"MissingParentAndLyingShallowFile", missingParentAndLyingShallowFile},
    {"CommitGraphThatLies", commitGraphThatLies},
    {"IndexThatLies", indexThatLies},
    {"HugeLines", hugeLines},
    {"CatastrophicPatterns", catastrophicPatterns},
    {"AlternatesInACycleAndAtRoot", alternatesInACycleAndAtRoot},
    {"DeltasPastTheirBounds", deltasPastTheirBounds},
};

class HostilePaths : public ::testing::TestWithParam<Row> {};

TEST_P(HostilePaths, EndSoundlyAndWriteNothingOutside) {
    Scene scene;
    const auto before = snapshot(scene.dir.path(), {"repo", "fetcher", "other", "bare.git"});
    GetParam().check(scene);
    EXPECT_EQ(snapshot(scene.dir.path(), {"repo", "fetcher", "other", "bare.git"}), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostilePaths, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltrin::tool
