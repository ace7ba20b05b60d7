/*
 * Answers a LoadSubmodule request by resolving the requested revision when there is an expression
 * for it, listing that revision's submodules and copying the one at the request's path into a
 * SubmoduleData. Each refusal here is a reply built by failed, with only path, name and error set;
 * a missing repository still throws from the cache. openPath is set only for a checked-out
 * submodule in a repository with a work tree, after its path passed the unsafe-path check.
 */
#include "app/worker/submodule_handlers.h"

#include "app/worker/browsing_handlers.h"
#include "git/repository/revision_resolver.h"
#include "git/submodule/submodule.h"

namespace veltrin {

namespace {

// The undescribed case and any value outside the enumerators both end at undescribed.
SubmoduleStatus statusOf(SubmoduleState state) {
    switch (state) {
        case SubmoduleState::notInitialised:
            return SubmoduleStatus::notInitialised;
        case SubmoduleState::current:
            return SubmoduleStatus::current;
        case SubmoduleState::moved:
            return SubmoduleStatus::moved;
        case SubmoduleState::undescribed:
            break;
    }
    return SubmoduleStatus::undescribed;
}

std::optional<std::string> hexOf(const std::optional<ObjectId>& id) {
    if (!id)
        return std::nullopt;
    return id->hex();
}

SubmoduleData failed(const std::string& path, std::string error) {
    SubmoduleData data;
    data.path = path;
    data.name = path;
    data.error = std::move(error);
    return data;
}

}  // namespace

SubmoduleData SubmoduleHandlers::_submodule(const LoadSubmodule& request) {
    auto& repository = cache_.repository(request.repository);
    std::optional<ObjectId> revision;
    // When revisionExpression gives none, revision stays empty and submodulesOf is called with
    // nullopt.
    if (const auto expression = revisionExpression(request.revision)) {
        revision = resolveRevision(repository, *expression);
        if (!revision)
            return failed(request.path, *expression + " names nothing here");
    }
    const auto submodules = submodulesOf(repository, revision);
    const auto found = std::find_if(submodules.begin(), submodules.end(),
                                    [&](const Submodule& s) { return s.path == request.path; });
    if (found == submodules.end())
        return failed(request.path, "no submodule is recorded at this path");
    if (auto unsafe = unsafeSubmodulePathReason(repository, found->path))
        return failed(request.path, std::move(*unsafe));

    SubmoduleData data;
    data.path = found->path;
    data.name = found->name;
    data.url = found->url;
    data.branch = found->branch;
    data.recorded = hexOf(found->recorded);
    data.checkedOut = hexOf(found->checkedOut);
    data.status = statusOf(found->state);
    // Example: work tree /repo and path libs/x give /repo/libs/x; lexically_normal drops any . or
    // .. steps.
    if (found->checkedOut && repository.workTree())
        data.openPath = (*repository.workTree() / std::filesystem::path(found->path))
                            .lexically_normal()
                            .string();
    return data;
}

}  // namespace veltrin
