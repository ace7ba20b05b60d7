/*
 * Tests Identity::parse on full and partial identity lines, including names with angle brackets
 * and text after the offset. For each case it also checks that the expected value's toString
 * parses back to the same value. Rejected lines must throw FormatError with the exact message and
 * the input as its source.
 */
#include "git/objects/identity.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

TEST(Identity, Parses) {
    struct Case {
        std::string text;
        Identity expected;
    };
    // Partial lines take the defaults for a missing timestamp or offset, and words after the
    // offset are dropped.
    const Case cases[] = {
        {"A U Thor <a@b.c> 1700000000 +0100", {"A U Thor", "a@b.c", 1700000000, "+0100"}},
        {"A <a@b.c>", {"A", "a@b.c", 0, "+0000"}},
        {"A <a@b.c> 42", {"A", "a@b.c", 42, "+0000"}},
        {"Odd <name> here <x@y> 5 -0330", {"Odd <name> here", "x@y", 5, "-0330"}},
        {"A <a@b.c> 7 +0200 extra", {"A", "a@b.c", 7, "+0200"}},
        {" <> 0 +0000", {"", "", 0, "+0000"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Identity::parse(c.text), c.expected) << c.text;
        EXPECT_EQ(Identity::parse(c.expected.toString()), c.expected);
    }
}

TEST(Identity, Rejects) {
    // The last case has an address but "soon" is not a number, so it fails on the timestamp.
    const std::pair<std::string, std::string> cases[] = {
        {"no address", "identity line has no <address>"},
        {"A <unterminated", "identity line has no <address>"},
        {"A <a@b> soon +0100", "identity line has no timestamp"},
    };
    for (const auto& [text, message] : cases) {
        try {
            Identity::parse(text);
            ADD_FAILURE() << text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), message);
            EXPECT_EQ(e.source(), text);
        }
    }
}

TEST(Identity, FormatsTimezoneOffsets) {
    using std::chrono::minutes;
    // Offsets are minutes east of UTC: 330 gives "+0530", and the sign stays even under an hour,
    // as -45 shows.
    EXPECT_EQ(formatTimezoneOffset(minutes(330)), "+0530");
    EXPECT_EQ(formatTimezoneOffset(minutes(-180)), "-0300");
    EXPECT_EQ(formatTimezoneOffset(minutes(0)), "+0000");
    EXPECT_EQ(formatTimezoneOffset(minutes(-45)), "-0045");
}

}  // namespace
}  // namespace veltrin
