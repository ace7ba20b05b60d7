// hash-object [-t KIND] FILE: prints the id the file would have as an
// object, like git hash-object (nothing is written).
#include <ostream>

#include "git/objects/git_object.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int hashObjectCommand(CommandContext& context) {
    ObjectKind kind = ObjectKind::blob;
    std::optional<std::string> file;
    const auto& args = context.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-t" && i + 1 < args.size()) {
            kind = objectKindByName(args[++i]);
        } else if (!file && !args[i].empty() && args[i][0] != '-') {
            file = args[i];
        } else {
            throw UsageError("");
        }
    }
    if (!file)
        throw UsageError("");
    const auto content = readWholeFile(resolvePath(context, *file));
    if (kind != ObjectKind::blob)
        GitObject::parse(kind, content);
    context.out << hashObject(kind, content).hex() << "\n";
    return 0;
}

}  // namespace veltrin::tool
