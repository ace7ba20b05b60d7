/*
 * Chooses a built-in grammar for a file path from two lazily built tables, one keyed by whole
 * lower-cased file names and one by extension. grammarForPath strips the directory, lower-cases
 * the name, tries the name table and then the text after the last dot. The C-like grammars come
 * from clikeGrammars() and get their extensions from clikeExtensions() by grammar name. Both
 * tables are function-local statics built on first use and never changed afterwards.
 */
#include "highlight/language_table.h"

#include <map>
#include <string>
#include <utility>

#include "highlight/grammars/grammars.h"

namespace veltrin::highlight {

namespace {

using Table = std::map<std::string, const Grammar*, std::less<>>;

// The extensions of each C-like grammar, by grammar name.
const std::map<std::string_view, std::vector<std::string_view>>& clikeExtensions() {
    // A C-like grammar with no entry here gets no extension.
    static const std::map<std::string_view, std::vector<std::string_view>> map = {
        {"javascript", {"js", "jsx", "mjs", "cjs"}},
        {"typescript", {"ts", "tsx", "mts", "cts"}},
        {"go", {"go"}},
        {"rust", {"rs"}},
        {"java", {"java"}},
        {"kotlin", {"kt", "kts"}},
        {"swift", {"swift"}},
        {"csharp", {"cs"}},
        {"c", {"c", "h", "cc", "cpp", "cxx", "hpp", "hh", "hxx", "m", "mm"}},
    };
    return map;
}

const Table& byName() {
    static const Table table = [] {
        Table t;
        // Dot files must be listed by whole name: grammarForPath never looks up an extension when
        // the only dot is the first character.
        for (const char* name : {"dockerfile", "makefile", ".gitignore", ".gitattributes",
                                 ".bashrc", ".zshrc", ".profile"})
            t.emplace(name, &shellGrammar());
        t.emplace("pubspec.lock", &yamlGrammar());
        t.emplace("license", &markdownGrammar());
        t.emplace("readme", &markdownGrammar());
        return t;
    }();
    return table;
}

const Table& byExtension() {
    static const Table table = [] {
        Table t;
        // emplace keeps the first entry for a key, so these fixed entries win over any C-like
        // extension with the same text.
        t.emplace("vrdl", &vardelGrammar());
        t.emplace("dart", &dartGrammar());
        for (const char* e : {"json", "jsonc"})
            t.emplace(e, &jsonGrammar());
        for (const char* e : {"yaml", "yml"})
            t.emplace(e, &yamlGrammar());
        for (const char* e : {"md", "markdown"})
            t.emplace(e, &markdownGrammar());
        for (const char* e : {"py", "pyi"})
            t.emplace(e, &pythonGrammar());
        for (const char* e : {"sh", "bash", "zsh"})
            t.emplace(e, &shellGrammar());
        for (const Grammar& grammar : clikeGrammars()) {
            const auto found = clikeExtensions().find(grammar.name());
            if (found == clikeExtensions().end())
                continue;
            for (std::string_view e : found->second)
                t.emplace(std::string(e), &grammar);
        }
        return t;
    }();
    return table;
}

// Lower-cases the file name. Every key is ASCII; the only other character
// whose lower case is ASCII is the Kelvin sign (U+212A, "k").
std::string lowerFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Only ASCII capitals fold; other bytes pass through, so a non-ASCII capital stays as it
        // is.
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (name.substr(i, 3) == "\xE2\x84\xAA") {
            out += 'k';
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

const Grammar* grammarForPath(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name =
        lowerFileName(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // The whole name wins first: "readme" is found here, while "readme.md" is not and goes on to
    // extension "md".
    if (const auto found = byName().find(name); found != byName().end())
        return found->second;
    const std::size_t dot = name.rfind('.');
    // E.g. "src\Main.RS" gives "main.rs", not a name entry, then extension "rs"; ".zshrc" stops
    // here unless the name table held it.
    if (dot == std::string::npos || dot == 0)
        return nullptr;
    // The transparent std::less<> lets find take the view without building a string.
    const auto found = byExtension().find(std::string_view(name).substr(dot + 1));
    return found == byExtension().end() ? nullptr : found->second;
}

}  // namespace veltrin::highlight
