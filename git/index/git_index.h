// GitIndex: the staging area file (<gitDir>/index), versions 2 and 3.
//
// Reading skips optional extensions (signature starting with "A".."Z") and
// refuses any other, since those change what the entries mean; version 4
// is refused. Writing produces version 2, or 3 when an entry needs the
// extended flags, with no extensions, under "<index>.lock".
#pragma once

#include <cstdint>
#include <filesystem>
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
    // Nothing when the file does not exist; FormatError when it is malformed.
    static std::optional<GitIndex> open(const std::filesystem::path& path);
    static GitIndex parse(BytesView bytes);

    Bytes serialise() const;
    // Writes under "<path>.lock"; IndexLockedException when the lock cannot
    // be created. On a failure after that the lock is removed.
    void writeTo(const std::filesystem::path& path) const;

    bool hasConflicts() const;
    // Conflicted paths (first-met order) with their non-ordinary entries.
    std::vector<std::pair<std::string, std::vector<IndexEntry>>> conflicts() const;

    std::vector<IndexEntry> entries;
};

}  // namespace veltrin
