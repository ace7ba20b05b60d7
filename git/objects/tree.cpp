/*
 * Reads, sorts and writes Git tree objects, each entry being "<mode> <name>\0" followed by 20 raw
 * id bytes. compareTreeNames gives the order Git requires, in which a subtree's name compares as
 * if it ended in "/", and build sorts with it. parse copies each entry that readTreeEntry finds.
 */
#include <algorithm>
#include <cstring>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/objects/tree_entry_view.h"

namespace veltrin {

int compareTreeNames(BytesView a, bool aIsTree, BytesView b, bool bIsTree) {
    const auto common = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), common);
    // Only the sign matters to callers, so memcmp's value is returned as is.
    if (c != 0)
        return c;
    // Past the common prefix the next key byte is the name's own byte, or
    // "/" for a tree whose name ended, or nothing.
    const auto next = [](BytesView s, std::size_t i, bool isTree) -> int {
        if (i < s.size())
            return static_cast<std::uint8_t>(s[i]);
        if (i == s.size() && isTree)
            return '/';
        return -1;
    };
    // For example, tree "a" against blob "a.txt" gives '/' against '.' at i = 1, so "a.txt" sorts
    // first. Tree "a" against blob "a" gives '/' against -1, so the blob comes first.
    for (std::size_t i = common;; ++i) {
        const int x = next(a, i, aIsTree);
        const int y = next(b, i, bIsTree);
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

bool treeOrderLess(const TreeEntry& a, const TreeEntry& b) {
    return compareTreeNames(a.name, a.mode == FileMode::tree, b.name, b.mode == FileMode::tree) < 0;
}

void Tree::tooDeep(const ObjectId& id) {
    throw FormatError("the tree " + id.hex() + " is nested more than " + std::to_string(kMaxDepth) +
                      " levels deep");
}

TreeEntryView readTreeEntry(BytesView data, std::size_t& pos) {
    const auto space = data.find(' ', pos);
    if (space == BytesView::npos)
        throw FormatError("tree entry has no space after its mode");
    const auto mode = parseFileMode(data.substr(pos, space - pos));
    const auto nul = data.find('\0', space + 1);
    if (nul == BytesView::npos)
        throw FormatError("tree entry name is not NUL-terminated");
    // The subtraction cannot wrap because nul < size. Fewer than 20 bytes left after the NUL fail
    // here.
    if (data.size() - nul - 1 < ObjectId::kSize) {
        throw FormatError("tree entry is truncated before its name");
    }
    pos = nul + 1 + ObjectId::kSize;
    return {mode, data.substr(space + 1, nul - space - 1), ObjectId::fromBytes(data, nul + 1)};
}

Tree Tree::parse(BytesView data) {
    Tree tree;
    std::size_t pos = 0;
    // Empty content gives a tree with no entries. Each name is copied because the view points into
    // `data`.
    while (pos < data.size()) {
        const auto entry = readTreeEntry(data, pos);
        tree.entries.push_back({entry.mode, Bytes(entry.name), entry.id});
    }
    return tree;
}

Tree Tree::build(std::vector<TreeEntry> entries) {
    std::sort(entries.begin(), entries.end(), treeOrderLess);
    return Tree(std::move(entries));
}

Bytes Tree::content() const {
    Bytes out;
    std::size_t size = 0;
    for (const auto& e : entries)
        size += 8 + e.name.size() + ObjectId::kSize;
    out.reserve(size);
    for (const auto& e : entries) {
        out.append(modeText(e.mode));
        out += ' ';
        out.append(e.name);
        out += '\0';
        out.append(e.id.view());
    }
    return out;
}

}  // namespace veltrin
