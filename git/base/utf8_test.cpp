#include "git/base/utf8.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(Utf8, ReplacesMalformedSequences) {
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFFz", "a" + r + "z"},
        {"\xC0\xAF", r + r},              // overlong
        {"\xED\xA0\x80", r + r + r},      // surrogate
        {"\xE2\x82", r},                  // truncated at end
        {"\xE2\x82z", r + "z"},           // truncated before ASCII
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8Lossy(c.input), c.expected) << c.input;
        EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected) << c.input;
    }
}

}  // namespace
}  // namespace veltrin
