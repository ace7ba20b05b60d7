#include "git/worktree/glob.h"

namespace veltrin {

std::string translateGlob(std::string_view glob) {
    std::string out;
    out.reserve(glob.size() * 2);
    for (std::size_t i = 0; i < glob.size();) {
        const char c = glob[i];
        if (c == '*' && i + 1 < glob.size() && glob[i + 1] == '*') {
            if (i + 2 < glob.size() && glob[i + 2] == '/') {
                out += "(.*/)?";
                i += 3;
            } else {
                out += ".*";
                i += 2;
            }
        } else if (c == '*') {
            out += "[^/]*";
            ++i;
        } else if (c == '?') {
            out += "[^/]";
            ++i;
        } else if (c == '[') {
            const auto close = glob.find(']', i + 1);
            if (close == std::string_view::npos) {
                out += "\\[";
                ++i;
                continue;
            }
            auto content = glob.substr(i + 1, close - i - 1);
            out += '[';
            if (!content.empty() && content.front() == '!') {
                out += '^';
                content.remove_prefix(1);
            }
            out.append(content);
            out += ']';
            i = close + 1;
        } else {
            static constexpr std::string_view kMeta = "\\^$.|?*+()[]{}/";
            if (kMeta.find(c) != std::string_view::npos)
                out += '\\';
            out += c;
            ++i;
        }
    }
    return out;
}

bool matchesWithinLimits(const Regex& regex, std::string_view path) {
    try {
        return regex.fullMatch(path);
    } catch (const RegexError&) {
        return false;
    }
}

}  // namespace veltrin
