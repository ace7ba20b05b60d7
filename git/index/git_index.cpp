/*
 * Reads and writes the git index file. parseFile decodes the header, the entries of versions 2 to
 * 4 and the extensions, keeping only the bytes of a split index's "link" extension; parse hands
 * such a file to joinSplitIndex, which merges it with its shared index through the delete and
 * replace bitmaps. serialise writes the entries in index order, with padding or version 4 prefix
 * compression, and ends with a SHA-1 trailer. writeTo installs that output through a ".lock" file
 * renamed over the target. hasConflicts and conflicts look at entries whose stage is not ordinary.
 */
#include "git/index/git_index.h"

#include <algorithm>
#include <cstring>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/base/offset_varint.h"
#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/index/ewah_bitmap.h"
#include "git/index/index_locked_exception.h"
#include "git/objects/sha1.h"

namespace veltrin {
namespace {

// kAssumeValid, kExtended, kStageMask and kNameMask are bits of an entry's 16-bit flags word.
// kSkipWorktree and kIntentToAdd belong to the extended word that follows it, so the equal values
// of kExtended and kSkipWorktree do not collide.
constexpr std::uint16_t kAssumeValid = 0x8000;
constexpr std::uint16_t kExtended = 0x4000;
constexpr std::uint16_t kStageMask = 0x3000;
constexpr std::uint16_t kNameMask = 0x0FFF;
constexpr std::uint16_t kSkipWorktree = 0x4000;
constexpr std::uint16_t kIntentToAdd = 0x2000;
// Ten 32-bit numbers, the 20-byte id and the flags word: 40 + 20 + 2.
constexpr std::size_t kEntryHeader = 62;
constexpr std::size_t kTrailer = 20;

bool needsExtendedFlags(const IndexEntry& entry) {
    return entry.intentToAdd || entry.skipWorktree;
}

// One index file as stored: its entries in file order and, for a split
// index, the bytes of its "link" extension.
struct IndexFile {
    GitIndex index;
    std::optional<Bytes> link;
};

IndexFile parseFile(BytesView data) {
    if (data.size() < 12 || data.substr(0, 4) != "DIRC") {
        throw FormatError("index does not begin with DIRC");
    }
    const auto version = readBe32(data, 4);
    if (version < 2 || version > 4) {
        throw FormatError("unsupported index version " + std::to_string(version));
    }
    const auto count = readBe32(data, 8);
    // Every entry takes at least 64 bytes: a cheap bound before reserving.
    if (std::uint64_t(count) * 64 > data.size()) {
        throw FormatError("index declares more entries than the file holds");
    }
    IndexFile file;
    GitIndex& index = file.index;
    index.version = version;
    index.entries.reserve(count);
    Bytes previousPath;  // version 4 paths are written against the one before
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kEntryHeader > data.size())
            throw FormatError("index entry runs past the end of the file");
        IndexEntry entry;
        // In file order, each 4 bytes, so the n-th sits at offset 4n of the entry.
        std::uint32_t* numbers[] = {&entry.ctimeSeconds, &entry.ctimeNanoseconds,
                                    &entry.mtimeSeconds, &entry.mtimeNanoseconds,
                                    &entry.dev,          &entry.ino,
                                    &entry.mode,         &entry.uid,
                                    &entry.gid,          &entry.size};
        for (std::size_t n = 0; n < 10; ++n)
            *numbers[n] = readBe32(data, at + 4 * n);
        entry.id = ObjectId::fromBytes(data, at + 40);
        const auto flags = readBe16(data, at + 60);
        entry.assumeValid = flags & kAssumeValid;
        // Bits 12 and 13 give a stage from 0 to 3.
        entry.stage = MergeStage((flags & kStageMask) >> 12);
        std::size_t pathStart = at + kEntryHeader;
        if (flags & kExtended) {
            if (version < 3)
                throw FormatError("an index below version 3 may not set the extended flag");
            if (pathStart + 2 > data.size())
                throw FormatError("index entry runs past the end of the file");
            const auto extended = readBe16(data, pathStart);
            entry.skipWorktree = extended & kSkipWorktree;
            entry.intentToAdd = extended & kIntentToAdd;
            pathStart += 2;
        }
        if (version == 4) {
            // Version 4 stores how many trailing bytes of the previous path to drop, then the new
            // suffix: with "dir/a" before, a drop of 1 and the suffix "b" give "dir/b".
            const auto dropped = readOffsetVarint(data, pathStart);
            if (!dropped || *dropped > previousPath.size())
                throw FormatError("index entry " + std::to_string(i) +
                                  " removes more of the path before it than there is");
            const auto nul = data.find('\0', pathStart);
            if (nul == BytesView::npos)
                throw FormatError("index entry path is not NUL-terminated");
            previousPath.resize(previousPath.size() - std::size_t(*dropped));
            previousPath.append(data.substr(pathStart, nul - pathStart));
            entry.path = decodeUtf8Lossy(previousPath);
            // Version 4 entries end right after the NUL, with no padding.
            at = nul + 1;
        } else {
            const auto nul = data.find('\0', pathStart);
            if (nul == BytesView::npos)
                throw FormatError("index entry path is not NUL-terminated");
            const std::size_t nameLength = flags & kNameMask;
            // The 12-bit length field holds 0xFFF for paths of 4095 bytes or more, whose length is
            // then found by the NUL.
            const std::size_t pathLength = nameLength == kNameMask ? nul - pathStart : nameLength;
            // The entry is padded with 1 to 8 NULs up to a multiple of 8 bytes: a 5-byte path
            // after a 62-byte header gives (62 + 5 + 8) / 8 * 8 = 72, so 5 NULs.
            const auto next = (pathStart - at + pathLength + 8) / 8 * 8 + at;
            if (pathStart + pathLength > data.size() || next > data.size()) {
                throw FormatError("index entry runs past the end of the file");
            }
            entry.path = decodeUtf8Lossy(data.substr(pathStart, pathLength));
            at = next;
        }
        index.entries.push_back(std::move(entry));
    }
    // Extensions are read while an 8-byte extension header and the 20-byte trailer still fit.
    while (data.size() - at >= 8 + kTrailer) {
        const auto signature = data.substr(at, 4);
        const auto size = readBe32(data, at + 4);
        if (size > data.size() - at - 8)
            throw FormatError("index extension runs past the end of the file");
        if (signature == "link") {
            file.link = Bytes(data.substr(at + 8, size));
        } else if (signature[0] < 'A' || signature[0] > 'Z') {
            throw FormatError("index uses the extension \"" + decodeUtf8Lossy(signature) +
                              "\", which this program cannot read");
        }
        at += 8 + std::size_t(size);
    }
    return file;
}

// The whole index of a split index `split`: the shared index's entries,
// those marked replaced taking the split index's first entries in turn
// (an empty path keeps the shared entry's), those marked deleted dropped,
// and the split index's remaining entries added, all in index order.
GitIndex joinSplitIndex(IndexFile split, const GitIndex::SharedIndexReader& readShared) {
    const BytesView link = *split.link;
    if (link.size() < 20)
        throw FormatError("the index's link extension is too short");
    const auto sharedId = ObjectId::fromBytes(link, 0);
    // A zero shared id means there is no shared index, so the split file's entries stand alone.
    if (sharedId.isZero())
        return std::move(split.index);
    if (!readShared)
        throw FormatError("the index is split and its shared part cannot be read here");
    IndexFile shared = parseFile(readShared(sharedId));
    if (shared.link)
        throw FormatError("the shared index sharedindex." + sharedId.hex() + " is split itself");
    auto& sharedEntries = shared.index.entries;
    std::size_t at = 20;
    // Both bitmaps are sized to the shared entry count and read back to back, with at moving past
    // each one.
    const auto deleted = readEwahBitmap(link, at, sharedEntries.size(), "delete bitmap");
    const auto replaced = readEwahBitmap(link, at, sharedEntries.size(), "replace bitmap");
    auto& own = split.index.entries;
    std::size_t next = 0;
    // The replace bits take the split file's entries in order: with bits 1 and 4 set, own[0] goes
    // to shared[1] and own[1] to shared[4], and own[2] onwards are added afterwards.
    for (std::size_t i = 0; i < sharedEntries.size(); ++i) {
        if (!replaced[i])
            continue;
        if (next == own.size())
            throw FormatError("the index replaces more shared entries than it holds");
        IndexEntry replacement = std::move(own[next++]);
        if (replacement.path.empty())
            replacement.path = sharedEntries[i].path;
        sharedEntries[i] = std::move(replacement);
    }
    GitIndex joined;
    joined.version = split.index.version;
    joined.entries.reserve(sharedEntries.size() + own.size() - next);
    // An entry that is both replaced and deleted is dropped.
    for (std::size_t i = 0; i < sharedEntries.size(); ++i)
        if (!deleted[i])
            joined.entries.push_back(std::move(sharedEntries[i]));
    for (; next < own.size(); ++next)
        joined.entries.push_back(std::move(own[next]));
    // Sorts the added entries into place; stability keeps equal entries in the order they were
    // gathered.
    std::stable_sort(joined.entries.begin(), joined.entries.end(), indexOrderLess);
    return joined;
}

}  // namespace

std::string IndexEntry::toString() const {
    char mode[16];
    // Octal mode such as 100644, then id, stage and a tab before the path.
    std::snprintf(mode, sizeof mode, "%o", unsigned(this->mode));
    return std::string(mode) + " " + id.hex() + " " + std::to_string(int(stage)) + "\t" + path;
}

bool indexOrderLess(const IndexEntry& a, const IndexEntry& b) {
    // std::string compares chars through char_traits<char>, which orders
    // them as unsigned bytes.
    const int c = a.path.compare(b.path);
    // Equal paths order by stage, so the stages of one conflicted path sit together in ascending
    // order.
    return c != 0 ? c < 0 : a.stage < b.stage;
}

std::optional<GitIndex> GitIndex::open(const std::filesystem::path& path) {
    const auto file = GitFs::instance().file(path);
    // A missing index file gives nothing rather than an error.
    if (!file.exists())
        return std::nullopt;
    const auto folder = path.parent_path();
    return parse(file.readAsBytes(), [&](const ObjectId& shared) {
        // A shared index is looked up beside the index as sharedindex.<hex id>.
        const auto sharedFile = GitFs::instance().file(folder / ("sharedindex." + shared.hex()));
        if (!sharedFile.exists())
            throw FormatError("the index is split and its shared part sharedindex." + shared.hex() +
                              " is missing");
        return sharedFile.readAsBytes();
    });
}

GitIndex GitIndex::parse(BytesView bytes, const SharedIndexReader& readShared) {
    IndexFile file = parseFile(bytes);
    if (file.link)
        return joinSplitIndex(std::move(file), readShared);
    return std::move(file.index);
}

Bytes GitIndex::serialise() const {
    // Works on a sorted copy, leaving entries in their current order.
    auto sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), indexOrderLess);
    const bool extended = std::any_of(sorted.begin(), sorted.end(), needsExtendedFlags);
    const bool compressed = version == 4;
    Bytes out = "DIRC";
    // Version 4 is written only when asked for. Otherwise the version is 3 exactly when some entry
    // needs the extended word, else 2, so a version 3 index without such entries is written as 2.
    appendBe32(out, compressed ? 4 : extended ? 3 : 2);
    appendBe32(out, std::uint32_t(sorted.size()));
    std::string_view previousPath;
    for (const auto& entry : sorted) {
        const auto start = out.size();
        for (auto value : {entry.ctimeSeconds, entry.ctimeNanoseconds, entry.mtimeSeconds,
                           entry.mtimeNanoseconds, entry.dev, entry.ino, entry.mode, entry.uid,
                           entry.gid, entry.size}) {
            appendBe32(out, value);
        }
        out.append(entry.id.view());
        // Lengths past 0xFFF are capped at 0xFFF, which readers take as "find the NUL".
        std::uint16_t flags = std::uint16_t(std::min<std::size_t>(entry.path.size(), kNameMask));
        flags |= std::uint16_t(std::uint16_t(entry.stage) << 12);
        if (entry.assumeValid)
            flags |= kAssumeValid;
        if (needsExtendedFlags(entry))
            flags |= kExtended;
        appendBe16(out, flags);
        if (needsExtendedFlags(entry)) {
            appendBe16(out, std::uint16_t((entry.skipWorktree ? kSkipWorktree : 0) |
                                          (entry.intentToAdd ? kIntentToAdd : 0)));
        }
        if (compressed) {
            // kept is the common prefix with the previous path: "dir/a" then "dir/b" gives kept 4,
            // written as a drop of 1 and the suffix "b".
            const auto kept = std::size_t(std::mismatch(previousPath.begin(), previousPath.end(),
                                                        entry.path.begin(), entry.path.end())
                                              .first -
                                          previousPath.begin());
            appendOffsetVarint(out, previousPath.size() - kept);
            out.append(entry.path, kept);
            out += '\0';
            // The view points into sorted, which is not changed while it is in use.
            previousPath = entry.path;
        } else {
            out += entry.path;
            // Same padding rule as the reader: at least one NUL, up to a multiple of 8 from the
            // entry's start.
            const auto length = (out.size() - start + 8) / 8 * 8;
            out.append(start + length - out.size(), '\0');
        }
    }
    // The checksum covers every byte written before it.
    out.append(Sha1::of(out).view());
    return out;
}

void GitIndex::writeTo(const std::filesystem::path& path) const {
    auto lockPath = path;
    lockPath += ".lock";
    const auto lock = GitFs::instance().file(lockPath);
    try {
        // Creating the lock fails if it already exists, which is reported as the index being
        // locked.
        lock.create();
    } catch (const GitFsException& e) {
        // Anything else (a missing folder, no permission) is what it is.
        if (e.alreadyExists())
            throw IndexLockedException(path.string());
        throw;
    }
    try {
        lock.writeAsBytes(serialise());
        // The index is replaced only by renaming the finished lock file over it.
        lock.rename(path);
    } catch (...) {
        // On any failure the lock is removed if it is still there. An error while removing it is
        // dropped, so the first exception is the one rethrown.
        if (lock.exists()) {
            try {
                lock.remove();
            } catch (const GitFsException&) {
            }
        }
        throw;
    }
}

bool GitIndex::hasConflicts() const {
    return std::any_of(entries.begin(), entries.end(),
                       [](const IndexEntry& e) { return e.stage != MergeStage::ordinary; });
}

std::vector<std::pair<std::string, std::vector<IndexEntry>>> GitIndex::conflicts() const {
    std::vector<std::pair<std::string, std::vector<IndexEntry>>> result;
    // Maps each path to its slot in result, so groups keep the order in which their paths first
    // appear.
    std::map<std::string, std::size_t> positions;
    for (const auto& entry : entries) {
        if (entry.stage == MergeStage::ordinary)
            continue;
        const auto [it, added] = positions.try_emplace(entry.path, result.size());
        if (added)
            result.push_back({entry.path, {}});
        // Entries within a group keep index order, so three conflict stages of one path give one
        // pair holding three entries.
        result[it->second].second.push_back(entry);
    }
    return result;
}

}  // namespace veltrin
