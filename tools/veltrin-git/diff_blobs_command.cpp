// diff-blobs OLD NEW: the text diff of two blobs, each named by a revision
// expression (an id, REV:PATH, ...), printed as unified hunks ("@@ -a,b
// +c,d @@" and the lines), or "Binary files differ". Nothing for equal
// contents.
#include <ostream>
#include <stdexcept>

#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int diffBlobsCommand(CommandContext& context) {
    if (context.args.size() != 2)
        throw UsageError("");
    const auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    std::optional<ObjectId> ids[2];
    for (int i = 0; i < 2; ++i) {
        ids[i] = resolveRevision(*repo, context.args[std::size_t(i)]);
        if (!ids[i])
            throw std::runtime_error("invalid object name '" + context.args[std::size_t(i)] + "'.");
    }
    const auto diff = diffBlobs(*repo, ids[0], ids[1]);
    const auto text = diff.toString();
    if (!text.empty())
        context.out << text << "\n";
    return 0;
}

}  // namespace veltrin::tool
