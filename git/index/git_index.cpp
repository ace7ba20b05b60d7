#include "git/index/git_index.h"

#include <algorithm>
#include <cstring>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/index/index_locked_exception.h"
#include "git/objects/sha1.h"

namespace veltrin {
namespace {

constexpr std::uint16_t kAssumeValid = 0x8000;
constexpr std::uint16_t kExtended = 0x4000;
constexpr std::uint16_t kStageMask = 0x3000;
constexpr std::uint16_t kNameMask = 0x0FFF;
constexpr std::uint16_t kSkipWorktree = 0x4000;
constexpr std::uint16_t kIntentToAdd = 0x2000;
constexpr std::size_t kEntryHeader = 62;
constexpr std::size_t kTrailer = 20;

std::uint32_t be32(BytesView data, std::size_t at) {
    return std::uint32_t(byteAt(data, at)) << 24 | std::uint32_t(byteAt(data, at + 1)) << 16 |
           std::uint32_t(byteAt(data, at + 2)) << 8 | byteAt(data, at + 3);
}

std::uint16_t be16(BytesView data, std::size_t at) {
    return std::uint16_t(byteAt(data, at) << 8 | byteAt(data, at + 1));
}

void put32(Bytes& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void put16(Bytes& out, std::uint16_t value) {
    out += char(value >> 8);
    out += char(value);
}

bool needsExtendedFlags(const IndexEntry& entry) {
    return entry.intentToAdd || entry.skipWorktree;
}

}  // namespace

std::string IndexEntry::toString() const {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%o", unsigned(this->mode));
    return std::string(mode) + " " + id.hex() + " " + std::to_string(int(stage)) + "\t" + path;
}

bool indexOrderLess(const IndexEntry& a, const IndexEntry& b) {
    // std::string compares chars through char_traits<char>, which orders
    // them as unsigned bytes.
    const int c = a.path.compare(b.path);
    return c != 0 ? c < 0 : a.stage < b.stage;
}

std::optional<GitIndex> GitIndex::open(const std::filesystem::path& path) {
    const auto file = GitFs::instance().file(path);
    if (!file.exists())
        return std::nullopt;
    return parse(file.readAsBytes());
}

GitIndex GitIndex::parse(BytesView data) {
    if (data.size() < 12 || data.substr(0, 4) != "DIRC") {
        throw FormatError("index does not begin with DIRC");
    }
    const auto version = be32(data, 4);
    if (version == 4)
        throw FormatError("index version 4 (path compression) is not implemented");
    if (version < 2 || version > 4) {
        throw FormatError("unsupported index version " + std::to_string(version));
    }
    const auto count = be32(data, 8);
    // Every entry takes at least 64 bytes: a cheap bound before reserving.
    if (std::uint64_t(count) * 64 > data.size()) {
        throw FormatError("index declares more entries than the file holds");
    }
    GitIndex index;
    index.entries.reserve(count);
    std::size_t at = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + kEntryHeader > data.size())
            throw FormatError("index entry runs past the end of the file");
        IndexEntry entry;
        std::uint32_t* numbers[] = {&entry.ctimeSeconds, &entry.ctimeNanoseconds,
                                    &entry.mtimeSeconds, &entry.mtimeNanoseconds,
                                    &entry.dev,          &entry.ino,
                                    &entry.mode,         &entry.uid,
                                    &entry.gid,          &entry.size};
        for (std::size_t n = 0; n < 10; ++n)
            *numbers[n] = be32(data, at + 4 * n);
        entry.id = ObjectId::fromBytes(data, at + 40);
        const auto flags = be16(data, at + 60);
        entry.assumeValid = flags & kAssumeValid;
        entry.stage = MergeStage((flags & kStageMask) >> 12);
        std::size_t pathStart = at + kEntryHeader;
        if (flags & kExtended) {
            if (version < 3)
                throw FormatError("an index below version 3 may not set the extended flag");
            if (pathStart + 2 > data.size())
                throw FormatError("index entry runs past the end of the file");
            const auto extended = be16(data, pathStart);
            entry.skipWorktree = extended & kSkipWorktree;
            entry.intentToAdd = extended & kIntentToAdd;
            pathStart += 2;
        }
        const auto nul = data.find('\0', pathStart);
        if (nul == BytesView::npos)
            throw FormatError("index entry path is not NUL-terminated");
        const std::size_t nameLength = flags & kNameMask;
        const std::size_t pathLength = nameLength == kNameMask ? nul - pathStart : nameLength;
        const auto next = (pathStart - at + pathLength + 8) / 8 * 8 + at;
        if (pathStart + pathLength > data.size() || next > data.size()) {
            throw FormatError("index entry runs past the end of the file");
        }
        entry.path = decodeUtf8Lossy(data.substr(pathStart, pathLength));
        index.entries.push_back(std::move(entry));
        at = next;
    }
    while (data.size() - at >= 8 + kTrailer) {
        const auto signature = data.substr(at, 4);
        const auto size = be32(data, at + 4);
        if (signature[0] < 'A' || signature[0] > 'Z') {
            throw FormatError("index uses the extension \"" + decodeUtf8Lossy(signature) +
                              "\", which this program cannot read");
        }
        if (size > data.size() - at - 8)
            throw FormatError("index extension runs past the end of the file");
        at += 8 + std::size_t(size);
    }
    return index;
}

Bytes GitIndex::serialise() const {
    auto sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), indexOrderLess);
    const bool extended = std::any_of(sorted.begin(), sorted.end(), needsExtendedFlags);
    Bytes out = "DIRC";
    put32(out, extended ? 3 : 2);
    put32(out, std::uint32_t(sorted.size()));
    for (const auto& entry : sorted) {
        const auto start = out.size();
        for (auto value : {entry.ctimeSeconds, entry.ctimeNanoseconds, entry.mtimeSeconds,
                           entry.mtimeNanoseconds, entry.dev, entry.ino, entry.mode, entry.uid,
                           entry.gid, entry.size}) {
            put32(out, value);
        }
        out.append(entry.id.view());
        std::uint16_t flags = std::uint16_t(std::min<std::size_t>(entry.path.size(), kNameMask));
        flags |= std::uint16_t(std::uint16_t(entry.stage) << 12);
        if (entry.assumeValid)
            flags |= kAssumeValid;
        if (needsExtendedFlags(entry))
            flags |= kExtended;
        put16(out, flags);
        if (needsExtendedFlags(entry)) {
            put16(out, std::uint16_t((entry.skipWorktree ? kSkipWorktree : 0) |
                                     (entry.intentToAdd ? kIntentToAdd : 0)));
        }
        out += entry.path;
        const auto length = (out.size() - start + 8) / 8 * 8;
        out.append(start + length - out.size(), '\0');
    }
    out.append(Sha1::of(out).view());
    return out;
}

void GitIndex::writeTo(const std::filesystem::path& path) const {
    auto lockPath = path;
    lockPath += ".lock";
    const auto lock = GitFs::instance().file(lockPath);
    try {
        lock.create();
    } catch (const GitFsException&) {
        throw IndexLockedException(path.string());
    }
    try {
        lock.writeAsBytes(serialise());
        lock.rename(path);
    } catch (...) {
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
    std::map<std::string, std::size_t> positions;
    for (const auto& entry : entries) {
        if (entry.stage == MergeStage::ordinary)
            continue;
        const auto [it, added] = positions.try_emplace(entry.path, result.size());
        if (added)
            result.push_back({entry.path, {}});
        result[it->second].second.push_back(entry);
    }
    return result;
}

}  // namespace veltrin
