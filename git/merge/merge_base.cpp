/*
 * Finds merge bases by walking each side's whole ancestry depth-first through a GraphReader,
 * keeping the left walk's commits that the right walk also reached, and dropping any common commit
 * that is a parent of another common commit. recursiveMergeBase turns those bases into one base
 * tree: a single base gives its own tree, and several are folded together with mergeToTree. The
 * base tree for each fold comes from a recursive call one level deeper, and recursion stops at
 * kMaxBaseDepth. The Repository overloads only wrap a GraphReader over the commit-graph and object
 * store.
 */
#include "git/merge/merge_base.h"

#include <unordered_set>

#include "git/graph/graph_reader.h"
#include "git/merge/merged_tree.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

// Depth at which recursiveMergeBase stops folding bases and takes the first base's tree as it is,
// bounding the work on deeply nested criss-cross histories.
constexpr int kMaxBaseDepth = 8;

// Every commit reachable from `starts`, themselves included, in depth-first
// order with first parents first.
std::vector<ObjectId> ancestorsOf(GraphReader& reader, const std::vector<ObjectId>& starts) {
    std::vector<ObjectId> order;
    std::unordered_set<ObjectId> seen;
    // Pushed in reverse so the first start is popped first; the parents are reversed for the same
    // reason, which puts first parents first in `order`.
    std::vector<ObjectId> stack(starts.rbegin(), starts.rend());
    while (!stack.empty()) {
        const auto id = stack.back();
        stack.pop_back();
        // A commit can be pushed twice before it is popped, because the check below only sees
        // commits already visited, so this insert is what keeps each commit once in `order`.
        if (!seen.insert(id).second)
            continue;
        order.push_back(id);
        // A commit the reader cannot give yields no node: it stays in `order` but the walk does
        // not go past it.
        if (const auto& node = reader[id]) {
            for (auto parent = node->parents.rbegin(); parent != node->parents.rend(); ++parent) {
                if (!seen.count(*parent))
                    stack.push_back(*parent);
            }
        }
    }
    return order;
}

ObjectId treeOfCommit(const Repository& repository, const ObjectId& commit) {
    return repository.objects().readTyped<Commit>(commit).tree;
}

}  // namespace

std::vector<ObjectId> mergeBasesOf(GraphReader& reader, const std::vector<ObjectId>& lefts,
                                   const std::vector<ObjectId>& rights) {
    const auto leftOrder = ancestorsOf(reader, lefts);
    const auto rightOrder = ancestorsOf(reader, rights);
    // Only the right side needs a lookup set; the result takes its order from the left walk.
    const std::unordered_set<ObjectId> rightSet(rightOrder.begin(), rightOrder.end());
    std::vector<ObjectId> common;
    for (const auto& id : leftOrder) {
        if (rightSet.count(id))
            common.push_back(id);
    }
    // The common set holds every ancestor of each of its commits, so a
    // common commit that another one reaches is the parent of a common
    // commit: one pass over the parents finds all the redundant ones.
    const std::unordered_set<ObjectId> commonSet(common.begin(), common.end());
    // For example, if `common` holds M and its parent P, P is reached from M and is dropped from
    // the bases.
    std::unordered_set<ObjectId> redundant;
    for (const auto& id : common) {
        if (const auto& node = reader[id]) {
            for (const auto& parent : node->parents) {
                if (commonSet.count(parent))
                    redundant.insert(parent);
            }
        }
    }
    std::vector<ObjectId> bases;
    for (const auto& id : common) {
        if (!redundant.count(id))
            bases.push_back(id);
    }
    return bases;
}

std::vector<ObjectId> mergeBasesOf(const Repository& repository, const std::vector<ObjectId>& lefts,
                                   const std::vector<ObjectId>& rights) {
    GraphReader reader(repository.commitGraph(), repository.objects());
    return mergeBasesOf(reader, lefts, rights);
}

std::vector<ObjectId> mergeBases(const Repository& repository, const ObjectId& a,
                                 const ObjectId& b) {
    return mergeBasesOf(repository, {a}, {b});
}

MergeBase recursiveMergeBase(const Repository& repository, const std::vector<ObjectId>& lefts,
                             const std::vector<ObjectId>& rights, int depth) {
    const auto bases = mergeBasesOf(repository, lefts, rights);
    if (bases.empty())
        return {};
    // Whatever the number of bases, the first one's tree is the starting point of the fold.
    auto tree = treeOfCommit(repository, bases.front());
    if (bases.size() == 1 || depth >= kMaxBaseDepth)
        return {tree};
    const auto& objects = repository.objects();
    // `merged` holds the bases folded so far; the base tree for folding in the next one is the
    // recursive base of all of them against it.
    std::vector<ObjectId> merged{bases.front()};
    for (std::size_t i = 1; i < bases.size(); ++i) {
        const auto& next = bases[i];
        const auto baseTree = recursiveMergeBase(repository, merged, {next}, depth + 1).tree;
        // Arguments are the base tree, the fold so far and the next base's tree; with bases A, B,
        // C this merges A with B over base(A, B), then that result with C over base({A, B}, C).
        tree = mergeToTree(objects, flatTreeOf(objects, baseTree), flatTreeOf(objects, tree),
                           flatTreeOf(objects, treeOfCommit(repository, next)));
        merged.push_back(next);
    }
    return {tree};
}

}  // namespace veltrin
