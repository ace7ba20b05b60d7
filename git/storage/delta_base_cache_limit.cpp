/*
 * Sets one delta base cache limit on every pack of the store and, recursively, of its alternates
 * while the object lives, then sets the default back.
 */
#include "git/storage/delta_base_cache_limit.h"

#include "git/pack/pack_file.h"
#include "git/storage/object_store.h"

namespace veltrin {

namespace {

void setLimit(const ObjectStore& objects, std::size_t bytes) {
    for (const auto& pack : objects.packs())
        pack->setCacheLimit(bytes);
    for (const auto& alternate : objects.alternates())
        setLimit(alternate, bytes);
}

}  // namespace

DeltaBaseCacheLimit::DeltaBaseCacheLimit(const ObjectStore& objects, std::size_t bytes)
    : objects_(objects) {
    setLimit(objects_, bytes);
}

DeltaBaseCacheLimit::~DeltaBaseCacheLimit() {
    // The default is restored, not whatever limit held before construction.
    setLimit(objects_, PackFile::kDefaultCacheBytes);
}

}  // namespace veltrin
