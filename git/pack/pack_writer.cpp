#include "git/pack/pack_writer.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/objects/sha1.h"
#include "git/pack/delta_index.h"
#include "git/pack/pack_entry_codec.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

constexpr std::size_t kWindow = 10;
constexpr int kMaxDepth = 50;
constexpr std::size_t kMinDeltaTarget = 64;
constexpr std::uint64_t kMaxDeltaObject = 64ull << 20;
constexpr std::size_t kFlushAt = 1 << 20;

struct WindowEntry {
    ObjectId id;
    ObjectKind kind;
    std::shared_ptr<const Bytes> content;
    std::uint64_t offset = 0;
    int depth = 0;
    std::unique_ptr<DeltaIndex> index;  // built on first use
};

struct DeltaChoice {
    Bytes delta;
    const WindowEntry* base = nullptr;
};

std::optional<DeltaChoice> chooseDelta(std::deque<WindowEntry>& window, ObjectKind kind,
                                       BytesView target) {
    const std::size_t n = target.size();
    if (n < kMinDeltaTarget || n > kMaxDeltaObject)
        return std::nullopt;
    std::optional<DeltaChoice> best;
    for (auto candidate = window.rbegin(); candidate != window.rend(); ++candidate) {
        const std::uint64_t baseLength = candidate->content->size();
        if (candidate->kind != kind || candidate->depth >= kMaxDepth ||
            baseLength > kMaxDeltaObject || baseLength * 32 < n)
            continue;
        if (!candidate->index)
            candidate->index = std::make_unique<DeltaIndex>(*candidate->content);
        const std::size_t limit = best ? best->delta.size() : n;
        auto delta = encodeDelta(*candidate->index, target, limit);
        if (delta && (!best || delta->size() < best->delta.size()))
            best = DeltaChoice{std::move(*delta), &*candidate};
    }
    return best;
}

void putBe32(Bytes& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// The code points of `name` (malformed UTF-8 read as U+FFFD).
template <class Visit>
void forEachCodePoint(std::string_view name, Visit&& visit) {
    const std::string text = decodeUtf8Lossy(name);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = std::uint8_t(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (std::uint8_t(text[i + k]) & 0x3f);
        visit(c);
        i += length;
    }
}

}  // namespace

void PackWriter::add(const ObjectId& id, ObjectKind kind, Bytes content, std::uint32_t nameHash) {
    const auto size = content.size();
    pending_.insert_or_assign(id, Pending{id, kind, nameHash, size, true, std::move(content)});
}

void PackWriter::addFromSource(const ObjectId& id, ObjectKind kind, std::uint64_t size,
                               std::uint32_t nameHash) {
    pending_.insert_or_assign(id, Pending{id, kind, nameHash, size, false, {}});
}

std::uint32_t PackWriter::nameHash(std::string_view name) {
    std::uint32_t hash = 0;
    forEachCodePoint(name, [&](std::uint32_t c) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            return;
        hash = (hash >> 2) + ((c & 0xff) << 24);
    });
    return hash;
}

std::vector<const PackWriter::Pending*> PackWriter::packingOrder() const {
    std::vector<const Pending*> order;
    order.reserve(pending_.size());
    for (const auto& [id, object] : pending_)
        order.push_back(&object);
    std::sort(order.begin(), order.end(), [](const Pending* a, const Pending* b) {
        const int typeA = packTypeCode(a->kind), typeB = packTypeCode(b->kind);
        if (typeA != typeB)
            return typeA < typeB;
        if (a->nameHash != b->nameHash)
            return a->nameHash > b->nameHash;
        if (a->size != b->size)
            return a->size > b->size;
        return a->id < b->id;
    });
    return order;
}

PackWriter::Written PackWriter::write(const Sink& sink, const Progress& progress) {
    const auto order = packingOrder();
    Sha1 checksum;
    Bytes buffer;
    std::uint64_t offset = 0;
    auto flush = [&]() {
        checksum.update(buffer);
        sink(buffer);
        offset += buffer.size();
        buffer.clear();
    };
    buffer = "PACK";
    putBe32(buffer, 2);
    putBe32(buffer, std::uint32_t(order.size()));

    Written written;
    written.objects.reserve(order.size());
    std::deque<WindowEntry> window;
    for (const Pending* object : order) {
        auto content = std::make_shared<const Bytes>(object->hasContent ? object->content
                                                                        : source_(object->id));
        if (content->size() != object->size) {
            throw FormatError("the object " + object->id.hex() + " has " +
                              std::to_string(content->size()) + " bytes, " +
                              std::to_string(object->size) + " were announced");
        }
        const std::uint64_t entryOffset = offset + buffer.size();
        const std::size_t entryStart = buffer.size();
        int depth = 0;
        if (auto choice = chooseDelta(window, object->kind, *content)) {
            const std::uint64_t distance = entryOffset - choice->base->offset;
            if (distance < 1)
                throw ArgumentError("distance", "a delta base must lie earlier in the pack");
            depth = choice->base->depth + 1;
            appendEntryHeader(buffer, 6, choice->delta.size());
            appendOffsetDistance(buffer, distance);
            buffer += deflate(choice->delta);
        } else {
            appendEntryHeader(buffer, packTypeCode(object->kind), content->size());
            buffer += deflate(*content);
        }
        const std::uint32_t crc = crc32(BytesView(buffer).substr(entryStart));
        written.objects.push_back({object->id, entryOffset, crc});
        window.push_back(
            WindowEntry{object->id, object->kind, std::move(content), entryOffset, depth, nullptr});
        if (window.size() > kWindow)
            window.pop_front();
        if (buffer.size() >= kFlushAt)
            flush();
        if (progress)
            progress(written.objects.size(), order.size());
    }
    flush();
    written.checksum = checksum.finish();
    sink(written.checksum.view());
    return written;
}

BuiltPack PackWriter::buildWithIndex() {
    BuiltPack pack;
    auto written = write([&](BytesView piece) { pack.bytes += piece; });
    pack.objects = std::move(written.objects);
    pack.checksum = written.checksum;
    return pack;
}

Bytes PackWriter::build() {
    return buildWithIndex().bytes;
}

}  // namespace veltrin
