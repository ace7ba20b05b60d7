// ObjectStore: the object database of one objects directory, the facade
// every reader of objects uses.
//
// Contract:
// - Lookups go each pack (newest first; a loose miss costs a failed open),
//   then the loose object, then each alternate store in the order of
//   "objects/info/alternates"; the first hit wins. `readRaw`/`contains` answer
//   nothing/false for a missing object; `read`/`readTyped` throw MissingObjectException.
// - `readTyped<T>` (T is Blob, Tree, Commit or Tag) fails with the
//   FormatError "<hex> is a <kind>, expected a <T>" for another kind.
// - `write` always stores a loose object in this directory (never in an
//   alternate), under a temporary name renamed into place; writing an
//   object that already exists loose leaves the file untouched.
// - Loose objects are looked up on disk at every read. Packs are listed at
//   opening; a lookup that finds nothing lists them again when the pack
//   folder changed since (another program repacked or fetched) and tries
//   once more. Packs already open stay open, so their objects stay
//   readable after another program deletes the files.
// - Damaged data fails with FormatError, file errors with GitFsException.
//
// Movable, not copyable; the store owns its packs (memory-mapped until
// `close`) and its alternate stores. Used from one thread at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "git/objects/git_object.h"
#include "git/objects/missing_object_exception.h"
#include "git/objects/object_id_sequence.h"
#include "git/pack/pack_file.h"
#include "git/storage/loose_object_store.h"

namespace veltrin {

class ObjectStore;

namespace detail {
template <class T>
struct ObjectClass;
template <>
struct ObjectClass<Blob> {
    static constexpr ObjectKind kind = ObjectKind::blob;
    static constexpr std::string_view name = "Blob";
    static Blob parse(Bytes content) { return Blob(std::move(content)); }
};
template <>
struct ObjectClass<Tree> {
    static constexpr ObjectKind kind = ObjectKind::tree;
    static constexpr std::string_view name = "Tree";
    static Tree parse(const Bytes& content) { return Tree::parse(content); }
};
template <>
struct ObjectClass<Commit> {
    static constexpr ObjectKind kind = ObjectKind::commit;
    static constexpr std::string_view name = "Commit";
    static Commit parse(const Bytes& content) { return Commit::parse(content); }
};
template <>
struct ObjectClass<Tag> {
    static constexpr ObjectKind kind = ObjectKind::tag;
    static constexpr std::string_view name = "Tag";
    static Tag parse(const Bytes& content) { return Tag::parse(content); }
};
// Throws the wrong-kind FormatError unless `actual` == `expected`.
void checkKind(const ObjectId& id, ObjectKind actual, ObjectKind expected,
               std::string_view className);
}  // namespace detail

class ObjectStore {
public:
    // Opens the store of `objectsDirectory` with its packs and, recursively,
    // its alternates, each folder once however it is spelt: a folder named
    // again (a cycle, or one store reached two ways) is skipped, its objects
    // being found where it was first opened. Alternates nested more than 5
    // deep fail with a FormatError. A pack that cannot be opened is left out (see
    // `unreadablePacks`) so that the rest stays readable.
    static ObjectStore open(const std::filesystem::path& objectsDirectory);

    ObjectStore(ObjectStore&&) noexcept;
    ObjectStore& operator=(ObjectStore&&) noexcept;
    ~ObjectStore();

    const std::filesystem::path& directory() const;

    std::optional<RawObject> readRaw(const ObjectId& id) const;
    std::unique_ptr<GitObject> read(const ObjectId& id) const;
    template <class T>
    T readTyped(const ObjectId& id) const {
        auto raw = readRaw(id);
        if (!raw)
            throw MissingObjectException(id);
        detail::checkKind(id, raw->kind, detail::ObjectClass<T>::kind,
                          detail::ObjectClass<T>::name);
        return detail::ObjectClass<T>::parse(std::move(raw->content));
    }
    // Kind and size without decoding packed content where the pack allows.
    std::optional<ObjectInfo> readInfo(const ObjectId& id) const;
    // No object is decompressed.
    bool contains(const ObjectId& id) const;
    // The entry of `id` in the first pack (here, then in the alternates)
    // that can give it unchanged (see PackFile::storedEntry); nothing for a
    // loose object or one no pack holds. Valid until the store is closed.
    // May run on several threads at once (only packs are read).
    std::optional<StoredEntry> storedEntry(const ObjectId& id) const;
    // Loose ids, then each pack's ids in index order, then each alternate's
    // listAll; an id stored in several places comes more than once. Lazy;
    // must not outlive the store.
    ObjectIdSequence listAll() const;

    ObjectId write(const GitObject& object) const;
    ObjectId write(ObjectKind kind, BytesView content) const;

    // Puts a newly installed pack in front of the others.
    void addPack(std::unique_ptr<PackFile> pack);
    // Closes every pack of this store and of its alternates.
    void close();
    // Objects larger than this, here and in the alternates, fail with a
    // FormatError instead of being allocated.
    void setObjectSizeLimit(std::uint64_t bytes);
    // Why each pack of this store that could not be opened was left out.
    const std::vector<std::string>& unreadablePacks() const;

    // The parts, in lookup order (for whole-store walks such as cat-file
    // --batch-all-objects).
    const LooseObjectStore& loose() const;
    const std::vector<std::unique_ptr<PackFile>>& packs() const;
    const std::vector<ObjectStore>& alternates() const;

private:
    struct State;
    explicit ObjectStore(std::unique_ptr<State> state);
    // Nothing when `opened` holds the folder already.
    static std::optional<ObjectStore> openChain(const std::filesystem::path& objectsDirectory,
                                                std::size_t depth,
                                                std::set<std::filesystem::path>& opened);

    // The lookups without listing the packs again.
    std::optional<ObjectInfo> readInfoHere(const ObjectId& id) const;
    bool containsHere(const ObjectId& id) const;

    std::unique_ptr<State> state_;
};

// The directories named by "<objects>/info/alternates": lines trimmed,
// empty lines and "#" comments dropped, relative paths joined to
// `objectsDirectory`. No file: none.
std::vector<std::filesystem::path> readAlternates(const std::filesystem::path& objectsDirectory);

}  // namespace veltrin
