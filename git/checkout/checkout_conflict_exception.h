// CheckoutConflictException: a checkout refused before it changed anything,
// because it would lose local changes or untracked files.
#pragma once

#include <string>
#include <vector>

#include "git/base/errors.h"

namespace veltrin {

class CheckoutConflictException : public GitError {
public:
    enum class Reason { localChanges, untrackedFiles };

    // Text: "local changes would be overwritten by checkout:" (or "untracked
    // files would be overwritten by checkout:") followed, for each path, by
    // a line break, two spaces and the path.
    CheckoutConflictException(std::vector<std::string> paths, Reason reason = Reason::localChanges)
        : GitError(textOf(paths, reason)), paths_(std::move(paths)), reason_(reason) {}

    const std::vector<std::string>& paths() const { return paths_; }
    Reason reason() const { return reason_; }

private:
    static std::string textOf(const std::vector<std::string>& paths, Reason reason) {
        std::string text = reason == Reason::localChanges
                               ? "local changes would be overwritten by checkout:"
                               : "untracked files would be overwritten by checkout:";
        for (const auto& path : paths)
            text += "\n  " + path;
        return text;
    }

    std::vector<std::string> paths_;
    Reason reason_;
};

}  // namespace veltrin
