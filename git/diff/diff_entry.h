// DiffEntry: one path that differs between two trees.
#pragma once

#include <optional>
#include <string>

#include "git/objects/change_kind.h"
#include "git/objects/file_mode.h"
#include "git/objects/object_id.h"

namespace veltrin {

struct DiffEntry {
    ChangeKind kind;
    std::optional<std::string> oldPath;  // none for added
    std::optional<std::string> newPath;  // none for deleted
    std::optional<FileMode> oldMode;
    std::optional<FileMode> newMode;
    std::optional<ObjectId> oldId;
    std::optional<ObjectId> newId;

    // The new path when present, else the old one.
    const std::string& path() const { return newPath ? *newPath : *oldPath; }
    // "A  new", "D  old", "M  path", "T  path", "R  old -> new".
    std::string toString() const;
    friend bool operator==(const DiffEntry&, const DiffEntry&) = default;
};

}  // namespace veltrin
