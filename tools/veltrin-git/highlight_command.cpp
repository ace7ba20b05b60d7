// highlight [--stats] FILE: cuts each line of FILE into syntax tokens with
// the grammar its name picks, carrying the state from line to line, and
// prints one line per line of the file: the tokens in their text form
// ("keyword(0,6)") separated by spaces, an empty line for an empty line or
// when no grammar applies. With --stats it prints "lines N tokens M seconds
// S" instead, S timing only the scanning.
//
// Lines end at "\n" (a "\r" before it stays part of the line); text after
// the last "\n" is a line when it is not empty. The file is read as UTF-8,
// ill-formed bytes becoming U+FFFD; offsets are UTF-16 code units.
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "highlight/language_table.h"
#include "highlight/scanner.h"
#include "tools/veltrin-git/commands.h"
#include "unicode/utf16.h"

namespace veltrin::tool {

int highlightCommand(CommandContext& context) {
    bool stats = false;
    std::optional<std::string> file;
    for (const std::string& arg : context.args) {
        if (arg == "--stats" && !stats) {
            stats = true;
        } else if (!file && !arg.empty() && arg[0] != '-') {
            file = arg;
        } else {
            throw UsageError("");
        }
    }
    if (!file)
        throw UsageError("");
    const std::u16string text = utf8ToUtf16(readWholeFile(resolvePath(context, *file)));

    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            lines.push_back(std::u16string_view(text).substr(start));
            break;
        }
        lines.push_back(std::u16string_view(text).substr(start, end - start));
        start = end + 1;
    }

    const highlight::Grammar* grammar = highlight::grammarForPath(*file);
    std::vector<std::vector<highlight::Token>> tokens(lines.size());
    const auto began = std::chrono::steady_clock::now();
    if (grammar) {
        highlight::Scanner scanner(*grammar);
        for (std::size_t i = 0; i < lines.size(); ++i)
            scanner.scan(lines[i], tokens[i]);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - began;

    if (stats) {
        std::size_t count = 0;
        for (const auto& line : tokens)
            count += line.size();
        char elapsed[32];
        std::snprintf(elapsed, sizeof elapsed, "%.6f", seconds.count());
        context.out << "lines " << lines.size() << " tokens " << count << " seconds " << elapsed
                    << "\n";
        return 0;
    }
    std::string out;
    for (const auto& line : tokens) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i)
                out += ' ';
            out += line[i].toString();
        }
        out += '\n';
    }
    context.out << out;
    return 0;
}

}  // namespace veltrin::tool
