/*
 * Implements ObjectStore, which answers a lookup by trying its packs, then its loose files, then
 * its alternate stores, each of which is itself an ObjectStore. All mutable data sits in a State
 * behind a unique_ptr, so moving a store does not move the State; the packs' base lookups and the
 * lazy listAll parts keep raw pointers into it. Opening reads the alternates file recursively and
 * shares one set of canonical folder keys, which breaks cycles. Public lookups first search the
 * lists already known, and only on a miss call openNewPacks to pick up packs another program
 * added, then search once more.
 */
#include "git/storage/object_store.h"

#include <algorithm>
#include <limits>
#include <set>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"

namespace veltrin {

namespace detail {
// Returns quietly on a match. The message names the actual kind through typeName and the expected
// one by the caller's class name, e.g. "<hex> is a tree, expected a Commit".
void checkKind(const ObjectId& id, ObjectKind actual, ObjectKind expected,
               std::string_view className) {
    if (actual == expected)
        return;
    throw FormatError(id.hex() + " is a " + std::string(typeName(actual)) + ", expected a " +
                      std::string(className));
}
}  // namespace detail

namespace {

// As git: alternates of alternates, five levels at most.
constexpr std::size_t kMaxAlternateDepth = 5;

// Strips ASCII whitespace from both ends, including the '\r' of CRLF lines; a line of only blanks
// becomes empty and readAlternates then drops it.
std::string trim(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

struct ObjectStore::State {
    std::filesystem::path directory;
    LooseObjectStore loose;
    std::vector<std::unique_ptr<PackFile>> packs;
    std::vector<ObjectStore> alternates;
    std::vector<std::string> unreadablePacks;
    // Every pack file listed so far, opened or not, and the pack folder's
    // modification time taken before that listing.
    std::set<std::filesystem::path> listedPacks;
    std::optional<GitFsTime> packFolderStamp;
    // Stored here so that packs opened later by openNewPacks get the same limit as the packs
    // present when setObjectSizeLimit ran.
    std::uint64_t sizeLimit = std::numeric_limits<std::uint64_t>::max();

    // `directory` takes a copy first, because `dir` is then moved into the loose store.
    explicit State(std::filesystem::path dir) : directory(dir), loose(std::move(dir)) {}

    // Delta bases are resolved through this whole State, so a pack's base may come from another
    // pack, a loose file or an alternate.
    void adopt(std::unique_ptr<PackFile>& pack) {
        pack->setBaseLookup(baseLookup());
        pack->setObjectSizeLimit(sizeLimit);
    }

    // Opens the packs that appeared since the last listing, here and in
    // the alternates, when the pack folder changed; true when any did.
    // Another program (git gc, repack, fetch) may have moved objects into
    // new packs; the old ones stay readable while they are mapped.
    bool openNewPacks() {
        bool added = false;
        const auto stamp = GitFs::instance().directory(directory / "pack").lastModified();
        if (stamp != packFolderStamp) {
            // The stamp was read before the listing, so a pack added during the listing changes
            // the folder again and is found by a later call.
            packFolderStamp = stamp;
            auto found = openPacks(directory, &unreadablePacks, &listedPacks);
            for (auto& pack : found)
                adopt(pack);
            added = !found.empty();
            // New packs go in front, so they are searched before older ones, as with addPack.
            packs.insert(packs.begin(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
        }
        for (auto& alternate : alternates)
            added = alternate.state_->openNewPacks() || added;
        return added;
    }

    // Searches only the lists already open, in pack, loose, alternate order; the first hit wins.
    std::optional<RawObject> readRaw(const ObjectId& id) const {
        for (const auto& pack : packs) {
            if (const auto offset = pack->index().offsetOf(id))
                return pack->readAtOffset(*offset);
        }
        if (auto object = loose.read(id))
            return object;
        for (const auto& alternate : alternates) {
            if (auto object = alternate.state_->readRaw(id))
                return object;
        }
        return std::nullopt;
    }

    // Captures this State's address, which stays the same when the owning ObjectStore is moved. A
    // miss throws, because a pack cannot finish a delta without its base.
    PackFile::BaseLookup baseLookup() const {
        return [this](const ObjectId& id) -> RawObject {
            auto object = readRaw(id);
            if (!object)
                throw MissingObjectException(id);
            return std::move(*object);
        };
    }
};

ObjectStore::ObjectStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
ObjectStore::ObjectStore(ObjectStore&&) noexcept = default;
ObjectStore& ObjectStore::operator=(ObjectStore&&) noexcept = default;
ObjectStore::~ObjectStore() = default;

ObjectStore ObjectStore::open(const std::filesystem::path& objectsDirectory) {
    std::set<std::filesystem::path> opened;
    // The set starts empty, so the top-level call is never refused and dereferencing is sound.
    return *openChain(objectsDirectory, 0, opened);
}

std::optional<ObjectStore> ObjectStore::openChain(const std::filesystem::path& objectsDirectory,
                                                  std::size_t depth,
                                                  std::set<std::filesystem::path>& opened) {
    // Every spelling of one folder ("x", "x/.", "y/../x", a link to it)
    // gives one key, so each store is opened once however often it is named.
    std::error_code error;
    // weakly_canonical resolves links and "." or ".." as far as the path exists; on error a purely
    // lexical normal form is used instead.
    auto key =
        std::filesystem::weakly_canonical(std::filesystem::absolute(objectsDirectory), error);
    if (error)
        key = std::filesystem::absolute(objectsDirectory).lexically_normal();
    // A trailing separator leaves an empty filename; dropping it makes "a/objects/" and
    // "a/objects" the same key.
    if (!key.has_filename())
        key = key.parent_path();
    // A folder already opened anywhere in this walk gives nothing, so cycles end and a store
    // reached twice is searched only where it was first opened.
    if (!opened.insert(key).second)
        return std::nullopt;
    // Depth 0 is the starting store. In a chain a→b→c→d→e→f→g, g is at depth 6 and throws; the key
    // is inserted before this check.
    if (depth > kMaxAlternateDepth) {
        throw FormatError("alternate object directories are nested more than " +
                          std::to_string(kMaxAlternateDepth) + " deep at " +
                          objectsDirectory.string());
    }
    auto state = std::make_unique<State>(objectsDirectory);
    state->packFolderStamp = GitFs::instance().directory(objectsDirectory / "pack").lastModified();
    state->packs = openPacks(objectsDirectory, &state->unreadablePacks, &state->listedPacks);
    for (const auto& alternate : readAlternates(objectsDirectory)) {
        if (auto store = openChain(alternate, depth + 1, opened))
            state->alternates.push_back(std::move(*store));
    }
    for (auto& pack : state->packs)
        state->adopt(pack);
    return ObjectStore(std::move(state));
}

const std::filesystem::path& ObjectStore::directory() const {
    return state_->directory;
}

// One retry at most: if the first search misses and openNewPacks opened packs anywhere in the
// chain, search again. Otherwise a miss costs one folder-stamp check per store.
std::optional<RawObject> ObjectStore::readRaw(const ObjectId& id) const {
    auto object = state_->readRaw(id);
    if (!object && state_->openNewPacks())
        object = state_->readRaw(id);
    return object;
}

std::unique_ptr<GitObject> ObjectStore::read(const ObjectId& id) const {
    auto raw = readRaw(id);
    if (!raw)
        throw MissingObjectException(id);
    // Blobs take their content as is; the other kinds go through GitObject::parse.
    if (raw->kind == ObjectKind::blob)
        return std::make_unique<Blob>(std::move(raw->content));
    return GitObject::parse(raw->kind, raw->content);
}

std::optional<ObjectInfo> ObjectStore::readInfo(const ObjectId& id) const {
    auto info = readInfoHere(id);
    if (!info && state_->openNewPacks())
        info = readInfoHere(id);
    return info;
}

// Uses the same order as State::readRaw, but a loose hit reads only the header. Alternates are
// asked through readInfoHere, so the refresh happens once, at the top.
std::optional<ObjectInfo> ObjectStore::readInfoHere(const ObjectId& id) const {
    for (const auto& pack : state_->packs) {
        if (const auto offset = pack->index().offsetOf(id))
            return pack->readInfoAtOffset(*offset);
    }
    if (const auto header = state_->loose.readHeader(id))
        return ObjectInfo{header->kind, header->size};
    for (const auto& alternate : state_->alternates) {
        if (auto info = alternate.readInfoHere(id))
            return info;
    }
    return std::nullopt;
}

// Only packs already open are searched: there is no loose check and no openNewPacks, so nothing in
// State changes here.
std::optional<StoredEntry> ObjectStore::storedEntry(const ObjectId& id) const {
    for (const auto& pack : state_->packs)
        if (const auto position = pack->index().positionOf(id))
            return pack->storedEntryAt(*position);
    for (const auto& alternate : state_->alternates)
        if (auto stored = alternate.storedEntry(id))
            return stored;
    return std::nullopt;
}

bool ObjectStore::contains(const ObjectId& id) const {
    // openNewPacks runs only after a miss, and the second search runs only when it opened
    // something.
    return containsHere(id) || (state_->openNewPacks() && containsHere(id));
}

bool ObjectStore::containsHere(const ObjectId& id) const {
    for (const auto& pack : state_->packs) {
        if (pack->contains(id))
            return true;
    }
    if (state_->loose.contains(id))
        return true;
    for (const auto& alternate : state_->alternates) {
        if (alternate.containsHere(id))
            return true;
    }
    return false;
}

// Each part is a factory that concat calls later, holding raw pointers into this store. The packs
// are the ones present now: packs added afterwards are not listed.
ObjectIdSequence ObjectStore::listAll() const {
    std::vector<std::function<ObjectIdSequence()>> parts;
    const State* state = state_.get();
    parts.push_back([state] { return state->loose.listAll(); });
    for (const auto& pack : state->packs) {
        const PackFile* p = pack.get();
        parts.push_back([p] { return p->index().listAll(); });
    }
    for (const auto& alternate : state->alternates) {
        const ObjectStore* a = &alternate;
        parts.push_back([a] { return a->listAll(); });
    }
    return ObjectIdSequence::concat(std::move(parts));
}

ObjectId ObjectStore::write(const GitObject& object) const {
    return state_->loose.write(object);
}

ObjectId ObjectStore::write(ObjectKind kind, BytesView content) const {
    return state_->loose.write(kind, content);
}

// Adopted before the move so that it gets this store's base lookup and size limit; its path goes
// into listedPacks so that it counts as already listed.
void ObjectStore::addPack(std::unique_ptr<PackFile> pack) {
    state_->adopt(pack);
    state_->listedPacks.insert(pack->path());
    state_->packs.insert(state_->packs.begin(), std::move(pack));
}

// Pushes the limit down to every part present now and keeps it in State for packs opened later.
void ObjectStore::setObjectSizeLimit(std::uint64_t bytes) {
    state_->sizeLimit = bytes;
    state_->loose.setObjectSizeLimit(bytes);
    for (auto& pack : state_->packs)
        pack->setObjectSizeLimit(bytes);
    for (auto& alternate : state_->alternates)
        alternate.setObjectSizeLimit(bytes);
}

const std::vector<std::string>& ObjectStore::unreadablePacks() const {
    return state_->unreadablePacks;
}

void ObjectStore::close() {
    for (auto& pack : state_->packs)
        pack->close();
    for (auto& alternate : state_->alternates)
        alternate.close();
}

const LooseObjectStore& ObjectStore::loose() const {
    return state_->loose;
}
const std::vector<std::unique_ptr<PackFile>>& ObjectStore::packs() const {
    return state_->packs;
}
const std::vector<ObjectStore>& ObjectStore::alternates() const {
    return state_->alternates;
}

// Relative lines are joined but not normalized, e.g. "../../shared/objects" under repo/objects
// gives "repo/objects/../../shared/objects"; openChain normalizes the path when it builds its key.
std::vector<std::filesystem::path> readAlternates(const std::filesystem::path& objectsDirectory) {
    const auto file = GitFs::instance().file(objectsDirectory / "info" / "alternates");
    std::vector<std::filesystem::path> out;
    if (!file.exists())
        return out;
    for (const auto& rawLine : file.readAsLines()) {
        const auto line = trim(rawLine);
        if (line.empty() || line[0] == '#')
            continue;
        const std::filesystem::path path(line);
        out.push_back(path.is_absolute() ? path : objectsDirectory / path);
    }
    return out;
}

}  // namespace veltrin
