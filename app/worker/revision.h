// Revision: which state of a repository a browsing request looks at (the
// working tree, HEAD, or a branch or tag by its short name), with the kinds
// of revision and what each allows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace veltrin {

// The kinds of revision, in this order.
enum class RevisionKind {
    workingTree,  // what is on disk in the working tree now; no name
    head,         // the commit that HEAD names; no name
    branch,       // a branch or a tag, by its short name
};

// True when files can be changed through a view of this kind (only the
// working tree).
bool isEditable(RevisionKind kind);

struct Revision {
    RevisionKind kind = RevisionKind::workingTree;
    std::optional<std::string> name;

    static Revision workingTree() { return {RevisionKind::workingTree, std::nullopt}; }
    static Revision head() { return {RevisionKind::head, std::nullopt}; }
    static Revision branch(std::string shortName) {
        return {RevisionKind::branch, std::move(shortName)};
    }

    // What the revision button shows: "Working tree", "HEAD", or the branch
    // name ("" when none).
    std::string label() const;
    bool editable() const { return isEditable(kind); }

    friend bool operator==(const Revision&, const Revision&) = default;
};

}  // namespace veltrin

// Combines kind and name.
template <>
struct std::hash<veltrin::Revision> {
    std::size_t operator()(const veltrin::Revision& revision) const noexcept;
};
