/*
 * Gives each Revision its button label and editability, and hashes it for unordered containers:
 * the kind's hash is the seed, mixed with the optional name's hash through shifts of that seed.
 */
#include "app/worker/revision.h"

#include <functional>

namespace veltrin {

bool isEditable(RevisionKind kind) {
    return kind == RevisionKind::workingTree;
}

std::string Revision::label() const {
    switch (kind) {
        case RevisionKind::workingTree:
            return "Working tree";
        case RevisionKind::head:
            return "HEAD";
        case RevisionKind::branch:
            return name.value_or("");
    }
    // Reached only with a kind value outside the three enumerators.
    return "";
}

}  // namespace veltrin

std::size_t std::hash<veltrin::Revision>::operator()(
    const veltrin::Revision& revision) const noexcept {
    std::size_t seed = std::hash<int>()(static_cast<int>(revision.kind));
    const std::size_t name = std::hash<std::optional<std::string>>()(revision.name);
    return seed ^ (name + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
