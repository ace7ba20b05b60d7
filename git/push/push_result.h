// PushStatus and PushResult: what a push did to each ref it sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

struct PushStatus {
    std::string ref;
    std::optional<ObjectId> from;  // nothing when the ref was new there
    ObjectId to;
    std::optional<std::string> rejected;  // the reason; nothing when made
    bool forced = false;                  // not a fast-forward

    // "<ref> rejected: <reason>", or "<ref> <8 hex>..<8 hex>" /
    // "<ref> [new] <8 hex>", followed by " (forced)" when forced.
    std::string toString() const;
    friend bool operator==(const PushStatus&, const PushStatus&) = default;
};

struct PushResult {
    std::vector<PushStatus> statuses;  // sorted by ref
    std::uint64_t objectCount = 0;     // objects sent

    std::vector<PushStatus> rejected() const;
    std::vector<PushStatus> updated() const;
};

// Sorts `statuses` by ref name into a result.
PushResult pushResultOf(std::vector<PushStatus> statuses, std::uint64_t objectCount);

}  // namespace veltrin
