/*
 * Installs a pack and its index into the store's "pack" directory, under a name built from the
 * pack's object ids. installPack does the shared work: it names the pack, returns early when both
 * files already exist, writes the index under a temporary name and renames it, then calls a
 * caller-supplied function to put the pack at its final path and adds the opened pack to the
 * store. Any failure removes the temporary index, the index and the pack before rethrowing.
 * writePack supplies a function that writes in-memory bytes through a temporary, and writePackFile
 * supplies one that renames an existing file.
 */
#include "git/storage/pack_install.h"

#include <functional>
#include <vector>

#include "git/fs/git_fs.h"
#include "git/pack/pack_index_writer.h"

namespace veltrin {
namespace {

// Deletes the file only when it exists and swallows GitFsException alone, so any other exception
// type still propagates.
void removeQuietly(const std::filesystem::path& path) {
    try {
        const auto file = GitFs::instance().file(path);
        if (file.exists())
            file.remove();
    } catch (const GitFsException&) {
        // The failure that brought us here is the one to report.
    }
}

std::optional<std::filesystem::path> installPack(
    ObjectStore& store, std::span<const PackedObject> entries, const ObjectId& checksum,
    const std::function<void(const std::filesystem::path&)>& placePack) {
    // Empty entries create nothing, not even the pack directory.
    if (entries.empty())
        return std::nullopt;
    auto& fs = GitFs::instance();
    const auto packDirectory = store.directory() / "pack";
    fs.directory(packDirectory).create();
    std::vector<ObjectId> names;
    names.reserve(entries.size());
    for (const auto& entry : entries)
        names.push_back(entry.id);
    // The name depends only on the entry ids, not on the pack bytes or the checksum.
    const std::string name = PackIndexWriter::packName(std::move(names));
    const auto packPath = packDirectory / (name + ".pack");
    const auto indexPath = packDirectory / (name + ".idx");
    // Only the complete pair counts as installed. When just one of the two files exists,
    // installation falls through and rewrites it. The early return skips placePack and addPack, so
    // the store's pack list is unchanged.
    if (fs.file(packPath).exists() && fs.file(indexPath).exists())
        return packPath;

    const auto indexTemporary = packDirectory / (name + ".idx.tmp");
    try {
        fs.file(indexTemporary).writeAsBytes(PackIndexWriter::build(entries, checksum), true);
        fs.file(indexTemporary).rename(indexPath);
        placePack(packPath);
        // This runs inside the try, so a pack that fails to open or register is deleted again with
        // its index.
        store.addPack(PackFile::open(packPath));
    } catch (...) {
        // The final index and pack are removed as well, because the failure may come after either
        // has been renamed into place.
        removeQuietly(indexTemporary);
        removeQuietly(indexPath);
        removeQuietly(packPath);
        throw;
    }
    return packPath;
}

}  // namespace

std::optional<std::filesystem::path> writePack(ObjectStore& store,
                                               std::span<const PackedObject> entries,
                                               BytesView packBytes, const ObjectId& checksum) {
    return installPack(store, entries, checksum, [&](const std::filesystem::path& packPath) {
        // The temporary sits beside the final path, so the rename stays within one directory.
        const auto temporary = std::filesystem::path(packPath.native() + ".tmp");
        try {
            GitFs::instance().file(temporary).writeAsBytes(packBytes, true);
            GitFs::instance().file(temporary).rename(packPath);
        } catch (...) {
            // Only the temporary is removed here. The catch in installPack then removes the index
            // and any pack.
            removeQuietly(temporary);
            throw;
        }
    });
}

std::optional<std::filesystem::path> writePackFile(ObjectStore& store,
                                                   std::span<const PackedObject> entries,
                                                   const ObjectId& checksum,
                                                   const std::filesystem::path& temporaryPath) {
    std::optional<std::filesystem::path> installed;
    try {
        installed =
            installPack(store, entries, checksum, [&](const std::filesystem::path& packPath) {
                GitFs::instance().file(temporaryPath).rename(packPath);
            });
    } catch (...) {
        // The caller's file is removed when installation throws.
        removeQuietly(temporaryPath);
        throw;
    }
    // On success the rename has already moved the file away. When the pack was already installed,
    // the rename never ran, and the file is deleted here.
    removeQuietly(temporaryPath);
    return installed;
}

}  // namespace veltrin
