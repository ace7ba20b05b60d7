// ls-files -s: prints each index entry as "<mode> <id> <stage>\t<path>",
// like git ls-files -s: inside a subfolder only the entries below it,
// with paths relative to it; paths quoted as git quotes them.
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int lsFilesCommand(CommandContext& context) {
    if (context.args != std::vector<std::string>{"-s"})
        throw UsageError("");
    auto repo = openWorkTreeRepository(context);
    const auto prefix = currentPrefix(repo, context);
    const auto index = repo.index();
    if (!index)
        return 0;
    auto entries = index->entries;
    std::stable_sort(entries.begin(), entries.end(), indexOrderLess);
    for (const auto& entry : entries) {
        std::string_view path = entry.path;
        if (!prefix.empty()) {
            if (!path.starts_with(prefix + "/"))
                continue;
            path.remove_prefix(prefix.size() + 1);
        }
        char mode[16];
        std::snprintf(mode, sizeof mode, "%06o", unsigned(entry.mode));
        context.out << mode << ' ' << entry.id.hex() << ' ' << int(entry.stage) << '\t'
                    << quotePath(path) << '\n';
    }
    return 0;
}

}  // namespace veltrin::tool
