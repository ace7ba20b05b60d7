// check-attr ATTR... -- PATH...: prints "<path>: <attr>: <value>" for each
// path and attribute in the order given, the value being "set", "unset",
// "unspecified" or the attribute's text, like git check-attr. Rules come
// from core.attributesFile, info/attributes and the top-level
// .gitattributes.
#include <algorithm>
#include <ostream>

#include "git/worktree/attributes.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

namespace {

std::string valueText(const AttributeMap& attributes, const std::string& name) {
    const auto it = attributes.find(name);
    if (it == attributes.end() || std::holds_alternative<std::monostate>(it->second))
        return "unspecified";
    if (const auto* set = std::get_if<bool>(&it->second))
        return *set ? "set" : "unset";
    return std::get<std::string>(it->second);
}

}  // namespace

int checkAttrCommand(CommandContext& context) {
    const auto& args = context.args;
    const auto separator = std::find(args.begin(), args.end(), "--");
    if (separator == args.end() || separator == args.begin() || separator + 1 == args.end())
        throw UsageError("");
    auto repo = openWorkTreeRepository(context);
    const auto& attributes = repo.attributes();
    for (auto pathArg = separator + 1; pathArg != args.end(); ++pathArg) {
        const auto map = attributes.forPath(workTreePath(repo, context, *pathArg));
        for (auto name = args.begin(); name != separator; ++name)
            context.out << quotePath(*pathArg) << ": " << *name << ": " << valueText(map, *name)
                        << '\n';
    }
    return 0;
}

}  // namespace veltrin::tool
