// GitIndex: the staging area file (<gitDir>/index), versions 2, 3 and 4
// (paths written against the path before), whole or split (a "link"
// extension naming <gitDir>/sharedindex.<id>, which holds most entries).
//
// Reading skips optional extensions (signature starting with "A".."Z") and
// refuses other unknown ones, since those change what the entries mean.
// Writing keeps version 4 when it was read; otherwise it produces version
// 2, or 3 when an entry needs the extended flags. It writes the whole
// index in one file with no extensions, under "<index>.lock" (git splits
// it again on its next write when the repository asks for that).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

enum class MergeStage : std::uint8_t { ordinary = 0, base = 1, ours = 2, theirs = 3 };

struct IndexEntry {
    std::uint32_t ctimeSeconds = 0;
    std::uint32_t ctimeNanoseconds = 0;
    std::uint32_t mtimeSeconds = 0;
    std::uint32_t mtimeNanoseconds = 0;
    std::uint32_t dev = 0;
    std::uint32_t ino = 0;
    std::uint32_t mode = 0100644;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::uint32_t size = 0;
    ObjectId id;
    std::string path;  // "/"-separated, relative to the work tree
    MergeStage stage = MergeStage::ordinary;
    bool assumeValid = false;
    bool intentToAdd = false;
    bool skipWorktree = false;

    // "<octal mode> <id> <stage>\t<path>".
    std::string toString() const;
    friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// Index order: path bytes (unsigned), then stage.
bool indexOrderLess(const IndexEntry& a, const IndexEntry& b);

class GitIndex {
public:
    // The bytes of the shared index a split index names.
    using SharedIndexReader = std::function<Bytes(const ObjectId& shared)>;

    // Nothing when the file does not exist; FormatError when it (or the
    // shared index it names) is malformed or missing.
    static std::optional<GitIndex> open(const std::filesystem::path& path);
    // A split index needs `readShared`; without it, it fails.
    static GitIndex parse(BytesView bytes, const SharedIndexReader& readShared = {});

    Bytes serialise() const;
    // Writes under "<path>.lock"; IndexLockedException when the lock cannot
    // be created. On a failure after that the lock is removed.
    void writeTo(const std::filesystem::path& path) const;

    bool hasConflicts() const;
    // Conflicted paths (first-met order) with their non-ordinary entries.
    std::vector<std::pair<std::string, std::vector<IndexEntry>>> conflicts() const;

    std::vector<IndexEntry> entries;
    // The file's version as read (4 is kept when writing); 0 for a new index.
    std::uint32_t version = 0;
};

}  // namespace veltrin
