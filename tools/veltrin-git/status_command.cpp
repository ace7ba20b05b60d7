// status --porcelain [--no-renames]: prints the repository's status in
// git's porcelain v1 layout (renames are never paired, so --no-renames
// changes nothing). Paths are written the way git writes them there: a path
// holding a space, a control character, '"' or '\' (or, unless
// core.quotePath is false, a byte of 0x80 or above) is put in double quotes
// with C-style escapes, octal for the bytes without a letter.
#include <ostream>
#include <stdexcept>

#include "git/config/git_config.h"
#include "git/repository/repository.h"
#include "git/worktree/status.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {
namespace {

bool needsQuotes(unsigned char c, bool quoteHighBytes) {
    return c <= ' ' || c == '"' || c == '\\' || c == 0x7f || (c >= 0x80 && quoteHighBytes);
}

std::string quotedPath(const std::string& path, bool quoteHighBytes) {
    bool quote = false;
    for (const char c : path)
        quote = quote || needsQuotes(static_cast<unsigned char>(c), quoteHighBytes);
    if (!quote)
        return path;
    std::string out = "\"";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
            case '\a':
                out += "\\a";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\v':
                out += "\\v";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            default:
                break;
        }
        if (byte < ' ' || byte == 0x7f || (byte >= 0x80 && quoteHighBytes)) {
            out += '\\';
            out += static_cast<char>('0' + (byte >> 6));
            out += static_cast<char>('0' + ((byte >> 3) & 7));
            out += static_cast<char>('0' + (byte & 7));
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace

int statusCommand(CommandContext& context) {
    bool porcelain = false;
    for (const auto& arg : context.args) {
        if (arg == "--porcelain" || arg == "--porcelain=v1")
            porcelain = true;
        else if (arg != "--no-renames")
            throw UsageError("unknown option " + arg);
    }
    if (!porcelain)
        throw UsageError("only --porcelain output is supported");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const bool quoteHighBytes = repo->config().boolean("core.quotepath").value_or(true);
    const auto status = statusOf(*repo);
    // As git prints them: the changed paths first, then the untracked ones,
    // each group in path order.
    std::string text;
    for (const bool untracked : {false, true}) {
        for (const auto& entry : status.entries) {
            if (entry.untracked != untracked)
                continue;
            text += entry.code();
            text += ' ';
            text += quotedPath(entry.path, quoteHighBytes);
            text += '\n';
        }
    }
    context.out << text;
    return 0;
}

}  // namespace veltrin::tool
