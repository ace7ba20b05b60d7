/*
 * Fills the stat fields of chosen index entries from a single statAll call over their paths.
 * stats[i] belongs to the entry at positions[i], and entries whose path is neither a regular file
 * nor a link keep their old values.
 */
#include "git/checkout/index_stat.h"

#include <cstdint>
#include <string_view>

#include "git/worktree/work_tree_scan.h"

namespace veltrin {

void takeStatData(const std::string& top, std::vector<IndexEntry>& entries,
                  const std::vector<std::size_t>& positions) {
    std::vector<std::string_view> paths;
    paths.reserve(positions.size());
    for (const auto at : positions)
        paths.push_back(entries[at].path);
    const auto stats = statAll(top, paths);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const auto& st = stats[i];
        if (st.kind != PathKind::regular && st.kind != PathKind::link)
            continue;
        auto& row = entries[positions[i]];
        // ctime is set from the mtime. Both times and the size are cut to 32 bits.
        row.ctimeSeconds = row.mtimeSeconds = std::uint32_t(st.mtimeSeconds);
        row.size = std::uint32_t(st.size);
    }
}

}  // namespace veltrin
