/*
 * Opens a repository named by a path for use as a fetch source and lists its refs as a server
 * would advertise them, peeling annotated tags through the local peel helper.
 */
#include "git/fetch/local_remote.h"

#include "git/base/errors.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// Follows tag objects to what they name, for at most 100 steps; the result is set only when the
// starting id was a tag. A missing object or a non-tag stops the walk.
std::optional<ObjectId> peel(const Repository& repository, const ObjectId& id) {
    ObjectId current = id;
    bool isTag = false;
    for (int depth = 0; depth < 100; ++depth) {
        const auto raw = repository.objects().readRaw(current);
        if (!raw || raw->kind != ObjectKind::tag)
            break;
        current = Tag::parse(raw->content).target;
        isTag = true;
    }
    return isTag ? std::optional(current) : std::nullopt;
}

}  // namespace

Repository openLocalRemote(const std::string& location, const fs::path& base) {
    fs::path path(location);
    if (path.is_relative())
        path = base / path;
    path = fs::absolute(path).lexically_normal();
    auto same = [&](const fs::path& other) {
        std::error_code error;
        return fs::equivalent(other, path, error);
    };
    auto source = Repository::discover(path);
    // Discovery may find a repository in a parent folder; the equivalence checks accept it only
    // when the path itself is its Git directory or work tree, and a failing check counts as no
    // match.
    if (!source || !(same(source->gitDir()) || (source->workTree() && same(*source->workTree()))))
        throw StateError(location + " is not a repository");
    return std::move(*source);
}

std::vector<ListedRef> localRefs(const Repository& source) {
    std::vector<ListedRef> listed;
    const auto& refs = source.refs();
    if (const auto head = refs.resolve("HEAD"))
        listed.push_back({"HEAD", *head, std::nullopt});
    for (const auto& ref : refs.list("refs/")) {
        // Symbolic refs are resolved through the ref store, and one that does not resolve is left
        // out of the list.
        const auto id = ref.isSymbolic() ? refs.resolve(ref.name) : std::optional(*ref.id());
        if (id)
            listed.push_back({ref.name, *id, peel(source, *id)});
    }
    return listed;
}

}  // namespace veltrin
