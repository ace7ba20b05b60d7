/*
 * Builds the error message for a reference whose lock file already exists.
 */
#include "git/refs/ref_locked_exception.h"

namespace veltrin {
namespace {

std::string lockedText(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    // Takes the base name after the last "/" or "\\": "refs/heads/main" puts "main.lock" in the
    // text.
    const auto base = slash == std::string::npos ? path : path.substr(slash + 1);
    return "cannot lock " + path + ": " + base +
           ".lock already exists. Another process is updating it, or a previous one left the "
           "lock behind.";
}

}  // namespace

RefLockedException::RefLockedException(std::string path)
    : GitError(lockedText(path)), path_(std::move(path)) {}

}  // namespace veltrin
