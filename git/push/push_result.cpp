/*
 * Builds the per-ref report of a push. pushResultOf orders the statuses by ref name and pairs them
 * with the object count. rejected() and updated() split that list by whether a reason is present,
 * and each keeps the sorted order.
 */
#include "git/push/push_result.h"

#include <algorithm>

namespace veltrin {

std::string PushStatus::toString() const {
    // A rejected status shows only its reason, never ids or the forced mark.
    if (rejected)
        return ref + " rejected: " + *rejected;
    // Keeps the first eight hex digits of each id.
    const auto shortHex = [](const ObjectId& id) { return id.hex().substr(0, 8); };
    return ref + " " + (from ? shortHex(*from) + ".." : std::string("[new] ")) + shortHex(to) +
           (forced ? " (forced)" : "");
}

std::vector<PushStatus> PushResult::rejected() const {
    std::vector<PushStatus> out;
    std::copy_if(statuses.begin(), statuses.end(), std::back_inserter(out),
                 [](const PushStatus& status) { return status.rejected.has_value(); });
    return out;
}

std::vector<PushStatus> PushResult::updated() const {
    std::vector<PushStatus> out;
    std::copy_if(statuses.begin(), statuses.end(), std::back_inserter(out),
                 [](const PushStatus& status) { return !status.rejected; });
    return out;
}

PushResult pushResultOf(std::vector<PushStatus> statuses, std::uint64_t objectCount) {
    // stable_sort keeps statuses for the same ref in the order they were given.
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const PushStatus& a, const PushStatus& b) { return a.ref < b.ref; });
    return {std::move(statuses), objectCount};
}

}  // namespace veltrin
