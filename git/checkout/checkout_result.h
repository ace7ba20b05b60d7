// CheckoutResult: what a checkout did to the work tree.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace veltrin {

struct CheckoutResult {
    std::size_t written = 0;
    std::size_t removed = 0;
    // Symbolic links written as plain files holding the link target.
    std::vector<std::string> degraded;

    // "checked out <written> files, removed <removed>, <n> degraded".
    std::string toString() const {
        return "checked out " + std::to_string(written) + " files, removed " +
               std::to_string(removed) + ", " + std::to_string(degraded.size()) + " degraded";
    }
};

}  // namespace veltrin
