/*
 * Renders one reference update as short text and filters a fetch result's updates down to those
 * whose value moved.
 */
#include "git/fetch/fetch_result.h"

namespace veltrin {

std::string RefUpdate::toString() const {
    const auto shortHex = [](const ObjectId& id) { return id.hex().substr(0, 8); };
    return ref + " " + (from ? shortHex(*from) + ".." : std::string("new")) + shortHex(to);
}

std::vector<RefUpdate> FetchResult::changed() const {
    std::vector<RefUpdate> out;
    for (const auto& update : updates)
        if (update.changed())
            out.push_back(update);
    return out;
}

}  // namespace veltrin
