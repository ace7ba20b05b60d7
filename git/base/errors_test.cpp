/*
 * Checks the exact what() text of each error kind, and that FormatError keeps its offset apart
 * from its message.
 */
#include "git/base/errors.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(Errors, TextForms) {
    EXPECT_STREQ(StateError("a name is required").what(), "Bad state: a name is required");
    EXPECT_STREQ(FormatError("not hexadecimal", "zz", 4).what(), "not hexadecimal");
    EXPECT_EQ(FormatError("x", "src", 4).offset(), 4);
    EXPECT_STREQ(ArgumentError("bytes", "an object name is 20 bytes", "19").what(),
                 "Invalid argument (bytes): an object name is 20 bytes: 19");
}

}  // namespace
}  // namespace veltrin
