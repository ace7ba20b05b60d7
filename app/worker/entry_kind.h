// EntryKind: the kind of an entry in a directory listing, or of an entry to
// create.
#pragma once

namespace veltrin {

enum class EntryKind {
    directory,
    file,
    submodule,
};

// True for the kinds whose rows open into a listing (directories only).
constexpr bool isExpandable(EntryKind kind) {
    return kind == EntryKind::directory;
}

}  // namespace veltrin
