/*
 * Builds a PackWriter that reads object contents from the store, failing on absent ids, and reuses
 * the store's packed entries through storedEntry.
 */
#include "git/storage/store_pack_writer.h"

namespace veltrin {

PackWriter packWriterFor(const ObjectStore& store) {
    PackWriter writer([&store](const ObjectId& id) {
        auto raw = store.readRaw(id);
        if (!raw)
            throw MissingObjectException(id);
        return std::move(raw->content);
    });
    writer.reuseStored([&store](const ObjectId& id) { return store.storedEntry(id); });
    return writer;
}

}  // namespace veltrin
