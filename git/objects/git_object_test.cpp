/*
 * Tests framing, tree ordering, canonical modes and the parsing of commits and tags, mostly by
 * comparing exact FormatError messages. formatErrorOf runs a callable and returns the message of
 * the FormatError it throws, or "no error" when it returns normally. An input that unexpectedly
 * parses therefore shows up as a mismatched message rather than passing silently.
 */
#include "git/objects/git_object.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

std::string formatErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.message();
    }
    return "no error";
}

// The expected hex is git's well-known id of the empty blob, so header and hashing are checked
// together.
TEST(Framing, EmptyBlobHasGitsId) {
    Blob empty("");
    EXPECT_EQ(empty.id().hex(), "e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    const auto raw = GitObject::split(empty.serialise());
    EXPECT_EQ(raw.kind, ObjectKind::blob);
    EXPECT_EQ(raw.content, "");
}

TEST(Framing, SplitRejectsMalformedHeaders) {
    // Each case reaches a later check than the one before: no NUL, no space, an unknown kind name,
    // a non-numeric length, and finally a declared length that disagrees with the content.
    const std::pair<std::string, std::string> cases[] = {
        {"blob 5", "object header has no NUL terminator"},
        {std::string("blob5\0", 6), "malformed object header \"blob5\""},
        {std::string("blub 1\0x", 8), "unknown object kind \"blub\""},
        {std::string("blob x\0", 7), "malformed length in object header \"blob x\""},
        {std::string("blob 5\0abcd", 11), "object header declares 5 bytes, found 4"},
    };
    for (const auto& [input, message] : cases) {
        EXPECT_EQ(formatErrorOf([&] { GitObject::split(input); }), message);
    }
}

// A subtree's name compares as if it ended in "/", so "a." sorts before "a/", which sorts before
// "a0", because '.' < '/' < '0' as bytes.
TEST(Tree, BuildSortsIntoGitOrder) {
    const auto id = ObjectId::zero();
    const auto tree = Tree::build({TreeEntry::named(id, FileMode::regular, "b"),
                                   TreeEntry::named(id, FileMode::tree, "a"),
                                   TreeEntry::named(id, FileMode::regular, "a0"),
                                   TreeEntry::named(id, FileMode::regular, "a.txt")});
    std::vector<std::string> names;
    for (const auto& e : tree.entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "a", "a0", "b"}));
}

// Both non-canonical modes parse to their FileMode, and content writes the tree mode back as
// "40000"; eight bytes cover that first entry up to its name's NUL.
TEST(Tree, NonCanonicalModesAreRewritten) {
    const std::string content = std::string("040000 d\0", 9) + std::string(20, '\x11') +
                                std::string("100664 f\0", 9) + std::string(20, '\x22');
    const auto tree = Tree::parse(content);
    ASSERT_EQ(tree.entries.size(), 2u);
    EXPECT_EQ(tree.entries[0].mode, FileMode::tree);
    EXPECT_EQ(tree.entries[1].mode, FileMode::regular);
    EXPECT_EQ(tree.content().substr(0, 8), std::string("40000 d\0", 8));
}

// Each input breaks off later in an entry: no space after the mode, no NUL after the name, too few
// id bytes after the NUL, then a complete entry whose mode parseFileMode does not know.
TEST(Tree, RejectsMalformedEntries) {
    const std::pair<std::string, std::string> cases[] = {
        {"100644", "tree entry has no space after its mode"},
        {"100644 name", "tree entry name is not NUL-terminated"},
        {std::string("100644 a\0short", 14), "tree entry is truncated before its name"},
        {std::string("100000 a\0", 9) + std::string(20, 'x'), "unknown tree entry mode \"100000\""},
    };
    for (const auto& [input, message] : cases) {
        EXPECT_EQ(formatErrorOf([&] { Tree::parse(input); }), message);
    }
}

// The gpgsig header spans four lines. Reading strips each continuation's leading space, so a lone
// space becomes an empty line in the value. Clearing raw forces content to rebuild the text, which
// must equal the input byte for byte.
TEST(Commit, ParsesHeadersAndRebuildsContinuations) {
    const std::string tree(40, 'a'), p1(40, 'b'), p2(40, 'c');
    const std::string text = "tree " + tree + "\nparent " + p1 + "\nparent " + p2 +
                             "\nauthor A <a@x> 1 +0100\ncommitter C <c@x> 2 -0200\n"
                             "gpgsig -----BEGIN-----\n line two\n \n -----END-----\n"
                             "\nSummary line\n\nBody\n";
    auto commit = Commit::parse(text);
    EXPECT_EQ(commit.parents, (std::vector{ObjectId::fromHex(p1), ObjectId::fromHex(p2)}));
    ASSERT_EQ(commit.extraHeaders.size(), 1u);
    EXPECT_EQ(commit.extraHeaders[0].value, "-----BEGIN-----\nline two\n\n-----END-----");
    EXPECT_EQ(commit.summary(), "Summary line");
    EXPECT_EQ(commit.message, "Summary line\n\nBody\n");
    commit.raw.reset();
    EXPECT_EQ(commit.content(), text);
}

// With tree and author only, the committer equals the author. Dropping the author or the tree
// fails with the matching message.
TEST(Commit, MissingCommitterIsAuthorAndMissingAuthorFails) {
    const std::string tree = "tree " + std::string(40, 'a') + "\n";
    const auto commit = Commit::parse(tree + "author A <a@x> 1 +0100\n\nm");
    EXPECT_EQ(commit.committer, commit.author);
    EXPECT_EQ(formatErrorOf([&] { Commit::parse(tree + "\nm"); }), "commit has no author header");
    EXPECT_EQ(formatErrorOf([&] { Commit::parse("author A <a@x> 1 +0100\n"); }),
              "commit has no tree header");
}

// With no parents no parent line is written; the layout is tree, author, committer, an empty line,
// then the message.
TEST(Commit, BuildWritesTheStandardLayout) {
    const Identity who{"N", "n@x", 10, "+0000"};
    const auto commit = Commit::build(who, who, "msg\n", {}, ObjectId::zero());
    EXPECT_EQ(commit.content(), "tree " + std::string(40, '0') +
                                    "\nauthor N <n@x> 10 +0000\ncommitter N <n@x> 10 +0000\n\nmsg\n");
    EXPECT_EQ(commit.summary(), "msg");
}

// Tag content is the parsed bytes unchanged. A tag without object and type headers, or naming an
// unknown type, fails.
TEST(Tag, ParsesAndKeepsItsBytes) {
    const std::string text = "object " + std::string(40, 'd') +
                             "\ntype commit\ntag v1\ntagger T <t@x> 3 +0000\n\nrelease\n";
    const auto tag = Tag::parse(text);
    EXPECT_EQ(tag.name, "v1");
    EXPECT_EQ(tag.content(), text);
    EXPECT_EQ(tag.toString(), "tag v1 -> " + std::string(40, 'd'));
    EXPECT_EQ(formatErrorOf([&] { Tag::parse("tag v1\n\n"); }), "tag has no object or type header");
    EXPECT_EQ(formatErrorOf([&] { Tag::parse("object " + std::string(40, 'd') + "\ntype nope\n"); }),
              "unknown object kind \"nope\"");
}

}  // namespace
}  // namespace veltrin
