#include "git/worktree/glob.h"

#include <optional>

namespace veltrin {
namespace {

// Never matches anything: what git's matcher answers for a pattern it
// cannot finish reading (an open "[", a trailing "\", an unknown class).
constexpr std::string_view kNothing = "[]";

void appendLiteral(std::string& out, char c) {
    static constexpr std::string_view kMeta = "\\^$.|?*+()[]{}/";
    if (kMeta.find(c) != std::string_view::npos)
        out += '\\';
    out += c;
}

void appendClassMember(std::string& out, char c) {
    static constexpr std::string_view kClassMeta = "\\]^-[";
    if (kClassMeta.find(c) != std::string_view::npos)
        out += '\\';
    out += c;
}

// The members of a named class such as "digit", as a class body.
std::optional<std::string_view> namedClass(std::string_view name) {
    static constexpr std::pair<std::string_view, std::string_view> kClasses[] = {
        {"alnum", "0-9A-Za-z"},
        {"alpha", "A-Za-z"},
        {"blank", " \\t"},
        {"cntrl", "\\x00-\\x1f\\x7f"},
        {"digit", "0-9"},
        {"graph", "!-~"},
        {"lower", "a-z"},
        {"print", " -~"},
        {"punct", "!-\\/:-@\\[-`{-~"},
        {"space", " \\t\\n\\v\\f\\r"},
        {"upper", "A-Z"},
        {"xdigit", "0-9A-Fa-f"},
    };
    for (const auto& [known, members] : kClasses)
        if (name == known)
            return members;
    return std::nullopt;
}

// Translates the bracket expression starting at glob[at] ("[") and moves
// `at` past it; nothing when it never closes or names an unknown class.
// Like "*" and "?", it never matches "/".
std::optional<std::string> translateBracket(std::string_view glob, std::size_t& at) {
    std::size_t i = at + 1;
    const bool negated = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
    if (negated)
        ++i;
    std::string body;
    bool first = true;
    for (;; first = false) {
        if (i >= glob.size())
            return std::nullopt;
        char c = glob[i];
        if (c == ']' && !first)
            break;
        if (c == '[' && i + 1 < glob.size() && glob[i + 1] == ':') {
            const auto close = glob.find(":]", i + 2);
            if (close != std::string_view::npos) {
                const auto members = namedClass(glob.substr(i + 2, close - i - 2));
                if (!members)
                    return std::nullopt;
                body += *members;
                i = close + 2;
                continue;
            }
        }
        if (c == '\\') {
            if (++i >= glob.size())
                return std::nullopt;
            c = glob[i];
        }
        ++i;
        if (i + 1 < glob.size() && glob[i] == '-' && glob[i + 1] != ']') {
            std::size_t end = i + 1;
            if (glob[end] == '\\' && ++end >= glob.size())
                return std::nullopt;
            const char last = glob[end];
            i = end + 1;
            if (std::uint8_t(last) < std::uint8_t(c))
                continue;  // an empty range
            appendClassMember(body, c);
            body += '-';
            appendClassMember(body, last);
            continue;
        }
        if (c != '/')
            appendClassMember(body, c);
    }
    at = i + 1;
    if (negated)
        return "[^/" + body + "]";
    return body.empty() ? std::string(kNothing) : "(?!/)[" + body + "]";
}

}  // namespace

std::string translateGlob(std::string_view glob) {
    std::string out;
    out.reserve(glob.size() * 2);
    for (std::size_t i = 0; i < glob.size();) {
        const char c = glob[i];
        if (c == '*') {
            std::size_t stars = i;
            while (stars < glob.size() && glob[stars] == '*')
                ++stars;
            // Two or more stars before a "/" cross folders (and at the
            // start of a component may stand for no folder at all); two at
            // the end of a pattern after a "/" take everything below.
            const bool several = stars - i >= 2;
            const bool startsComponent = i == 0 || glob[i - 1] == '/';
            if (several && stars < glob.size() && glob[stars] == '/') {
                if (startsComponent) {
                    out += "(?:[^]*/)?";
                    ++stars;  // the "/" is part of it
                } else {
                    out += "[^]*";
                }
            } else if (several && stars == glob.size() && startsComponent) {
                out += "[^]*";
            } else {
                out += "[^/]*";
            }
            i = stars;
        } else if (c == '?') {
            out += "[^/]";
            ++i;
        } else if (c == '[') {
            const auto bracket = translateBracket(glob, i);
            if (!bracket)
                return std::string(kNothing);
            out += *bracket;
        } else if (c == '\\') {
            if (i + 1 >= glob.size())
                return std::string(kNothing);
            appendLiteral(out, glob[i + 1]);
            i += 2;
        } else {
            appendLiteral(out, c);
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
