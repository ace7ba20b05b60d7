// The protocol version 0 ref advertisement: "<id> <name>" lines, the first
// followed by a NUL byte and the server's capabilities.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

struct AdvertisementLine {
    std::string name;
    std::string idText;
    std::vector<std::string> capabilities;
};

// One data line's payload split into name, id text and capabilities.
// FormatError "advertisement line has no ref path" (with the line text as
// source) when the text before the NUL has no space.
AdvertisementLine parseAdvertisement(BytesView payload);

struct AdvertisedRef {
    std::string name;  // "refs/tags/v1^{}" for a peeled tag
    ObjectId id;
};

struct Advertisement {
    std::set<std::string> capabilities;
    // Every ref, peeled lines left out; a later line for a name wins.
    std::map<std::string, ObjectId> refs;
    // The target of "symref=HEAD:<target>" on the first line, if any.
    std::optional<std::string> defaultBranch;
    // Every line in the server's order, peeled lines included, without the
    // empty repository's "capabilities^{}" line.
    std::vector<AdvertisedRef> lines;
};

// Reads a whole advertisement (smart HTTP's "# service=" line and special
// lines skipped). FormatError for bad framing, lines or ids; StateError
// "the server reported: <text>" for an "ERR" line.
Advertisement readAdvertisement(BytesView bytes);

}  // namespace veltrin
