// ObjectKind: blob, tree, commit, tag, each with its Git type name.
#pragma once

#include <string_view>

namespace veltrin {

enum class ObjectKind { blob, tree, commit, tag };

std::string_view typeName(ObjectKind kind);
// The kind whose type name is exactly `name`; FormatError
// "unknown object kind \"<name>\"" otherwise.
ObjectKind objectKindByName(std::string_view name);

}  // namespace veltrin
