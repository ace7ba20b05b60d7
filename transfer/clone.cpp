#include "transfer/clone.h"

#include <exception>
#include <vector>

#include "git/checkout/checkout.h"
#include "git/fetch/fetch_result.h"
#include "git/fetch/local_remote.h"
#include "git/remote/git_url.h"
#include "git/remote/remote_store.h"
#include "git/repository/branches.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "transfer/fetch.h"
#include "transfer/object_folder_copy.h"

namespace veltrin {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeads = "refs/heads/";

// The URL "origin" records: never a password; a relative local path as the
// absolute path it names from here, since later fetches run from the new
// work tree.
std::string recordedUrl(const std::string& url) {
    if (const auto parsed = GitUrl::parse(url))
        return parsed->withoutPassword();
    if (Remote::isLocalUrl(url) && !hasUrlScheme(url) && !fs::path(url).is_absolute()) {
        auto path = fs::absolute(url).lexically_normal().string();
        while (path.size() > 1 && path.ends_with('/'))
            path.pop_back();
        return path;
    }
    return url;
}

// The branch to create among the advertised branches: the remote's default
// branch, else main, else master, else the first; nothing without branches.
std::optional<std::string> chosenBranch(const FetchResult& fetched) {
    std::vector<std::string> branches;
    for (const auto& [name, id] : fetched.advertised)
        if (name.starts_with(kHeads))
            branches.push_back(name);
    if (branches.empty())
        return std::nullopt;
    const auto has = [&](const std::string& name) {
        return std::find(branches.begin(), branches.end(), name) != branches.end();
    };
    if (fetched.defaultBranch && has(*fetched.defaultBranch))
        return fetched.defaultBranch;
    for (const char* fallback : {"refs/heads/main", "refs/heads/master"})
        if (has(fallback))
            return fallback;
    return branches.front();
}

// The commit `branch` starts at: its tracking ref's value, else the
// advertised object when it is here.
std::optional<ObjectId> tipOf(Repository& repository, const Remote& remote,
                              const FetchResult& fetched, const std::string& branch) {
    if (const auto tracking = remote.trackingRefFor(branch))
        if (const auto id = repository.refs().resolve(*tracking))
            return id;
    const auto advertised = fetched.advertised.find(branch);
    if (advertised != fetched.advertised.end() && repository.objects().contains(advertised->second))
        return advertised->second;
    return std::nullopt;
}

// Points refs/remotes/origin/HEAD at the tracking ref of the remote's
// default branch, as `git clone` leaves it.
void recordRemoteHead(Repository& repository, const Remote& remote, const FetchResult& fetched) {
    if (!fetched.defaultBranch)
        return;
    const auto tracking = remote.trackingRefFor(*fetched.defaultBranch);
    if (!tracking || !repository.refs().resolve(*tracking))
        return;
    repository.refs().writeAtomically("refs/remotes/" + remote.name + "/HEAD",
                                      "ref: " + *tracking + "\n");
}

// Creates the chosen branch, makes HEAD point to it, sets its upstream and
// checks it out with force.
CloneResult adoptFetchedBranches(Repository& repository, const Remote& remote,
                                 const FetchResult& fetched) {
    CloneResult result;
    result.objectCount = fetched.objectCount;
    auto& refs = repository.refs();
    recordRemoteHead(repository, remote, fetched);
    const auto branch = chosenBranch(fetched);
    if (!branch) {
        result.empty = true;
        if (fetched.defaultBranch && fetched.defaultBranch->starts_with(kHeads))
            refs.writeSymbolic(*fetched.defaultBranch);
        return result;
    }
    const auto tip = tipOf(repository, remote, fetched, *branch);
    if (!tip)
        return result;
    // HEAD first, so the branch's first entry is also HEAD's.
    refs.writeSymbolic(*branch);
    refs.write(*branch, *tip, "clone: from " + remote.url);
    setUpstream(repository, branch->substr(kHeads.size()), remote.name, *branch);
    result.branch = branch;
    const auto [peeled, kind] = peelToId(repository, *tip);
    if (kind == ObjectKind::commit) {
        const auto tree = treeOfObject(repository, peeled);
        if (tree)
            checkoutTree(repository, tree->id(), /*force=*/true);
    }
    return result;
}

// A clone from a local path (not a file:// URL) starts from the source's
// own object files, linked or copied, as `git clone <path>` does: the fetch
// that follows finds every object here and only writes the refs. A shallow
// source goes through the fetch alone, as with git. Answers the objects
// taken (0 when none).
std::uint64_t takeLocalObjects(Repository& repository, const Remote& origin,
                               const FetchOptions& options) {
    if (!origin.isLocal() || hasUrlScheme(origin.url))
        return 0;
    auto source =
        openLocalRemote(origin.localPath(), repository.workTree().value_or(repository.gitDir()));
    const auto sourceObjects = source.objects().directory();
    const bool shallow = fs::exists(source.commonDir() / "shallow");
    source.close();
    if (shallow)
        return 0;
    const auto copied =
        copyObjectFolder(sourceObjects, repository.objects().directory(), options.cancellation);
    // Opened again: the store lists its packs and alternates when it opens.
    const auto gitDir = repository.gitDir();
    const auto workTree = repository.workTree();
    repository.close();
    repository = Repository::at(gitDir, workTree);
    std::uint64_t count = copied.looseObjects;
    for (const auto& pack : repository.objects().packs())
        count += pack->index().count();
    return count;
}

// Steps 2 to 5 of a clone into the new, empty `repository`.
QCoro::Task<CloneResult> fetchIntoNewRepository(Repository& repository, const std::string& url,
                                                const std::optional<Credentials>& credentials,
                                                const FetchOptions& options) {
    RemoteStore(repository.commonDir()).add("origin", recordedUrl(url));
    repository.reloadConfig();
    const auto remote = RemoteStore(repository.commonDir()).named("origin");
    if (!remote)
        throw StateError("the remote origin could not be read back");
    auto fetchCredentials = credentials;
    const auto fromUrl = splitCredentials(url).first;
    if (!fetchCredentials && fromUrl && !fromUrl->password.empty())
        fetchCredentials = fromUrl;
    const auto settings = TransferSettings::fromEnvironment(&repository.config());
    const Remote origin = *remote;
    const auto taken = takeLocalObjects(repository, origin, options);
    FetchResult fetched = co_await fetch(repository, origin, fetchCredentials, settings, options);
    fetched.objectCount += taken;
    co_return adoptFetchedBranches(repository, origin, fetched);
}

}  // namespace

std::optional<std::string> CloneResult::branchName() const {
    if (!branch)
        return std::nullopt;
    return branch->starts_with(kHeads) ? branch->substr(kHeads.size()) : *branch;
}

QCoro::Task<CloneResult> clone(const std::string& url, const fs::path& destination,
                               const std::optional<Credentials>& credentials,
                               const FetchOptions& options) {
    // Refuses before anything is written; nothing to clean up then.
    const CloneDestination target(destination);
    std::optional<Repository> repository;
    std::exception_ptr failure;
    CloneResult result;
    try {
        repository.emplace(Repository::init(target.path()));
        result = co_await fetchIntoNewRepository(*repository, url, credentials, options);
        result.path = target.path();
    } catch (...) {
        failure = std::current_exception();
    }
    if (repository)
        repository->close();
    repository.reset();
    if (failure) {
        target.cleanUp();
        std::rethrow_exception(failure);
    }
    co_return result;
}

}  // namespace veltrin
