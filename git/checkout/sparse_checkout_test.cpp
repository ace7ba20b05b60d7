/*
 * Table test of SparseCheckout::includes over the enabled flag, the pattern text and the path,
 * plus a check that blank lines never reach patterns().
 */
#include "git/checkout/sparse_checkout.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(SparseCheckout, LastDecisionOfTheLeadingPartsWins) {
    struct Case {
        bool enabled;
        const char* patterns;
        const char* path;
        bool included;
    };
    const Case cases[] = {
        {false, "", "any/path", true},
        {true, "", "any/path", false},
        {true, "/docs/\n", "docs/a.md", true},
        {true, "/docs/\n", "docs/deep/a.md", true},
        {true, "/docs/\n", "src/docs", false},
        {true, "/docs/\n", "docs", false},  // a file named like the folder
        {true, "/*\n!/*/\n", "top.txt", true},
        {true, "/*\n!/*/\n", "dir/file", false},
        {true, "/*\n!/*/\n/dir/\n", "dir/file", true},
        {true, "*.md\n", "deep/x/readme.md", true},
        {true, "  \n\n/a\n", "a", true},
    };
    for (const auto& c : cases) {
        const SparseCheckout sparse(c.enabled, c.patterns);
        EXPECT_EQ(sparse.includes(c.path), c.included) << c.patterns << " | " << c.path;
    }
    EXPECT_EQ(SparseCheckout(true, "  \n/a\n\n").patterns(), std::vector<std::string>{"/a"});
}

}  // namespace
}  // namespace veltrin
