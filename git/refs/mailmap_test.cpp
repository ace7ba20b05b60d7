#include "git/refs/mailmap.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

Identity who(std::string name, std::string email) {
    return Identity{std::move(name), std::move(email), 1700000000, "+0100"};
}

TEST(Mailmap, ResolvesByEmailAndOptionallyName) {
    const auto mailmap = Mailmap::parse(
        "# comment\n"
        "Proper One <one@proper> <One@Commit>\r\n"
        "Proper Two <two@proper> Old Two <two@commit>\r"
        "<Three@Example.COM>\n"
        "Name Only <four@commit>   # trailing comment\n"
        "broken <line\n"
        "Proper Two Again <two-again@proper> old two <TWO@commit>\n");
    struct Case {
        Identity in;
        Identity out;
    } cases[] = {
        // Any name recorded with the commit e-mail, matched ignoring case.
        {who("Whoever", "one@commit"), who("Proper One", "one@proper")},
        // A rule with a commit name maps only that name; the later rule for
        // the same pair wins.
        {who("OLD TWO", "two@commit"), who("Proper Two Again", "two-again@proper")},
        {who("Someone Else", "two@commit"), who("Someone Else", "two@commit")},
        // One group and no name: the e-mail as written, the name kept.
        {who("Kept", "three@example.com"), who("Kept", "Three@Example.COM")},
        {who("x", "four@commit"), who("Name Only", "four@commit")},
        {who("x", "nobody@nowhere"), who("x", "nobody@nowhere")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mailmap.resolve(c.in), c.out) << c.in.toString();
}

TEST(Mailmap, SkipsLinesWithoutACommitEmail) {
    EXPECT_TRUE(Mailmap::parse("Name <>\nno groups here\n\n#x <a@b>\n").empty());
}

}  // namespace
}  // namespace veltrin
