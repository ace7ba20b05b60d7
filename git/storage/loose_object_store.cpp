#include "git/storage/loose_object_store.h"

#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

#include "git/fs/git_fs.h"
#include "git/platform/compression.h"

namespace veltrin {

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
    return GitObject::split(inflate(file.readAsBytes()));
}

ObjectId LooseObjectStore::write(const GitObject& object) const {
    return write(object.kind(), object.content());
}

ObjectId LooseObjectStore::write(ObjectKind kind, BytesView content) const {
    static std::atomic<unsigned long> counter{0};
    const ObjectId id = hashObject(kind, content);
    const auto finalPath = pathFor(id);
    auto& fs = GitFs::instance();
    if (fs.file(finalPath).exists())
        return id;
    fs.directory(finalPath.parent_path()).create();
    Bytes framed = objectHeader(kind, content.size());
    framed.append(content);
    auto temporary = fs.file(finalPath.string() + ".tmp" + std::to_string(::getpid()) + "_" +
                             std::to_string(counter.fetch_add(1)));
    temporary.writeAsBytes(deflate(framed));
    temporary.rename(finalPath);
    return id;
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
                if (name.size() == 38)
                    return ObjectId::fromHex(state->prefix + name);
            }
            if (state->topIndex == state->top.size())
                return std::nullopt;
            const auto& entry = state->top[state->topIndex++];
            state->inner.clear();
            state->innerIndex = 0;
            const auto name = entry.path.filename().string();
            if (entry.kind != GitFsEntityKind::directory || name.size() != 2)
                continue;
            state->prefix = name;
            state->inner = entry.asDirectory().list();
        }
    });
}

}  // namespace veltrin
