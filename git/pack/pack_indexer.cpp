/*
 * Computes each object's id, offset and CRC-32 for a pack file, and reads the pack checksum. A
 * sequential pass decodes every entry header, inflates every stream, hashes whole objects as they
 * stream by, and checks the trailing checksum. It then lists each entry's delta children: offset
 * deltas by base position, reference deltas by base id. Resolver threads walk depth-first from the
 * whole objects, applying deltas and naming each child; an atomic flag per entry gives each child
 * to one thread. Reference deltas left over may get bases from an optional source, and the shared
 * PackIndexRun's stop flag ends every thread.
 */
#include "git/pack/pack_indexer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/objects/sha1.h"
#include "git/pack/delta.h"
#include "git/pack/pack_entry_codec.h"
#include "git/pack/pack_file_readers.h"
#include "git/pack/raw_inflater.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

// 64 KiB of inflated output per inflate step of the sequential pass.
constexpr std::size_t kInflateScratch = 1 << 16;
// Means no base entry, or a frame whose base came from outside the pack.
constexpr std::uint32_t kNone = 0xffffffffu;

std::string str(std::uint64_t n) {
    return std::to_string(n);
}

// What the passes need of an entry besides its PackedObject, which the run
// keeps in a vector of its own so that it becomes the result without a copy.
// The PackedObject's id is the base's id of a reference delta until the
// entry is named.
struct Entry {
    // The inflated size declared by the entry header.
    std::uint64_t size = 0;
    // The file position just past the entry, including its 4-byte stream trailer.
    std::uint64_t end = 0;
    std::uint32_t baseIndex = kNone;  // offset deltas: the base entry
    // Fits in a byte because the scanner decodes the header from at most 64 bytes.
    std::uint8_t headerLength = 0;
    // The scanner treats 6 as an offset delta and 7 as a reference delta, and rejects 0 and 5.
    std::uint8_t type = 0;
    // Set when the id is known: during scanning for whole objects, during resolving for deltas.
    bool named = false;

    // Skips the 2-byte zlib header that the scanner checked and consumed.
    std::uint64_t streamStart(const PackedObject& object) const {
        return object.offset + headerLength + 2;
    }
    // Drops the 4 bytes after the deflate data, which the scanner also consumed.
    std::uint64_t streamEnd() const { return end - 4; }
};

// Git hashes "<type> <size>" and a zero byte before the content; five bytes of blob data start
// with "blob 5".
std::string hashedHeader(ObjectKind kind, std::uint64_t size) {
    return std::string(typeName(kind)) + ' ' + str(size) + '\0';
}

}  // namespace

namespace detail {

struct PackIndexRun {
    std::filesystem::path path;
    PositionalReader file;
    std::vector<Entry> entries;
    std::vector<PackedObject> objects;  // one per entry
    // Delta children of each entry: offset deltas by base index, reference
    // deltas by base name.
    std::vector<std::uint32_t> childStart;
    std::vector<std::uint32_t> children;
    // Sorted by base id, then by child position, so all reference deltas on one base are adjacent.
    std::vector<std::pair<ObjectId, std::uint32_t>> byBaseName;
    // One flag per entry; the thread whose exchange sets it first resolves that entry.
    std::unique_ptr<std::atomic<bool>[]> claimed;
    // Deltas named so far; compared with the delta count to find the unresolved ones.
    std::atomic<std::uint64_t> resolved{0};
    // Set on failure or cancellation, and checked by each walk before every step.
    std::atomic<bool> stop{false};

    // path is declared before file, so file opens the already-stored path.
    explicit PackIndexRun(std::filesystem::path p) : path(std::move(p)), file(path) {}
};

}  // namespace detail

namespace {

// One resolving thread: its own handle and inflater, and the stack of the
// depth-first walk below one base.
class Resolver {
public:
    using BaseSource = std::function<std::optional<RawObject>(const ObjectId&)>;

    // Each resolver opens its own reader, so threads share no file position. budget caps the bytes
    // of frame content the resolver holds at once.
    Resolver(detail::PackIndexRun& run, std::uint64_t budget)
        : run_(run), file_(run.path), budget_(budget) {}

    // Resolves every delta below the whole object `index`.
    void fromEntry(std::uint32_t index) {
        // Avoids inflating whole objects that no delta depends on.
        if (!hasChildren(index))
            return;
        auto content = std::make_shared<Bytes>(inflateEntry(index));
        walk(index, std::move(content), kindOfPackType(run_.entries[index].type));
    }

    // Resolves the reference deltas below an object from outside the pack.
    void fromOutside(const ObjectId& id, RawObject base) {
        // This root has no position in the pack, so nameOf falls back to outsideId.
        Frame root{kNone, std::make_shared<Bytes>(std::move(base.content)), base.kind};
        root.outsideId = id;
        walkFrom(std::move(root));
    }

private:
    struct Frame {
        Frame(std::uint32_t index, std::shared_ptr<Bytes> content, ObjectKind kind)
            : index(index), content(std::move(content)), kind(kind) {}

        std::uint32_t index;  // kNone for a base from outside the pack
        std::shared_ptr<Bytes> content;
        ObjectKind kind;
        // Cursor into this entry's slice of children.
        std::size_t nextOffsetChild = 0;
        // Position in byBaseName, found by binary search the first time it is needed.
        std::size_t nextNamedChild = 0;
        bool namedChildrenFound = false;
        ObjectId outsideId;
    };

    void walk(std::uint32_t index, std::shared_ptr<Bytes> content, ObjectKind kind) {
        walkFrom(Frame{index, std::move(content), kind});
    }

    const ObjectId& nameOf(const Frame& frame) const {
        return frame.index == kNone ? frame.outsideId : run_.objects[frame.index].id;
    }

    // The next unclaimed delta child of `frame`, or kNone.
    std::uint32_t nextChild(Frame& frame) {
        // Offset children come first, then reference deltas naming this frame's id. Children
        // already claimed by another thread are skipped.
        if (frame.index != kNone) {
            const std::uint32_t first = run_.childStart[frame.index];
            const std::uint32_t last = run_.childStart[frame.index + 1];
            while (first + frame.nextOffsetChild < last) {
                const std::uint32_t child = run_.children[first + frame.nextOffsetChild++];
                // exchange returns the old value, so only the first claimer sees false.
                if (!run_.claimed[child].exchange(true))
                    return child;
            }
        }
        auto& byName = run_.byBaseName;
        if (!frame.namedChildrenFound) {
            frame.namedChildrenFound = true;
            const auto it = std::lower_bound(
                byName.begin(), byName.end(), nameOf(frame),
                [](const auto& pair, const ObjectId& id) { return pair.first < id; });
            frame.nextNamedChild = std::size_t(it - byName.begin());
        }
        while (frame.nextNamedChild < byName.size() &&
               byName[frame.nextNamedChild].first == nameOf(frame)) {
            const std::uint32_t child = byName[frame.nextNamedChild++].second;
            if (!run_.claimed[child].exchange(true))
                return child;
        }
        return kNone;
    }

    bool hasChildren(std::uint32_t index) const {
        // An entry has children when it has offset children or when any reference delta names its
        // id.
        if (run_.childStart[index] != run_.childStart[index + 1])
            return true;
        const auto& byName = run_.byBaseName;
        const auto it =
            std::lower_bound(byName.begin(), byName.end(), run_.objects[index].id,
                             [](const auto& pair, const ObjectId& id) { return pair.first < id; });
        return it != byName.end() && it->first == run_.objects[index].id;
    }

    void walkFrom(Frame root) {
        // held_ counts the bytes of content held by frames on the stack, starting with the root's.
        held_ = root.content->size();
        stack_.clear();
        stack_.push_back(std::move(root));
        while (!stack_.empty()) {
            if (run_.stop.load(std::memory_order_relaxed))
                return;
            Frame& frame = stack_.back();
            const std::uint32_t child = nextChild(frame);
            // A frame with no child left is popped and its content released.
            if (child == kNone) {
                if (frame.content)
                    held_ -= frame.content->size();
                stack_.pop_back();
                continue;
            }
            // This frame's content was trimmed away, but the child needs it as the delta base.
            if (!frame.content)
                rebuild(stack_.size() - 1);
            auto content =
                std::make_shared<Bytes>(applyDelta(*stack_.back().content, inflateEntry(child)));
            // A delta takes the kind of its base, carried down from the root.
            const ObjectKind kind = stack_.back().kind;
            // The child's id is the git hash of the kind header and the rebuilt content.
            run_.objects[child].id = hashObject(kind, *content);
            run_.entries[child].named = true;
            run_.resolved.fetch_add(1, std::memory_order_relaxed);
            // A child with no children is not pushed, so its content is dropped at once.
            if (!hasChildren(child))
                continue;
            held_ += content->size();
            stack_.push_back(Frame{child, std::move(content), kind});
            trim();
        }
    }

    // Drops the contents of the frames nearest the root (never the root's,
    // which may come from outside, nor the top's) while over the budget.
    void trim() {
        // Starts at 1 and stops before the last frame: the root stays, and the top frame is about
        // to be used.
        for (std::size_t i = 1; held_ > budget_ && i + 1 < stack_.size(); ++i) {
            if (stack_[i].content) {
                held_ -= stack_[i].content->size();
                stack_[i].content.reset();
            }
        }
    }

    // Rebuilds the content of frame `at` from the nearest frame below it
    // that still holds its content.
    void rebuild(std::size_t at) {
        std::size_t from = at;
        // The loop ends because the root's content is never dropped.
        while (!stack_[from].content)
            --from;
        std::shared_ptr<Bytes> content = stack_[from].content;
        // Re-applies each delta upward. With stack [A, B, C] and B trimmed, when C is popped and B
        // needs another child, B is rebuilt from A and B's own delta.
        for (std::size_t i = from + 1; i <= at; ++i)
            content = std::make_shared<Bytes>(applyDelta(*content, inflateEntry(stack_[i].index)));
        held_ += content->size();
        stack_[at].content = std::move(content);
    }

    // The inflated data of an entry the sequential pass has checked.
    Bytes inflateEntry(std::uint32_t index) {
        const Entry& entry = run_.entries[index];
        const PackedObject& object = run_.objects[index];
        // Reads through the resolver's own handle, at positions recorded by the sequential pass.
        compressed_.resize(std::size_t(entry.streamEnd() - entry.streamStart(object)));
        file_.readAt(entry.streamStart(object), compressed_.data(), compressed_.size());
        Bytes out(std::size_t(entry.size), '\0');
        inflater_.reset();
        const auto step = inflater_.inflate(compressed_, out.data(), out.size());
        // The buffer has exactly the declared size; any other output means the file no longer
        // matches what was scanned.
        if (step.produced != out.size()) {
            throw FormatError("the object at " + str(object.offset + entry.headerLength) +
                              " changed while it was indexed");
        }
        return out;
    }

    detail::PackIndexRun& run_;
    PositionalReader file_;
    RawInflater inflater_;
    Bytes compressed_;
    std::vector<Frame> stack_;
    std::uint64_t held_ = 0;
    std::uint64_t budget_;
};

// Hashes the inflated output of a whole object as it streams by.
class EntryScanner {
public:
    // scratch_ is the inflate output buffer, reused for every entry.
    EntryScanner(const std::filesystem::path& path, SequentialReader& reader)
        : path_(path), reader_(reader), scratch_(kInflateScratch, '\0') {}

    // Reads the entry at the reader's position into `entry` and `object`,
    // the last of `objects`.
    void scan(Entry& entry, std::vector<PackedObject>& objects) {
        PackedObject& object = objects.back();
        // Starts the entry's CRC, which is read back once the stream trailer is consumed.
        reader_.beginEntry();
        const std::uint64_t offset = reader_.position();
        reader_.fill(64);
        const auto header = decodeEntryHeader(reader_.available().substr(0, 64), offset);
        object.offset = offset;
        entry.size = header.size;
        entry.type = std::uint8_t(header.type);
        entry.headerLength = std::uint8_t(header.length);
        // Types 0 and 5 are reserved.
        if (header.type == 0 || header.type == 5) {
            throw FormatError(
                "reserved pack object type " + str(header.type) + " at " + str(offset),
                std::nullopt, std::int64_t(offset));
        }
        if (header.type == 6) {
            // objects is in ascending offset order because entries come in file order. The base
            // must start exactly at baseOffset.
            const auto base = std::lower_bound(
                objects.begin(), objects.end(), header.baseOffset,
                [](const PackedObject& o, std::uint64_t at) { return o.offset < at; });
            if (base == objects.end() || base->offset != header.baseOffset) {
                throw FormatError("delta at " + str(offset) + " points at " +
                                      str(header.baseOffset) + ", where no entry begins",
                                  std::nullopt, std::int64_t(offset));
            }
            entry.baseIndex = std::uint32_t(base - objects.begin());
        } else if (header.type == 7) {
            // A reference delta keeps its base's id in the id field until it is resolved.
            object.id = header.baseId;
        }
        reader_.consume(header.length);
        inflateStream(entry, object, offset + header.length);
        // The CRC covers the header, the compressed stream and the 4-byte trailer.
        object.crc32 = reader_.entryCrc();
        entry.end = reader_.position();
    }

private:
    void inflateStream(Entry& entry, PackedObject& object, std::uint64_t dataOffset) {
        const auto at = str(dataOffset);
        const auto size = entry.size;
        auto endedShort = [&](std::uint64_t produced) {
            throw FormatError("the object at " + at + " inflated to " + str(produced) +
                                  " bytes, its header said " + str(size) + ", and the pack ends",
                              std::nullopt, std::int64_t(dataOffset));
        };
        auto notInflating = [&]() {
            throw FormatError("the object at " + at + " does not inflate to the " + str(size) +
                                  " bytes its header promised",
                              std::nullopt, std::int64_t(dataOffset));
        };
        if (!reader_.fill(2))
            endedShort(0);
        // In zlib, bit 0x20 of the second header byte is the preset-dictionary flag.
        if (byteAt(reader_.available(), 1) & 0x20) {
            throw FormatError("the object at " + at + " uses a preset dictionary", std::nullopt,
                              std::int64_t(dataOffset));
        }
        reader_.consume(2);
        const bool whole = isWholeObjectType(entry.type);
        // Only whole objects are hashed here; deltas get their ids while resolving.
        if (whole)
            sha_.update(hashedHeader(kindOfPackType(entry.type), size));
        inflater_.reset();
        std::uint64_t produced = 0;
        for (;;) {
            if (!reader_.fill(1))
                endedShort(produced);
            // One byte of room past the declared size shows a stream that
            // would run over it.
            const auto room =
                std::size_t(std::min<std::uint64_t>(scratch_.size(), size - produced + 1));
            // room leaves one byte past the declared size. With size 10 and produced 10, room is
            // 1, so any further output overruns and fails.
            RawInflater::Step step;
            try {
                step = inflater_.inflate(reader_.available(), scratch_.data(), room);
            } catch (const FormatError&) {
                // A stream the inflater rejects is reported as not giving the promised bytes.
                notInflating();
            }
            reader_.consume(step.consumed);
            if (produced + step.produced > size)
                notInflating();
            if (whole)
                sha_.update(scratch_.data(), step.produced);
            produced += step.produced;
            if (step.ended)
                break;
            // When no progress is made on the data at hand, it asks for one byte more than is
            // available. Failing to get it means the pack ended.
            if (step.consumed == 0 && step.produced == 0 &&
                !reader_.fill(reader_.available().size() + 1))
                endedShort(produced);
        }
        if (produced != size)
            endedShort(produced);
        // The 4 bytes after the deflate data must be present.
        if (!reader_.fill(4)) {
            throw FormatError(path_.string() + " ended early at " + str(reader_.position()),
                              std::nullopt, std::int64_t(reader_.position()));
        }
        reader_.consume(4);
        if (whole) {
            object.id = sha_.finish();
            entry.named = true;
        }
    }

    const std::filesystem::path& path_;
    SequentialReader& reader_;
    RawInflater inflater_;
    Bytes scratch_;
    Sha1 sha_;
};

}  // namespace

// Delegates with default Options.
PackIndexer::PackIndexer(std::filesystem::path path) : PackIndexer(std::move(path), Options{}) {}

PackIndexer::PackIndexer(std::filesystem::path path, Options options)
    : path_(std::move(path)), options_(std::move(options)) {}

PackIndexer::~PackIndexer() = default;

void PackIndexer::close() {
    // Releases the run state, including its file handle.
    run_.reset();
}

PackIndexResult PackIndexer::run() {
    // Calls close on every exit, normal or thrown.
    struct Closer {
        PackIndexer& indexer;
        ~Closer() { indexer.close(); }
    } closer{*this};
    if (run_)
        throw StateError("the indexer of " + path_.string() + " has already run");
    run_ = std::make_unique<detail::PackIndexRun>(path_);
    detail::PackIndexRun& run = *run_;
    const std::string name = path_.string();
    // Sets stop before throwing, so resolving threads end too.
    auto checkCancelled = [&]() {
        if (options_.cancelled && options_.cancelled()) {
            run.stop = true;
            throw StateError("indexing " + name + " was cancelled");
        }
    };
    auto report = [&](PackIndexProgress::Stage stage, std::uint64_t done, std::uint64_t total) {
        if (options_.progress)
            options_.progress(PackIndexProgress{stage, done, total});
    };

    // "PACK", then a big-endian version and entry count.
    char header[12];
    run.file.readAt(0, header, sizeof header);
    if (std::memcmp(header, "PACK", 4) != 0)
        throw FormatError(name + " does not begin with PACK");
    const std::uint32_t version = readBe32(BytesView(header, sizeof header), 4);
    if (version != 2 && version != 3)
        throw FormatError("unsupported pack version " + str(version));
    const std::uint32_t count = readBe32(BytesView(header, sizeof header), 8);
    const std::uint64_t length = GitFs::instance().file(path_).length();
    // 12 header bytes plus the 20-byte trailer leave no room for any entry.
    if (length <= 32)
        throw FormatError(name + " is too short to be a pack");

    // The sequential pass. A failure is reported as the checksum mismatch
    // when the checksum fails too, as if it had been checked first.
    SequentialReader reader(path_, run.file, length);
    auto& entries = run.entries;
    auto& objects = run.objects;
    // Caps the reservation by file length: a 1032-byte file claiming 4000000000 entries reserves
    // 334.
    const auto expected = std::size_t(std::min<std::uint64_t>(count, (length - 32) / 3 + 1));
    entries.reserve(expected);
    objects.reserve(expected);
    char trailer[20];
    // The trailer is the file's last 20 bytes; it stays in trailer and becomes the result's
    // checksum.
    auto checkChecksum = [&](const ObjectId& computed) {
        run.file.readAt(length - 20, trailer, sizeof trailer);
        if (computed.view() != BytesView(trailer, sizeof trailer))
            throw FormatError(name + ": its own checksum does not match");
    };
    try {
        reader.fill(12);
        reader.consume(12);
        EntryScanner scanner(path_, reader);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Cancellation and progress are checked once every 256 entries.
            if ((i & 255) == 0) {
                checkCancelled();
                report(PackIndexProgress::Stage::reading, i, count);
            }
            entries.emplace_back();
            objects.emplace_back();
            // scan fills objects.back(), just added, and searches the earlier objects for
            // offset-delta bases.
            scanner.scan(entries.back(), objects);
        }
    } catch (const FormatError&) {
        // If the checksum also mismatches, checkChecksum throws its own error; otherwise the
        // original error is rethrown.
        checkChecksum(reader.finishHash());
        throw;
    }
    checkChecksum(reader.finishHash());
    report(PackIndexProgress::Stage::reading, count, count);

    // Children of every base, in file order.
    const auto n = std::uint32_t(entries.size());
    // A counting sort. Counts go into childStart[base+1], a prefix sum turns them into starts,
    // then children are placed. With entry 0 whole, 1 and 2 based on 0, and 3 on 1: counts
    // [0,2,1,0,0], starts [0,2,3,3,3], children [1,2,3].
    run.childStart.assign(std::size_t(n) + 1, 0);
    std::uint64_t deltas = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Entry& entry = entries[i];
        if (entry.type == 6)
            ++run.childStart[entry.baseIndex + 1];
        if (entry.type == 7)
            run.byBaseName.emplace_back(objects[i].id, i);
        // The entries left unnamed by the sequential pass are the deltas.
        deltas += entry.named ? 0 : 1;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        run.childStart[i + 1] += run.childStart[i];
    run.children.resize(run.childStart[n]);
    {
        std::vector<std::uint32_t> next(run.childStart.begin(), run.childStart.end() - 1);
        for (std::uint32_t i = 0; i < n; ++i)
            if (entries[i].type == 6)
                run.children[next[entries[i].baseIndex]++] = i;
    }
    std::sort(run.byBaseName.begin(), run.byBaseName.end());
    // make_unique value-initializes the array, so every flag starts false.
    run.claimed = std::make_unique<std::atomic<bool>[]>(n);

    // Resolve below every whole object, the bases shared out among threads
    // through one counter; this thread resolves too, and reports.
    std::vector<std::uint32_t> roots;
    // Named entries are the whole objects, where every in-pack delta chain starts.
    for (std::uint32_t i = 0; i < n; ++i)
        if (entries[i].named)
            roots.push_back(i);
    // hardware_concurrency may return 0; the max below keeps at least one thread.
    unsigned threads = options_.threads ? options_.threads : std::thread::hardware_concurrency();
    // Allows at most one thread per 64 deltas, plus one, so 100 deltas allow 2 threads.
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(deltas / 64 + 1)));
    // Split so that all threads together stay near baseBudget.
    const std::uint64_t budget = options_.baseBudget / threads;
    std::atomic<std::size_t> nextRoot{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    // Only the calling thread checks cancellation and reports progress.
    auto work = [&](bool reporting) {
        try {
            Resolver resolver(run, budget);
            for (;;) {
                if (run.stop)
                    return;
                if (reporting) {
                    checkCancelled();
                    report(PackIndexProgress::Stage::resolving, run.resolved, deltas);
                }
                // The shared counter gives each root to one thread.
                const std::size_t at = nextRoot++;
                if (at >= roots.size())
                    return;
                resolver.fromEntry(roots[at]);
            }
        } catch (...) {
            // Keeps the first failure and stops the other threads.
            std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            run.stop = true;
        }
    };
    {
        // The jthreads join when this block ends, before failure is read.
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t)
            helpers.emplace_back(work, false);
        work(true);
    }
    if (failure)
        std::rethrow_exception(failure);

    // Reference deltas on bases outside the pack.
    if (options_.baseSource && run.resolved < deltas) {
        // Only one thread runs here, so it gets the whole budget.
        Resolver resolver(run, options_.baseBudget);
        for (std::size_t i = 0; i < run.byBaseName.size(); ++i) {
            const auto& [baseId, child] = run.byBaseName[i];
            // Skips claimed entries and any entry repeating the previous base id, so each outside
            // base is requested at most once.
            if (run.claimed[child] || (i > 0 && run.byBaseName[i - 1].first == baseId))
                continue;
            checkCancelled();
            // A base the source does not return leaves its deltas unresolved.
            if (auto base = options_.baseSource(baseId))
                resolver.fromOutside(baseId, std::move(*base));
        }
    }
    const std::uint64_t unresolved = deltas - run.resolved;
    if (unresolved > 0)
        throw FormatError(str(unresolved) + " objects have bases outside " + name);
    report(PackIndexProgress::Stage::resolving, deltas, deltas);

    PackIndexResult result;
    result.checksum = ObjectId::fromBytes(BytesView(trailer, sizeof trailer));
    result.count = count;
    // Each object carries its id, offset and CRC, in file order.
    result.objects = std::move(objects);
    return result;
}

}  // namespace veltrin
