#include "git/storage/loose_object_store.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

// "commit 18446744073709551615\0" is 28 bytes.
constexpr std::size_t kLongestHeader = 32;
// Deflate never needs more input than this for the first 32 bytes.
constexpr std::size_t kHeaderInput = 512;

bool isHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string randomHex() {
    std::random_device source;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        for (auto word = source(), n = 0u; n < 8; ++n, word >>= 4)
            text += kDigits[word & 15];
    }
    return text;
}

}  // namespace

std::filesystem::path LooseObjectStore::pathFor(const ObjectId& id) const {
    const auto hex = id.hex();
    return directory_ / hex.substr(0, 2) / hex.substr(2);
}

bool LooseObjectStore::contains(const ObjectId& id) const {
    return GitFs::instance().file(pathFor(id)).exists();
}

std::optional<RawObject> LooseObjectStore::read(const ObjectId& id) const {
    const auto file = GitFs::instance().file(pathFor(id));
    if (!file.exists())
        return std::nullopt;
    const Bytes compressed = file.readAsBytes();
    // The header comes first, so that a small file claiming (or holding) a
    // huge object is refused before anything of that size is allocated.
    const auto header = readObjectHeader(inflatePrefix(compressed, kLongestHeader));
    if (header.size > sizeLimit_) {
        throw FormatError("the object " + id.hex() + " has " + std::to_string(header.size) +
                          " bytes, more than the limit of " + std::to_string(sizeLimit_) +
                          " bytes");
    }
    auto object = GitObject::split(inflate(compressed, header.length + header.size));
    // Cheap next to the inflating: a file stored under another object's name
    // (or naming itself from inside, as a tree or tag can) is caught here.
    if (const auto actual = hashObject(object.kind, object.content); actual != id) {
        throw FormatError("the loose object " + file.path().string() + " holds " + actual.hex() +
                          ", not " + id.hex());
    }
    return object;
}

std::optional<ObjectHeader> LooseObjectStore::readHeader(const ObjectId& id) const {
    const auto file = GitFs::instance().file(pathFor(id));
    if (!file.exists())
        return std::nullopt;
    // Only the start of the file is needed for the header.
    Bytes start(kHeaderInput, '\0');
    const auto handle = file.open();
    std::size_t filled = 0;
    while (filled < start.size()) {
        const auto n = handle->readInto(start.data(), filled, start.size());
        if (n == 0)
            break;
        filled += n;
    }
    start.resize(filled);
    return readObjectHeader(inflatePrefix(start, kLongestHeader));
}

ObjectId LooseObjectStore::write(const GitObject& object) const {
    return write(object.kind(), object.content());
}

ObjectId LooseObjectStore::write(ObjectKind kind, BytesView content) const {
    const ObjectId id = hashObject(kind, content);
    const auto finalPath = pathFor(id);
    auto& fs = GitFs::instance();
    if (fs.file(finalPath).exists())
        return id;
    Bytes framed = objectHeader(kind, content.size());
    framed.append(content);
    const auto compressed = deflate(framed);
    const auto folder = fs.directory(finalPath.parent_path());
    // git removes empty object folders while it packs (prune-packed), so
    // the folder can vanish between creating it and writing into it:
    // create it again then.
    for (int attempt = 1;; ++attempt) {
        folder.create();
        // An unguessable name created exclusively: nothing planted in the
        // folder beforehand (a link above all) can be written through.
        auto temporary = fs.file(finalPath.string() + ".tmp" + randomHex());
        try {
            temporary.create(compressed);
        } catch (const GitFsException&) {
            if (attempt < 3 && !folder.exists())
                continue;
            throw;
        }
        temporary.rename(finalPath);
        return id;
    }
}

ObjectIdSequence LooseObjectStore::listAll() const {
    struct State {
        std::filesystem::path root;
        bool started = false;
        std::vector<GitFsEntity> top;
        std::size_t topIndex = 0;
        std::string prefix;
        std::vector<GitFsEntity> inner;
        std::size_t innerIndex = 0;
    };
    auto state = std::make_shared<State>();
    state->root = directory_;
    return ObjectIdSequence([state]() -> std::optional<ObjectId> {
        auto& fs = GitFs::instance();
        if (!state->started) {
            state->started = true;
            const auto root = fs.directory(state->root);
            if (root.exists())
                state->top = root.list();
        }
        for (;;) {
            while (state->innerIndex < state->inner.size()) {
                const auto name = state->inner[state->innerIndex++].path.filename().string();
                // Stray files of that length (an editor's backup, a
                // planted name) are not objects.
                if (name.size() == 38 && isHex(name))
                    return ObjectId::fromHex(state->prefix + name);
            }
            if (state->topIndex == state->top.size())
                return std::nullopt;
            const auto& entry = state->top[state->topIndex++];
            state->inner.clear();
            state->innerIndex = 0;
            const auto name = entry.path.filename().string();
            if (entry.kind != GitFsEntityKind::directory || name.size() != 2 || !isHex(name))
                continue;
            state->prefix = name;
            state->inner = entry.asDirectory().list();
        }
    });
}

}  // namespace veltrin
