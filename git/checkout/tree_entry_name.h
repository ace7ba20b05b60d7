// Names of tree entries are outside data: a tree may come from any
// repository or server. A name that could leave its folder, reach into a
// Git folder or mean something else to some file system never becomes a
// path on disk.
#pragma once

#include <string_view>

namespace veltrin {

// False for "", "." and "..", for a name holding "/", "\" or NUL, and for
// the spellings of ".git" that some file systems take for it: any letter
// case, trailing dots or spaces (".git. "), the short name "git~1", and an
// NTFS stream (".git::$INDEX_ALLOCATION").
bool isSafeTreeEntryName(std::string_view name);

}  // namespace veltrin
