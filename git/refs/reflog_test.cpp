/*
 * Unit tests for ReflogEntry and Reflog: one line round-trips through parse and line, malformed
 * lines are rejected case by case, entryAt counts from the newest entry after a bad line is
 * skipped and a CRLF ending is handled, and an unsafe name reads as an empty log.
 */
#include "git/refs/reflog.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

const std::string kA(40, 'a');
const std::string kB(40, 'b');
const std::string kC(40, 'c');

TEST(ReflogEntry, ParsesAndWritesLines) {
    // The "+0130" zone and the trailing newline must survive, so line() returns the input byte for
    // byte.
    const auto line = kA + " " + kB + " Ann <ann@x> 1700000000 +0130\tcommit: first\n";
    const auto entry = ReflogEntry::parse(line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->oldId.hex(), kA);
    EXPECT_EQ(entry->newId.hex(), kB);
    EXPECT_EQ(entry->who, (Identity{"Ann", "ann@x", 1700000000, "+0130"}));
    EXPECT_EQ(entry->message, "commit: first");
    EXPECT_EQ(entry->line(), line);
    EXPECT_EQ(entry->shortText(), "bbbbbbbb commit: first");
}

TEST(ReflogEntry, RejectsMalformedLines) {
    // Blank, whitespace only, a head cut off after the ids, a non-hex id, an identity without
    // <...>, and a time that is not a number.
    const std::string cases[] = {
        "",
        "   ",
        kA + " " + kB + " ",
        kA + " " + std::string(40, 'z') + " A <a> 1 +0000\tm",
        kA + " " + kB + " no address\tm",
        kA + " " + kB + " A <a> later +0000\tm",
    };
    for (const auto& line : cases)
        EXPECT_FALSE(ReflogEntry::parse(line)) << line;
    // No tab: the message is empty.
    const auto entry = ReflogEntry::parse(kA + " " + kB + " A <a> 1 +0000");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->message, "");
}

TEST(Reflog, EntryAtCountsFromTheNewest) {
    // The middle line's identity does not parse and is dropped, leaving two entries; the first
    // line ends in \r\n.
    const auto reflog =
        Reflog::parse(kA + " " + kB + " A <a> 1 +0000\tone\r\n" + kB + " " + kC +
                      " broken identity\tbad\n" + kB + " " + kC + " A <a> 2 +0000\ttwo\n");
    ASSERT_EQ(reflog.entries.size(), 2u);
    EXPECT_EQ(reflog.entryAt(0)->hex(), kC);
    EXPECT_EQ(reflog.entryAt(1)->hex(), kB);
    EXPECT_FALSE(reflog.entryAt(2));
    EXPECT_FALSE(reflog.entryAt(-1));
}

TEST(Reflog, PathsAndUnsafeNames) {
    EXPECT_EQ(Reflog::pathOf("/r", "refs/heads/a"), std::filesystem::path("/r/logs/refs/heads/a"));
    // A traversal name is refused before any path is built.
    EXPECT_TRUE(Reflog::read("/nonexistent", "../../etc/passwd").entries.empty());
}

}  // namespace
}  // namespace veltrin
