/*
 * Renders reference targets and reports what a Ref points to by checking which variant alternative
 * it holds.
 */
#include "git/refs/ref.h"

namespace veltrin {

std::string toString(const RefTarget& target) {
    if (const auto* direct = std::get_if<DirectRef>(&target))
        return direct->id.hex();
    // The target is not direct, so the variant holds the symbolic alternative and std::get cannot
    // throw.
    return "ref: " + std::get<SymbolicRef>(target).ref;
}

const ObjectId* Ref::id() const {
    const auto* direct = std::get_if<DirectRef>(&target);
    return direct ? &direct->id : nullptr;
}

const std::string* Ref::symbolicTarget() const {
    const auto* symbolic = std::get_if<SymbolicRef>(&target);
    return symbolic ? &symbolic->ref : nullptr;
}

std::string Ref::shortName() const {
    // "refs/remotes/origin/main" gives "origin/main"; a name such as "HEAD" comes back whole.
    for (const std::string_view prefix : {"refs/heads/", "refs/tags/", "refs/remotes/"}) {
        if (name.starts_with(prefix))
            return name.substr(prefix.size());
    }
    return name;
}

std::string Ref::toString() const {
    return name + " -> " + veltrin::toString(target);
}

}  // namespace veltrin
