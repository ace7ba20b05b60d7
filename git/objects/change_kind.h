// ChangeKind: how one path differs between two states (status, tree diff).
#pragma once

namespace veltrin {

enum class ChangeKind { added, deleted, modified, typeChanged, renamed };

}  // namespace veltrin
