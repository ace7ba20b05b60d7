// CheckoutConflictException: a checkout (or a merge) refused before it
// changed anything, because it would lose local changes or untracked files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/base/errors.h"

namespace veltrin {

class CheckoutConflictException : public GitError {
public:
    enum class Reason { localChanges, untrackedFiles };

    // Text: "local changes would be overwritten by <operation>:" (or
    // "untracked files would be overwritten by <operation>:") followed, for
    // each path, by a line break, two spaces and the path.
    CheckoutConflictException(std::vector<std::string> paths, Reason reason = Reason::localChanges,
                              std::string_view operation = "checkout")
        : GitError(textOf(paths, reason, operation)), paths_(std::move(paths)), reason_(reason) {}

    const std::vector<std::string>& paths() const { return paths_; }
    Reason reason() const { return reason_; }

private:
    static std::string textOf(const std::vector<std::string>& paths, Reason reason,
                              std::string_view operation) {
        std::string text = reason == Reason::localChanges ? "local changes" : "untracked files";
        text += " would be overwritten by ";
        text += operation;
        text += ':';
        for (const auto& path : paths)
            text += "\n  " + path;
        return text;
    }

    std::vector<std::string> paths_;
    Reason reason_;
};

}  // namespace veltrin
