/*
 * Maps each object kind to its Git type name and back, matching a name exactly and
 * case-sensitively.
 */
#include "git/objects/object_kind.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin {

std::string_view typeName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::blob: return "blob";
        case ObjectKind::tree: return "tree";
        case ObjectKind::commit: return "commit";
        case ObjectKind::tag: return "tag";
    }
    // Reached only for a value outside the four enumerators, and such a value reads as "blob".
    return "blob";
}

ObjectKind objectKindByName(std::string_view name) {
    if (name == "blob") return ObjectKind::blob;
    if (name == "tree") return ObjectKind::tree;
    if (name == "commit") return ObjectKind::commit;
    if (name == "tag") return ObjectKind::tag;
    throw FormatError("unknown object kind \"" + std::string(name) + "\"");
}

}  // namespace veltrin
