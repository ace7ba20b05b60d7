// Ref: a named reference and what it points to, either an object id
// (DirectRef) or another reference (SymbolicRef).
#pragma once

#include <string>
#include <variant>

#include "git/objects/object_id.h"

namespace veltrin {

struct DirectRef {
    ObjectId id;
    friend bool operator==(const DirectRef&, const DirectRef&) = default;
};

struct SymbolicRef {
    std::string ref;  // full name of the reference pointed to
    friend bool operator==(const SymbolicRef&, const SymbolicRef&) = default;
};

using RefTarget = std::variant<DirectRef, SymbolicRef>;

// The id's hex for a direct target, "ref: " + name for a symbolic one.
std::string toString(const RefTarget& target);

struct Ref {
    std::string name;  // full name, such as "HEAD" or "refs/heads/main"
    RefTarget target;

    bool isSymbolic() const { return std::holds_alternative<SymbolicRef>(target); }
    // The id of a direct reference; nullptr for a symbolic one.
    const ObjectId* id() const;
    // The name pointed to by a symbolic reference; nullptr for a direct one.
    const std::string* symbolicTarget() const;
    // The name without the first of "refs/heads/", "refs/tags/",
    // "refs/remotes/" it starts with; the full name when none matches.
    std::string shortName() const;
    // name + " -> " + the target's text.
    std::string toString() const;

    friend bool operator==(const Ref&, const Ref&) = default;
};

}  // namespace veltrin
