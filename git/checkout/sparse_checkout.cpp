/*
 * Builds the sparse-checkout rules from the config flag and the pattern file. Each path is
 * answered by passing every leading folder and then the whole path to the ignore rules, keeping
 * the last decision any of them makes.
 */
#include "git/checkout/sparse_checkout.h"

#include "git/base/text.h"
#include "git/fs/git_fs.h"
#include "git/repository/repository.h"

namespace veltrin {

SparseCheckout SparseCheckout::forRepository(Repository& repository) {
    const bool enabled = repository.config().boolean("core.sparsecheckout").value_or(false);
    const auto text = GitFs::instance()
                          .file(repository.commonDir() / "info" / "sparse-checkout")
                          .readRegular(GitFsFile::kControlFileLimit, true);
    // A missing file gives no patterns. When sparse checkout is enabled, that means includes()
    // says no for every path.
    return SparseCheckout(enabled, text.value_or(""));
}

SparseCheckout::SparseCheckout(bool enabled, std::string_view patterns) : enabled_(enabled) {
    for (const auto line : splitTextLines(patterns)) {
        // Lines that are blank or only whitespace are skipped. Kept lines are stored untrimmed.
        if (trim(line).empty())
            continue;
        patterns_.emplace_back(line);
        rules_.addText(line);
    }
}

bool SparseCheckout::includes(std::string_view path) const {
    if (!enabled_)
        return true;
    std::optional<bool> decision;
    // For "docs/a.md" this asks about the folder "docs" and then the file "docs/a.md". A later
    // decision overrides an earlier one, and no decision keeps the earlier one.
    for (std::size_t cut = path.find('/');; cut = path.find('/', cut + 1)) {
        const bool whole = cut == std::string_view::npos;
        if (const auto d = rules_.decide(path.substr(0, cut), !whole, true))
            decision = d;
        if (whole)
            break;
    }
    return decision.value_or(false);
}

}  // namespace veltrin
