/*
 * Tables of reference names checked against isSafeRefName. One list must pass, including near
 * misses such as ".lockless" and a leading "@". The other must fail, covering path escapes,
 * backslashes, control bytes and each forbidden character.
 */
#include "git/refs/ref_name.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

TEST(RefName, SafeNames) {
    for (const char* name : {"HEAD", "ORIG_HEAD", "refs/heads/main", "refs/heads/feature/x",
                             "refs/tags/v1.0", "refs/remotes/origin/HEAD", "refs/heads/a-b_c",
                             "refs/heads/caf\xC3\xA9", "refs/heads/x.lockless", "refs/heads/@a"}) {
        EXPECT_TRUE(isSafeRefName(name)) << name;
    }
}

TEST(RefName, UnsafeNames) {
    // A std::string array lets one entry hold an embedded NUL, built with an explicit length of 14
    // so the string is not cut short at it.
    const std::string unsafe[] = {
        "",
        "@",
        "/refs/heads/x",
        "refs/heads/x/",
        "refs//heads",
        "refs/heads/.hidden",
        "refs/heads/x.lock",
        "refs/heads/a..b",
        "../../etc/passwd",
        "refs/../../x",
        "refs/./x",
        "refs/heads/x.",
        "refs/heads/a@{1}",
        "refs/heads/a b",
        "refs/heads/a\tb",
        std::string("refs/heads/a\0b", 14),
        "refs/heads/a\x7f",
        "refs/heads/a~1",
        "refs/heads/a^",
        "refs/heads/a:b",
        "refs/heads/a?",
        "refs/heads/a*",
        "refs/heads/a[b",
        "refs\\heads\\x",
        "C:\\x",
        "refs/heads/..",
    };
    for (const auto& name : unsafe) {
        EXPECT_FALSE(isSafeRefName(name)) << name;
        // Every unsafe name must also make the throwing form raise FormatError.
        EXPECT_THROW(requireSafeRefName(name), FormatError) << name;
    }
}

}  // namespace
}  // namespace veltrin
