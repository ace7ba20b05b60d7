/*
 * Turns a remote's advertisement into what a fetch wants, lists and writes. trackingRefs maps
 * names through the remote's refspecs and throws on unsafe ones. wantsFor and applyFetchedRefs
 * both call it first, so such a name fails either of them before it wants or writes anything.
 * applyFetchedRefs must follow the object transfer, since it skips each ref whose object is
 * absent.
 */
#include "git/fetch/fetched_refs.h"

#include <algorithm>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/refs/ref_name.h"
#include "git/repository/repository.h"

namespace veltrin {
namespace {

constexpr std::string_view kTags = "refs/tags/";

// Tags the refspecs do not map, with safe names, that no local tag has.
std::vector<const ListedRef*> tagsToFollow(const Repository& repository, const Remote& remote,
                                           const std::vector<ListedRef>& advertised) {
    std::vector<const ListedRef*> tags;
    for (const auto& ref : advertised) {
        // Peeled "^{}" lines, unsafe names and tags the refspecs already map are left out; the
        // mapped ones are handled as tracking refs.
        if (!ref.name.starts_with(kTags) || ref.name.ends_with("^{}") || !isSafeRefName(ref.name) ||
            remote.trackingRefFor(ref.name))
            continue;
        // Only tags with no local ref of that name follow, so an existing local tag is never
        // moved.
        if (!repository.refs().read(ref.name))
            tags.push_back(&ref);
    }
    return tags;
}

}  // namespace

std::vector<std::pair<const ListedRef*, std::string>> trackingRefs(
    const Remote& remote, const std::vector<ListedRef>& advertised) {
    std::vector<std::pair<const ListedRef*, std::string>> mapped;
    for (const auto& ref : advertised) {
        auto local = remote.trackingRefFor(ref.name);
        if (!local)
            continue;
        // For example the refspec refs/heads/main:HEAD maps to "HEAD", which is not under refs/,
        // so the whole call throws.
        if (!isSafeRefName(ref.name) || !local->starts_with("refs/") || !isSafeRefName(*local))
            throw FormatError("refusing to fetch " + ref.name + " into " + *local +
                              ": not a safe reference name");
        // The pairs point into advertised, which must outlive the result.
        mapped.emplace_back(&ref, std::move(*local));
    }
    return mapped;
}

std::vector<ObjectId> wantsFor(const Repository& repository, const Remote& remote,
                               const std::vector<ListedRef>& advertised) {
    std::vector<ObjectId> wants;
    std::unordered_set<ObjectId> seen;
    const auto& objects = repository.objects();
    auto want = [&](const ObjectId& id) {
        // Present objects are never wanted, and seen keeps an id shared by several refs to one
        // entry.
        if (!objects.contains(id) && seen.insert(id).second)
            wants.push_back(id);
    };
    for (const auto& [ref, local] : trackingRefs(remote, advertised))
        want(ref->id);
    // A tag whose target is here already: the server will not include it
    // by itself, so ask for it.
    for (const auto* tag : tagsToFollow(repository, remote, advertised))
        if (objects.contains(tag->peeled.value_or(tag->id)))
            want(tag->id);
    return wants;
}

std::vector<std::string> lsRefsPrefixes(const Remote& remote) {
    std::vector<std::string> prefixes{std::string(kTags), "HEAD"};
    for (const auto& refSpec : remote.effectiveFetchSpecs()) {
        auto source = refSpec.source;
        if (source.ends_with("*"))
            source.pop_back();
        prefixes.push_back(std::move(source));
    }
    std::sort(prefixes.begin(), prefixes.end());
    prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
    return prefixes;
}

std::vector<RefUpdate> applyFetchedRefs(Repository& repository, const Remote& remote,
                                        const std::vector<ListedRef>& advertised) {
    auto& refs = repository.refs();
    const auto& objects = repository.objects();
    const auto mapped = trackingRefs(remote, advertised);
    const auto tags = tagsToFollow(repository, remote, advertised);
    std::vector<RefUpdate> updates;
    for (const auto& [ref, local] : mapped) {
        if (!objects.contains(ref->id))
            continue;
        const auto current = refs.resolve(local);
        // An absent ref compares unequal and is written; an equal one is not written but is still
        // reported below with from equal to to, which FetchResult::changed filters out.
        if (current != ref->id)
            // Compare-and-swap: a ref another program moved meanwhile is
            // reported, not overwritten.
            refs.write(local, ref->id,
                       "fetch " + remote.name + (current ? ": fast-forward" : ": storing head"),
                       RefExpectation{current});
        updates.push_back({local, current, ref->id});
    }
    for (const auto* tag : tags) {
        // The tag object must have arrived, and the local name is checked again right before
        // writing.
        if (!objects.contains(tag->id) || refs.read(tag->name))
            continue;
        // Written without a reflog message, expecting the name to be absent.
        refs.write(tag->name, tag->id, std::nullopt, RefExpectation{std::nullopt});
        updates.push_back({tag->name, std::nullopt, tag->id});
    }
    // Tracking refs and tags come out in one order by local name.
    std::sort(updates.begin(), updates.end(),
              [](const RefUpdate& a, const RefUpdate& b) { return a.ref < b.ref; });
    return updates;
}

std::map<std::string, ObjectId> advertisedMap(const std::vector<ListedRef>& advertised) {
    std::map<std::string, ObjectId> map;
    // A name listed twice keeps its last id.
    for (const auto& ref : advertised)
        map[ref.name] = ref.id;
    return map;
}

}  // namespace veltrin
