// Merges pairs of commits as `merge` does, without a work tree: the same
// merge bases, recursive base tree and path merge, the clean result written
// as a tree. bench/merge_replay.py compares the answers with `git
// merge-tree --write-tree`.
//
//   build/release/bench/merge_replay REPOSITORY < pairs
//
// Each input line holds two commit ids, ours and theirs; each output line
// is "clean TREE", "conflicted" followed by the conflicted paths (tab
// separated), or "up-to-date", "fast-forward" or "unrelated" when `merge`
// would not merge trees at all.
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "git/merge/merge_base.h"
#include "git/merge/merged_tree.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"

namespace {

using namespace veltrin;

std::string replay(const Repository& repository, const ObjectId& ours, const ObjectId& theirs) {
    const auto bases = mergeBases(repository, ours, theirs);
    if (ours == theirs || std::find(bases.begin(), bases.end(), theirs) != bases.end())
        return "up-to-date";
    if (bases.size() == 1 && bases.front() == ours)
        return "fast-forward";
    if (bases.empty())
        return "unrelated";
    const auto& objects = repository.objects();
    const auto treeOf = [&](const ObjectId& commit) {
        return flatTreeOf(objects, objects.readTyped<Commit>(commit).tree);
    };
    const auto base = recursiveMergeBase(repository, {ours}, {theirs});
    const auto plan =
        mergePaths(objects, flatTreeOf(objects, base.tree), treeOf(ours), treeOf(theirs));
    if (plan.conflicts.empty())
        return "clean " + writeFlatTree(objects, plan.merged).hex();
    std::string line = "conflicted";
    for (const auto& conflict : plan.conflicts)
        line += "\t" + conflict.path;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: merge_replay REPOSITORY < pairs\n";
        return 2;
    }
    try {
        const auto repository = Repository::discover(argv[1]);
        if (!repository) {
            std::cerr << "no repository at " << argv[1] << "\n";
            return 1;
        }
        for (std::string line; std::getline(std::cin, line);) {
            std::istringstream words(line);
            std::string ours, theirs;
            words >> ours >> theirs;
            std::cout << replay(*repository, ObjectId::fromHex(ours), ObjectId::fromHex(theirs))
                      << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
