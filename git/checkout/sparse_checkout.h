// SparseCheckout: which paths of a tree belong in the work tree, from
// core.sparseCheckout and the pattern lines of
// <common git directory>/info/sparse-checkout (read as ignore rules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/worktree/ignore_rules.h"

namespace veltrin {

class Repository;

class SparseCheckout {
public:
    // Enabled when core.sparseCheckout is true; no pattern file means no
    // patterns. GitFsException when the file cannot be read.
    static SparseCheckout forRepository(Repository& repository);
    // From given settings (`patterns` as the file's text).
    SparseCheckout(bool enabled, std::string_view patterns);

    bool enabled() const { return enabled_; }
    const std::vector<std::string>& patterns() const { return patterns_; }
    const IgnoreRules& rules() const { return rules_; }

    // Whether the relative "/"-separated `path` belongs in the work tree:
    // always when not enabled; otherwise the last decision the patterns
    // make for its leading parts (folders) and then the whole path, and no
    // when none decides.
    bool includes(std::string_view path) const;

private:
    bool enabled_;
    std::vector<std::string> patterns_;
    IgnoreRules rules_;
};

}  // namespace veltrin
