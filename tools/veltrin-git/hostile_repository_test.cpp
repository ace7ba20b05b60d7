// Hostile and real-world repositories: one row per fault found on real
// repositories or in the review of the read paths. Each row builds its
// fixture with git (plus byte surgery where git would refuse) and states
// the sound result: git's own answer, or a clean error.
//
// Commands run as a child process (the real veltrin-git) under a time and
// memory bound (child_process.h). A row that would read without end, hang
// or recurse past the stack ends as a failed row instead of taking the test
// run with it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"
#include "git/refs/ref_locked_exception.h"
#include "git/repository/commit_creation.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/repository/user_identity.h"
#include "git/storage/loose_object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/ignore_rules.h"
#include "tools/veltrin-git/child_process.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

void commitAll(const fs::path& repo, const std::string& message) {
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "--allow-empty", "-m", message});
}

std::string sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Printable text that deflate codes with a large dynamic Huffman table.
std::string varied(unsigned seed, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += char(33 + (seed >> 16) % 94);
    }
    return text;
}

fs::path objectPath(const fs::path& repo, const std::string& hex) {
    return repo / ".git/objects" / hex.substr(0, 2) / hex.substr(2);
}

void writeLooseObject(const fs::path& repo, const std::string& hex, ObjectKind kind,
                      BytesView content) {
    Bytes framed = objectHeader(kind, content.size());
    framed.append(content);
    writeFile(objectPath(repo, hex), deflate(framed));
}

// A pack with the given entries (already framed: header and zlib data),
// stored with an index that names them `ids` in order.
void installPack(const fs::path& repo, const std::string& name,
                 const std::vector<std::pair<ObjectId, Bytes>>& entries) {
    Bytes pack = packtest::packHeader(2, std::uint32_t(entries.size()));
    std::vector<std::pair<ObjectId, std::uint64_t>> offsets;
    for (const auto& [id, entry] : entries) {
        offsets.emplace_back(id, pack.size());
        pack += entry;
    }
    pack += Bytes(20, '\0');
    writeFile(repo / ".git/objects/pack" / (name + ".pack"), pack);
    writeFile(repo / ".git/objects/pack" / (name + ".idx"), packtest::indexV2(offsets));
}

ObjectId fakeId(char byte) {
    return ObjectId::fromBytes(Bytes(ObjectId::kSize, byte), 0);
}

struct Row {
    std::string name;
    std::function<void(const fs::path& repo)> check;
};

// ---- Found on real repositories ----

// Item 1: --batch-check sizes of deltas that begin with long literals, in a
// repository packed by `git gc --aggressive`, agree with git for every
// object.
void packedInfoMatchesGit(const fs::path& repo) {
    for (int i = 0; i < 30; ++i) {
        // The first line changes, so each delta starts with a long literal;
        // lines changing further down fill the delta with copies, whose
        // varied bytes give deflate a large Huffman table to send first.
        std::string text = varied(unsigned(i), 100) + "\n";
        for (int line = 0; line < 400; ++line) {
            const bool changed = (i + line) % 40 == 0;
            text += varied(unsigned(line * 7 + (changed ? i : 0)), 60) + "\n";
        }
        writeFile(repo / "notes.txt", text);
        commitAll(repo, "commit " + std::to_string(i));
    }
    git(repo, {"gc", "-q", "--aggressive"});
    const auto ours = runBounded(repo, {"cat-file", "--batch-all-objects", "--batch-check"});
    ASSERT_EQ(ours.status, 0) << ours.describe();
    EXPECT_EQ(sortedLines(ours.out),
              git(repo, {"cat-file", "--batch-all-objects", "--batch-check"}));
}

// Item 2: files committed with CRLF under `* text=auto eol=lf` stay clean
// when their stat data changes, as in git.
void crlfUnderTextAutoStaysClean(const fs::path& repo) {
    writeFile(repo / "vendor/lib.c", "int a;\r\nint b;\r\n");
    writeFile(repo / "plain.txt", "one\r\ntwo\r\n");
    commitAll(repo, "vendored with CRLF");
    writeFile(repo / ".gitattributes", "* text=auto eol=lf\n");
    commitAll(repo, "attributes");
    // New stat data, same bytes: the contents must be compared.
    for (const char* path : {"vendor/lib.c", "plain.txt"}) {
        const auto text = testing::readFile(repo / path);
        fs::remove(repo / path);
        writeFile(repo / path, text);
        const timespec times[2] = {{1, 0}, {1, 0}};
        ::utimensat(AT_FDCWD, (repo / path).c_str(), times, 0);
    }
    const auto ours = runBounded(repo, {"status", "--porcelain"});
    ASSERT_EQ(ours.status, 0) << ours.describe();
    EXPECT_EQ(ours.out, git(repo, {"status", "--porcelain"}));
    EXPECT_EQ(ours.out, "");
}

// Item 3: annotated tags given to counts, diffs, logs and blame are peeled
// to their commits.
void annotatedTagsArePeeled(const fs::path& repo) {
    writeFile(repo / "f.txt", "one\n");
    commitAll(repo, "one");
    git(repo, {"tag", "-a", "-m", "old", "v1"});
    for (int i = 2; i < 6; ++i) {
        writeFile(repo / "f.txt", "line " + std::to_string(i) + "\n");
        commitAll(repo, "commit " + std::to_string(i));
    }
    git(repo, {"tag", "-a", "-m", "new", "v2"});
    git(repo, {"tag", "-a", "-m", "tag of a tag", "v2-again", "v2"});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"rev-list", "--left-right", "--count", "v2...v1"},
          {"rev-list", "--left-right", "--count", "v1...v2-again"},
          {"rev-list", "--count", "v2-again"},
          {"diff-tree", "-r", "-M", "--name-status", "v1", "v2-again"}}) {
        const auto ours = runBounded(repo, args);
        ASSERT_EQ(ours.status, 0) << args.back() << "\n" << ours.describe();
        EXPECT_EQ(ours.out, git(repo, args)) << args.back();
    }
    const auto blame = runBounded(repo, {"blame", "--porcelain-lite", "v2-again", "f.txt"});
    ASSERT_EQ(blame.status, 0) << blame.describe();
    EXPECT_NE(blame.out.find(gitLine(repo, {"rev-parse", "v2^{commit}"})), std::string::npos)
        << blame.out;
}

// Item 4: commits made by git in a loop beside ours are never lost: each
// commit either lands on the branch or is refused.
void concurrentCommitsAreNotLost(const fs::path& repo) {
    git(repo, {"config", "user.name", "Our Side"});
    git(repo, {"config", "user.email", "ours@example.com"});
    commitAll(repo, "root");
    constexpr int kRounds = 60;
    std::thread theirs([&] {
        std::string script = "n=0; for i in $(seq " + std::to_string(kRounds) +
                             "); do git commit -q --allow-empty -m g$i 2>/dev/null && "
                             "n=$((n+1)); done; echo $n";
        const auto done = veltrin::testing::runProcess(repo, "sh", {"-c", script});
        writeFile(repo / ".git/theirs-count", done.out);
    });
    auto ours = Repository::at(repo / ".git", repo);
    int landed = 0;
    for (int i = 0; i < kRounds; ++i) {
        try {
            const auto head = headId(ours);
            const auto tree = ours.objects().readTyped<Commit>(*head).tree;
            const auto identity = *identityFromConfig(ours.config());
            commitTree(ours, identity, "v" + std::to_string(i), {*head}, "commit", tree, identity);
            ++landed;
        } catch (const StateError&) {
        } catch (const RefLockedException&) {
        } catch (const std::exception& e) {
            // Reported, not thrown past the running thread of git's side.
            ADD_FAILURE() << "round " << i << ": " << e.what();
        }
    }
    theirs.join();
    const int theirCount = std::stoi(testing::readFile(repo / ".git/theirs-count"));
    EXPECT_EQ(std::stoi(gitLine(repo, {"rev-list", "--count", "HEAD"})), 1 + landed + theirCount)
        << "ours " << landed << ", theirs " << theirCount;
    git(repo, {"fsck", "--no-progress"});
}

// ---- Found in the review of the read paths ----

// Item 5: Ignore never writes through a committed .gitignore link, and
// writes the rule text literally.
void ignoreDoesNotWriteThroughLinks(const fs::path& repo) {
    writeFile(repo.parent_path() / "victim", "precious\n");
    fs::create_symlink("../victim", repo / ".gitignore");
    commitAll(repo, "link");
    EXPECT_THROW(appendIgnoreRule(repo, "build", true), StateError);
    EXPECT_EQ(testing::readFile(repo.parent_path() / "victim"), "precious\n");
    // A dangling link does not create its target either.
    fs::remove(repo.parent_path() / "victim");
    EXPECT_THROW(appendIgnoreRule(repo, "build", true), StateError);
    EXPECT_FALSE(fs::exists(fs::symlink_status(repo.parent_path() / "victim")));
    fs::remove(repo / ".gitignore");
    EXPECT_THROW(appendIgnoreRule(repo, "a\n!b", false), ArgumentError);
    EXPECT_EQ(appendIgnoreRule(repo, "notes [draft]*.txt", false), "/notes \\[draft]\\*.txt");
    writeFile(repo / "notes [draft]*.txt", "x");
    writeFile(repo / "notes d*.txt", "x");
    EXPECT_EQ(git(repo, {"ls-files", "-z", "--others", "--exclude-standard"}),
              std::string("notes d*.txt\0", 13));
    EXPECT_FALSE(fs::exists(repo / ".gitignore.lock"));
}

// Item 6: .gitignore, .gitattributes and .mailmap links (to an endless
// device) and FIFOs are not read; status, check-attr and blame answer as
// git does.
void controlFilesAreNotReadThroughLinks(const fs::path& repo) {
    writeFile(repo / "f.txt", "text\n");
    commitAll(repo, "file");
    fs::create_symlink("/dev/zero", repo / ".gitignore");
    fs::create_symlink("/dev/zero", repo / ".mailmap");
    fs::create_directories(repo / "sub");
    fs::create_symlink("/dev/zero", repo / "sub/.gitattributes");
    writeFile(repo / "sub/g.txt", "g\n");
    const std::vector<std::vector<std::string>> commands = {
        {"status", "--porcelain"}, {"check-attr", "text", "--", "f.txt", "sub/g.txt"}};
    std::vector<std::string> expected;
    for (const auto& args : commands)
        expected.push_back(git(repo, args));
    // git itself would wait on this one; the answers stay the same.
    ASSERT_EQ(::mkfifo((repo / ".gitattributes").c_str(), 0600), 0);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const auto ours = runBounded(repo, commands[i], {}, {20, 384});
        ASSERT_EQ(ours.status, 0) << commands[i][0] << "\n" << ours.describe();
        EXPECT_EQ(ours.out, expected[i]) << commands[i][0];  // a FIFO is not listed
    }
    const auto blame =
        runBounded(repo, {"blame", "--porcelain-lite", "HEAD", "f.txt"}, {}, {20, 384});
    EXPECT_EQ(blame.status, 0) << blame.describe();
    // The file-access layer refuses devices and FIFOs as files.
    EXPECT_THROW(GitFs::instance().file("/dev/zero").readAsBytes(), GitFsException);
    EXPECT_THROW(GitFs::instance().file(repo / ".gitattributes").readAsBytes(), GitFsException);
    EXPECT_FALSE(GitFs::instance().file(repo / ".gitattributes").exists());
}

// Item 8: trees nested without end, a loose tree that names itself and a
// tag that points at itself end in errors, not in a crash or a hang.
void recursionIsBounded(const fs::path& repo) {
    writeFile(repo / "f.txt", "x\n");
    commitAll(repo, "base");
    // Trees nested past the limit, written with the engine: git itself
    // recurses.
    LooseObjectStore store(repo / ".git/objects");
    auto inner = store.write(ObjectKind::blob, "deep\n");
    FileMode mode = FileMode::regular;
    for (std::size_t level = 0; level < Tree::kMaxDepth + 50; ++level) {
        inner = store.write(Tree::build({TreeEntry::named(inner, mode, "d")}));
        mode = FileMode::tree;
    }
    const auto deep = gitLine(repo, {"commit-tree", inner.hex(), "-p", "HEAD", "-m", "deep"});
    const auto diff = runBounded(repo, {"diff-tree", "-r", "-M", "--name-status", "HEAD", deep});
    EXPECT_EQ(diff.status, 128) << diff.describe();
    EXPECT_NE(diff.err.find("levels deep"), std::string::npos) << diff.err;
    git(repo, {"update-ref", "refs/heads/main", deep});
    const auto status = runBounded(repo, {"status", "--porcelain"});
    EXPECT_EQ(status.status, 128) << status.describe();
    EXPECT_NE(status.err.find("levels deep"), std::string::npos) << status.err;
    git(repo, {"reset", "-q", "--soft", "HEAD~1"});

    // A loose tree stored under a name that its one entry repeats: a walk
    // into it would enter it again and again.
    const auto selfHex = std::string(40, 'c');
    writeLooseObject(
        repo, selfHex, ObjectKind::tree,
        Tree::build({TreeEntry::named(ObjectId::fromHex(selfHex), FileMode::tree, "loop")})
            .content());
    const Identity who{"T", "t@x", 1, "+0000"};
    const auto loop =
        store.write(Commit::build(who, who, "loop\n", {}, ObjectId::fromHex(selfHex)));
    const auto self =
        runBounded(repo, {"diff-tree", "-r", "-M", "--name-status", "HEAD", loop.hex()});
    EXPECT_EQ(self.status, 128) << self.describe();
    EXPECT_NE(self.err.find("holds"), std::string::npos) << self.err;

    // A packed tag whose index names it after its own target.
    const auto target = fakeId('\x5a');
    const Bytes tagText =
        "object " + target.hex() + "\ntype commit\ntag x\ntagger T <t@x> 1 +0000\n\nloop\n";
    installPack(repo, "pack-loop",
                {{target, packtest::entryHeader(4, tagText.size()) + deflate(tagText)}});
    writeFile(repo / ".git/refs/tags/x", target.hex() + "\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"rev-parse", "x^{commit}"}, {"show", "x:f.txt"}}) {
        const auto peeled = runBounded(repo, args, {}, {30, 384});
        EXPECT_EQ(peeled.status, 128) << args[1] << "\n" << peeled.describe();
        EXPECT_NE(peeled.err.find("does not end"), std::string::npos) << peeled.err;
    }
}

// Item 9: sizes are read from headers and bounded before anything is
// allocated: a small loose file holding 320 MiB of zeros, and a 16 KB pack
// whose delta expands to 640 MiB. The bound leaves room for the
// instrumented binary itself (over 100 MB once its pages are touched)
// while either object, inflated, would exceed it.
void sizesAreBoundedBeforeInflating(const fs::path& repo) {
    {
        const int fd = ::open((repo / "zeros").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(320) << 20), 0);
        ::close(fd);
    }
    const auto zeros = gitLine(repo, {"hash-object", "-w", "zeros"});
    fs::remove(repo / "zeros");
    ASSERT_LT(fs::file_size(objectPath(repo, zeros)), 4u << 20);
    const auto check = runBounded(repo, {"cat-file", "--batch-check"}, zeros + "\n", {60, 256});
    EXPECT_EQ(check.status, 0) << check.describe();
    EXPECT_EQ(check.out, zeros + " blob " + std::to_string(std::uint64_t(320) << 20) + "\n");

    // Base: 64 KiB of "a"; the delta copies all of it 10240 times.
    const Bytes base(1 << 16, 'a');
    const std::uint64_t huge = std::uint64_t(10240) << 16;
    const Bytes delta =
        packtest::deltaSize(base.size()) + packtest::deltaSize(huge) + Bytes(10240, char(0x80));
    Bytes baseEntry = packtest::entryHeader(3, base.size()) + deflate(base);
    const auto distance = baseEntry.size();
    const auto bombId = fakeId('\x42');
    installPack(repo, "pack-bomb",
                {{hashObject(ObjectKind::blob, base), baseEntry},
                 {bombId, packtest::entryHeader(6, delta.size()) +
                              packtest::offsetDistance(distance) + deflate(delta)}});
    ASSERT_LT(fs::file_size(repo / ".git/objects/pack/pack-bomb.pack"), 16u << 10);
    const auto info =
        runBounded(repo, {"cat-file", "--batch-check"}, bombId.hex() + "\n", {60, 256});
    EXPECT_EQ(info.status, 0) << info.describe();
    EXPECT_EQ(info.out, bombId.hex() + " blob " + std::to_string(huge) + "\n");
    const auto content = runBounded(repo, {"cat-file", "--batch"}, bombId.hex() + "\n", {60, 256});
    EXPECT_EQ(content.status, 128) << content.describe();
    EXPECT_NE(content.err.find("more than the limit"), std::string::npos) << content.err;
}

// Item 10: a link planted where a loose object's temporary file used to be
// named is never written through.
void looseWritesDoNotFollowPlantedLinks(const fs::path& repo) {
    const Bytes content = "planted\n";
    const auto id = hashObject(ObjectKind::blob, content);
    const auto final = objectPath(repo, id.hex());
    fs::create_directories(final.parent_path());
    writeFile(repo.parent_path() / "victim", "precious\n");
    // The old names counted writes per process: cover what this test
    // process can have written before.
    for (int n = 0; n < 16384; ++n) {
        fs::create_symlink(
            repo.parent_path() / "victim",
            final.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(n));
    }
    LooseObjectStore(repo / ".git/objects").write(ObjectKind::blob, content);
    EXPECT_EQ(testing::readFile(repo.parent_path() / "victim"), "precious\n");
    EXPECT_FALSE(fs::is_symlink(final));
    EXPECT_EQ(git(repo, {"cat-file", "blob", id.hex()}), content);
}

// Item 11: alternates naming the same stores in many spellings open each
// store once.
void alternatesFanOutOnce(const fs::path& repo) {
    const auto top = repo.parent_path();
    for (int level = 1; level <= 5; ++level) {
        const auto objects = top / ("l" + std::to_string(level)) / "objects";
        fs::create_directories(objects / "pack");
        if (level == 5)
            break;
        std::string lines;
        for (int spelling = 0; spelling < 30; ++spelling) {
            std::string path = "../../l" + std::to_string(level + 1) + "/objects";
            for (int i = 0; i < spelling; ++i)
                path += "/.";
            lines += path + "\n";
        }
        writeFile(objects / "info/alternates", lines);
    }
    writeFile(repo / ".git/objects/info/alternates", (top / "l1/objects").string() + "\n");
    const auto id = LooseObjectStore(top / "l5/objects").write(ObjectKind::blob, "far\n");
    const auto found = runBounded(repo, {"cat-file", "--batch-check"}, id.hex() + "\n", {20, 384});
    EXPECT_EQ(found.status, 0) << found.describe();
    EXPECT_EQ(found.out, id.hex() + " blob 4\n");
}

// Item 12: a configured identity with line breaks or angle brackets is
// cleaned before it is written: git fsck accepts the commit and the
// reflog keeps one line per entry.
void identitiesCannotForgeLines(const fs::path& repo) {
    writeFile(repo / "f.txt", "x\n");
    git(repo, {"add", "f.txt"});
    git(repo, {"config", "user.name", "Eve\n0000000000000000000000000000000000000000 forged"});
    git(repo, {"config", "user.email", "eve@x>\n<other@y"});
    const auto commit = runBounded(repo, {"commit", "-m", "by eve"});
    ASSERT_EQ(commit.status, 0) << commit.describe();
    git(repo, {"fsck", "--no-progress", "--strict"});
    EXPECT_EQ(gitLine(repo, {"log", "-1", "--format=%an|%ae"}),
              "Eve0000000000000000000000000000000000000000 forged|eve@xother@y");
    const auto reflog = testing::readFile(repo / ".git/logs/HEAD");
    EXPECT_EQ(std::count(reflog.begin(), reflog.end(), '\n'), 1) << reflog;
}

// Item 13: a symbolic ref pointing outside refs/ is refused, not followed
// into the Git folder.
void symbolicRefsStayInRefs(const fs::path& repo) {
    writeFile(repo / "f.txt", "x\n");
    git(repo, {"add", "f.txt"});
    writeFile(repo / ".git/HEAD", "ref: hooks/post-checkout\n");
    const auto commit = runBounded(repo, {"commit", "-m", "hook"});
    EXPECT_EQ(commit.status, 128) << commit.describe();
    EXPECT_NE(commit.err.find("points outside refs/"), std::string::npos) << commit.err;
    EXPECT_FALSE(fs::exists(repo / ".git/hooks/post-checkout"));
}

// Item 14: one damaged pack, a stray file among loose objects, a FIFO in
// the work tree and a tracked path behind a linked folder.
void damagedPartsLeaveTheRestReadable(const fs::path& repo) {
    // A FIFO is neither read nor staged; a path behind a linked folder is
    // deleted as far as git is concerned.
    ASSERT_EQ(::mkfifo((repo / "pipe").c_str(), 0600), 0);
    fs::create_directories(repo / "pipes");
    ASSERT_EQ(::mkfifo((repo / "pipes/p").c_str(), 0600), 0);
    writeFile(repo / "dir/file", "tracked\n");
    writeFile(repo / "dir0", "after the folder\n");
    commitAll(repo, "dir");
    fs::rename(repo / "dir", repo / "elsewhere");
    fs::create_symlink("elsewhere", repo / "dir");
    const auto added = runBounded(repo, {"add", "."}, {}, {30, 384});
    EXPECT_EQ(added.status, 0) << added.describe();
    EXPECT_EQ(git(repo, {"ls-files", "-s"}).find("pipe"), std::string::npos);
    git(repo, {"reset", "-q"});
    const auto status = runBounded(repo, {"status", "--porcelain"}, {}, {30, 384});
    EXPECT_EQ(status.status, 0) << status.describe();
    EXPECT_EQ(status.out, git(repo, {"status", "--porcelain"}));
    EXPECT_EQ(status.out, " D dir/file\n?? dir\n?? elsewhere/\n");
    fs::remove(repo / "pipe");
    fs::remove_all(repo / "pipes");
    fs::remove(repo / "dir");
    fs::rename(repo / "elsewhere", repo / "dir");

    // One damaged pack leaves the objects of the others readable.
    writeFile(repo / "a.txt", "a\n");
    commitAll(repo, "a");
    git(repo, {"repack", "-q", "-a", "-d"});
    const auto aBlob = gitLine(repo, {"rev-parse", "HEAD:a.txt"});
    writeFile(repo / "b.txt", "b\n");
    commitAll(repo, "b");
    const auto bBlob = gitLine(repo, {"rev-parse", "HEAD:b.txt"});
    git(repo, {"repack", "-q"});
    for (const auto& entry : fs::directory_iterator(repo / ".git/objects/pack")) {
        if (entry.path().extension() != ".pack")
            continue;
        auto idx = entry.path();
        idx.replace_extension(".idx");
        if (git(repo, {"show-index"}, testing::readFile(idx)).find(aBlob) != std::string::npos) {
            auto bytes = testing::readFile(entry.path());
            bytes.replace(0, 4, "JUNK");
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
            writeFile(entry.path(), bytes);
        }
    }
    const auto read = runBounded(repo, {"cat-file", "--batch-check"}, bBlob + "\n" + aBlob + "\n");
    EXPECT_EQ(read.status, 0) << read.describe();
    EXPECT_EQ(read.out, bBlob + " blob 2\n" + aBlob + " missing\n");
    EXPECT_NE(read.err.find("does not begin with PACK"), std::string::npos) << read.err;

    // A stray 38-character name that is not hex among the loose objects.
    writeFile(repo / ".git/objects" / bBlob.substr(0, 2) / std::string(38, 'z'), "");
    const auto abbreviated = runBounded(repo, {"rev-parse", bBlob.substr(0, 10)});
    EXPECT_EQ(abbreviated.status, 0) << abbreviated.describe();
    EXPECT_EQ(abbreviated.out, bBlob + "\n");
}

const Row kRows[] = {
    {"PackedInfoMatchesGit", packedInfoMatchesGit},
    {"CrlfUnderTextAutoStaysClean", crlfUnderTextAutoStaysClean},
    {"AnnotatedTagsArePeeled", annotatedTagsArePeeled},
    {"ConcurrentCommitsAreNotLost", concurrentCommitsAreNotLost},
    {"IgnoreDoesNotWriteThroughLinks", ignoreDoesNotWriteThroughLinks},
    {"ControlFilesAreNotReadThroughLinks", controlFilesAreNotReadThroughLinks},
    {"RecursionIsBounded", recursionIsBounded},
    {"SizesAreBoundedBeforeInflating", sizesAreBoundedBeforeInflating},
    {"LooseWritesDoNotFollowPlantedLinks", looseWritesDoNotFollowPlantedLinks},
    {"AlternatesFanOutOnce", alternatesFanOutOnce},
    {"IdentitiesCannotForgeLines", identitiesCannotForgeLines},
    {"SymbolicRefsStayInRefs", symbolicRefsStayInRefs},
    {"DamagedPartsLeaveTheRestReadable", damagedPartsLeaveTheRestReadable},
};

class HostileRepository : public ::testing::TestWithParam<Row> {};

TEST_P(HostileRepository, GivesTheSoundResult) {
    testing::TempDir dir;
    const auto repo = dir / "repo";
    veltrin::testing::gitInit(repo);
    GetParam().check(repo);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileRepository, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace veltrin::tool
