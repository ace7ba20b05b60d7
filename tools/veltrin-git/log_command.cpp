// log --format=%H%x09%s [-n N]: the commits reachable from HEAD, newest
// committer time first, one line each: the id, a tab and git's subject
// (the first paragraph of the message with its lines joined by spaces).
#include <ostream>
#include <stdexcept>

#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {
namespace {

// Collects the first paragraph. Blank lines before any text are skipped, and each later non-blank
// line is appended after a single space. The first blank line after text ends the subject. For
// "\nFix bug \r\nin parser\n\nMore" the result is "Fix bug in parser".
std::string subjectOf(std::string_view message) {
    std::string subject;
    std::size_t at = 0;
    bool started = false;
    while (at < message.size()) {
        auto end = message.find('\n', at);
        if (end == std::string_view::npos)
            end = message.size();
        auto line = message.substr(at, end - at);
        // When the last line has no newline, end is size() and at moves one past it, which ends
        // the loop.
        at = end + 1;
        const bool blank = line.find_first_not_of(" \t\r") == std::string_view::npos;
        if (blank) {
            if (started)
                break;
            continue;
        }
        // Only trailing spaces, tabs and carriage returns are trimmed; leading indentation stays
        // in the subject.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (started)
            subject += ' ';
        subject += line;
        started = true;
    }
    return subject;
}

}  // namespace

int logCommand(CommandContext& context) {
    std::optional<std::size_t> limit;
    bool formatGiven = false;
    for (std::size_t i = 0; i < context.args.size(); ++i) {
        const auto& arg = context.args[i];
        if (arg == "--format=%H%x09%s") {
            formatGiven = true;
        } else if (arg == "-n" && i + 1 < context.args.size()) {
            // Takes the next argument as the count and skips over it. A "-n" with nothing after it
            // matches neither this case nor the next, so it ends in the usage error. std::stoul
            // throws std::invalid_argument for a count that is not a number.
            limit = std::stoul(context.args[++i]);
        } else if (arg.rfind("-n", 0) == 0 && arg.size() > 2) {
            limit = std::stoul(arg.substr(2));
        } else {
            throw UsageError("unknown argument " + arg);
        }
    }
    if (!formatGiven)
        throw UsageError("");
    const auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    auto log = headLog(*repo, limit);
    // The id is written as kHexSize characters with no terminator, so it goes out through write
    // with the buffer's exact size.
    char hex[ObjectId::kHexSize];
    while (auto entry = log.next()) {
        entry->id.writeHex(hex);
        context.out.write(hex, sizeof hex);
        context.out << '\t' << subjectOf(entry->commit.message) << '\n';
    }
    return 0;
}

}  // namespace veltrin::tool
