// FetchResult and RefUpdate: what a fetch brought and which local
// references it set.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

struct RefUpdate {
    std::string ref;               // the local reference
    std::optional<ObjectId> from;  // nothing when it did not exist
    ObjectId to;

    // "<ref> <8 hex of from>..<8 hex of to>", or "<ref> new<8 hex of to>".
    std::string toString() const;
    bool changed() const { return from != to; }
    friend bool operator==(const RefUpdate&, const RefUpdate&) = default;
};

// One reference as the remote advertised it.
struct ListedRef {
    std::string name;  // "refs/heads/main", "HEAD", ...
    ObjectId id;
    std::optional<ObjectId> peeled;  // what an annotated tag finally names
};

struct FetchResult {
    // Tracking refs mapped by the refspecs whose object is present, and the
    // tags followed, sorted by local name.
    std::vector<RefUpdate> updates;
    std::uint64_t objectCount = 0;
    std::map<std::string, ObjectId> advertised;
    std::optional<std::string> defaultBranch;

    std::vector<RefUpdate> changed() const;
};

}  // namespace veltrin
