// index-pack FILE.pack: writes FILE.idx beside the pack (under a temporary
// name renamed into place) and prints the pack's checksum, as
// `git index-pack FILE.pack` does.
#include <ostream>
#include <stdexcept>

#include "git/fs/git_fs.h"
#include "git/pack/pack_index_writer.h"
#include "git/pack/pack_indexer.h"
#include "tools/veltrin-git/pack_commands.h"

namespace veltrin::tool {

int indexPackCommand(CommandContext& context) {
    if (context.args.size() != 1)
        throw UsageError("");
    const auto packPath = resolvePath(context, context.args[0]);
    const auto& name = packPath.native();
    if (!name.ends_with(".pack"))
        throw std::runtime_error("packfile name '" + context.args[0] +
                                 "' does not end with '.pack'");
    auto result = PackIndexer(packPath).run();
    const auto index = PackIndexWriter::build(result.objects, result.checksum);
    const std::string base = name.substr(0, name.size() - 5);
    const auto temporary = GitFs::instance().file(base + ".idx.tmp");
    try {
        temporary.writeAsBytes(index, true);
        temporary.rename(base + ".idx");
    } catch (...) {
        if (temporary.exists())
            temporary.remove();
        throw;
    }
    context.out << result.checksum.hex() << '\n';
    return 0;
}

}  // namespace veltrin::tool
