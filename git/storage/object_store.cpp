#include "git/storage/object_store.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"

namespace veltrin {

namespace detail {
void checkKind(const ObjectId& id, ObjectKind actual, ObjectKind expected,
               std::string_view className) {
    if (actual == expected)
        return;
    throw FormatError(id.hex() + " is a " + std::string(typeName(actual)) + ", expected a " +
                      std::string(className));
}
}  // namespace detail

namespace {

constexpr std::size_t kMaxAlternateDepth = 16;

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

    explicit State(std::filesystem::path dir) : directory(dir), loose(std::move(dir)) {}

    std::optional<RawObject> readRaw(const ObjectId& id) const {
        if (auto object = loose.read(id))
            return object;
        for (const auto& pack : packs) {
            if (const auto offset = pack->index().offsetOf(id))
                return pack->readAtOffset(*offset);
        }
        for (const auto& alternate : alternates) {
            if (auto object = alternate.state_->readRaw(id))
                return object;
        }
        return std::nullopt;
    }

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
    std::vector<std::filesystem::path> chain;
    return openChain(objectsDirectory, chain);
}

ObjectStore ObjectStore::openChain(const std::filesystem::path& objectsDirectory,
                                   std::vector<std::filesystem::path>& chain) {
    const auto key = std::filesystem::absolute(objectsDirectory).lexically_normal();
    const auto keyText = key.string();
    const auto trimmedKey = std::filesystem::path(keyText.size() > 1 && keyText.back() == '/'
                                                      ? keyText.substr(0, keyText.size() - 1)
                                                      : keyText);
    if (std::find(chain.begin(), chain.end(), trimmedKey) != chain.end()) {
        throw FormatError("alternate object directories form a cycle at " +
                          objectsDirectory.string());
    }
    if (chain.size() > kMaxAlternateDepth) {
        throw FormatError("alternate object directories are nested more than " +
                          std::to_string(kMaxAlternateDepth) + " deep at " +
                          objectsDirectory.string());
    }
    auto state = std::make_unique<State>(objectsDirectory);
    state->packs = openPacks(objectsDirectory);
    chain.push_back(trimmedKey);
    for (const auto& alternate : readAlternates(objectsDirectory)) {
        state->alternates.push_back(openChain(alternate, chain));
    }
    chain.pop_back();
    for (auto& pack : state->packs)
        pack->setBaseLookup(state->baseLookup());
    return ObjectStore(std::move(state));
}

const std::filesystem::path& ObjectStore::directory() const {
    return state_->directory;
}

std::optional<RawObject> ObjectStore::readRaw(const ObjectId& id) const {
    return state_->readRaw(id);
}

std::unique_ptr<GitObject> ObjectStore::read(const ObjectId& id) const {
    auto raw = readRaw(id);
    if (!raw)
        throw MissingObjectException(id);
    if (raw->kind == ObjectKind::blob)
        return std::make_unique<Blob>(std::move(raw->content));
    return GitObject::parse(raw->kind, raw->content);
}

std::optional<ObjectInfo> ObjectStore::readInfo(const ObjectId& id) const {
    if (auto object = state_->loose.read(id)) {
        return ObjectInfo{object->kind, object->content.size()};
    }
    for (const auto& pack : state_->packs) {
        if (const auto offset = pack->index().offsetOf(id))
            return pack->readInfoAtOffset(*offset);
    }
    for (const auto& alternate : state_->alternates) {
        if (auto info = alternate.readInfo(id))
            return info;
    }
    return std::nullopt;
}

bool ObjectStore::contains(const ObjectId& id) const {
    if (state_->loose.contains(id))
        return true;
    for (const auto& pack : state_->packs) {
        if (pack->contains(id))
            return true;
    }
    for (const auto& alternate : state_->alternates) {
        if (alternate.contains(id))
            return true;
    }
    return false;
}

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

void ObjectStore::addPack(std::unique_ptr<PackFile> pack) {
    pack->setBaseLookup(state_->baseLookup());
    state_->packs.insert(state_->packs.begin(), std::move(pack));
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
