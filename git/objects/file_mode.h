// FileMode: the five modes a tree entry can have, held as canonical text.
#pragma once

#include <cstdint>
#include <string_view>

namespace veltrin {

enum class FileMode { regular, executable, symlink, tree, gitlink };

// Canonical text: "100644", "100755", "120000", "40000", "160000".
std::string_view modeText(FileMode mode);
// The text read as an octal number.
std::uint32_t modeNumeric(FileMode mode);
// Accepts the canonical texts and "100664", "040000"; FormatError
// "unknown tree entry mode \"<text>\"" otherwise.
FileMode parseFileMode(std::string_view text);
// Whether going from `a` to `b` changes the kind of entry (file, link,
// submodule, folder): a type change, where a change of the executable bit
// alone is a modification.
bool changesEntryKind(FileMode a, FileMode b);
// The mode for an index/stat mode number (e.g. 0100644), if it is one of ours.
bool fileModeFromNumeric(std::uint32_t numeric, FileMode& mode);

}  // namespace veltrin
