/*
 * Builds git tree objects from sorted stage-0 index entries, one folder at a time, recursively.
 * buildLevel walks a contiguous range of entries that share a folder prefix. It adds files
 * directly and turns each run of entries that share the next path component into a subtree, built
 * first. Every finished tree goes to the sink, which supplies its id, so subtrees reach the sink
 * before the folder that holds them.
 */
#include "git/index/index_tree.h"

#include <cstdio>
#include <string>

#include "git/base/errors.h"

namespace veltrin {

namespace {

FileMode treeModeOf(const IndexEntry& entry) {
    FileMode mode;
    // A tree mode is refused too: an index entry names a file, link or submodule, never a folder.
    // 040000 prints as "40000".
    if (!fileModeFromNumeric(entry.mode, mode) || mode == FileMode::tree) {
        char octal[16];
        std::snprintf(octal, sizeof octal, "%o", unsigned(entry.mode));
        throw FormatError("unknown tree entry mode \"" + std::string(octal) + "\"");
    }
    return mode;
}

[[noreturn]] void failOnPath(const IndexEntry& entry) {
    throw FormatError("index path \"" + entry.path + "\" cannot be put in a tree");
}

// The tree of entries[begin, end), all below `folder` (whose path with its
// "/" is the first `prefixLength` bytes of theirs).
ObjectId buildLevel(const std::vector<const IndexEntry*>& entries, std::size_t begin,
                    std::size_t end, std::size_t prefixLength, const std::string& folder,
                    const IndexTreeSink& sink) {
    std::vector<TreeEntry> items;
    for (std::size_t i = begin; i < end;) {
        const IndexEntry& entry = *entries[i];
        const std::string_view rest = std::string_view(entry.path).substr(prefixLength);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
            // An empty rest comes from a path ending in "/": "d/" reaches the next level down as
            // "".
            if (rest.empty())
                failOnPath(entry);
            items.push_back({treeModeOf(entry), std::string(rest), entry.id});
            ++i;
            continue;
        }
        // A slash at the start of rest means "/x" or a doubled slash such as "d//x".
        if (slash == 0)
            failOnPath(entry);
        const auto withSlash = rest.substr(0, slash + 1);
        // Relies on sorted input: all entries under "d/" are contiguous. Matching with the slash
        // keeps a sibling like "dx/y" out of d's run.
        std::size_t j = i + 1;
        while (j < end &&
               std::string_view(entries[j]->path).substr(prefixLength, slash + 1) == withSlash)
            ++j;
        const std::string name(rest.substr(0, slash));
        const auto subtree = buildLevel(entries, i, j, prefixLength + slash + 1,
                                        folder.empty() ? name : folder + "/" + name, sink);
        items.push_back({FileMode::tree, name, subtree});
        i = j;
    }
    return sink(Tree::build(std::move(items)), folder, begin, end);
}

}  // namespace

ObjectId buildIndexTree(const std::vector<const IndexEntry*>& entries, const IndexTreeSink& sink) {
    return buildLevel(entries, 0, entries.size(), 0, "", sink);
}

}  // namespace veltrin
