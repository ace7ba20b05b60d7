// Anchors: the names a reference ("-> @name") can point at in a document
// and the paths they lead to. A path is the chain of keys from a section
// down to a map entry joined with "." ("setup.build.flags"); every entry is
// declared under its path, its key and each "@" annotation on its value,
// the first declaration of a name winning.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vardel/document_shape.h"

namespace veltrin::vardel {

class Anchors {
public:
    // The path declared under `name`; else, for a dotted name, the path
    // declared under its last part; else none.
    std::optional<std::u16string> resolve(std::u16string_view name) const;
    // Whether `path` is the path of a declared entry.
    bool contains(std::u16string_view path) const;
    // The index of the section holding the declared `path`; none when it
    // is not declared.
    std::optional<std::size_t> sectionOf(std::u16string_view path) const;

    // Declares `path` under `name` unless the name is taken.
    void declare(const std::u16string& name, const std::u16string& path);
    // Adds `path`, inside section `section`, to the declared paths.
    void addPath(const std::u16string& path, std::size_t section);

private:
    std::unordered_map<std::u16string, std::u16string> names_;
    std::unordered_map<std::u16string, std::size_t> paths_;  // path → section
};

// The anchors of the sections of `shape`, walked depth first in document
// order; values inside sequences and tables are not walked.
Anchors anchorsOf(const DocumentShape& shape);

}  // namespace veltrin::vardel
