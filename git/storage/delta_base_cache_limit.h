// DeltaBaseCacheLimit: another delta base cache limit for every pack of an
// object store (and of its alternates) while it lives, the default again
// afterwards.
//
// The full-size caches suit reads that come back to a chain's bases from
// far apart. Reads that move along chains and seldom return (a checkout
// reading each blob once, blame walking one path back through history)
// would fill them with objects never asked for again, and the memory they
// grow into costs more than the decoding it saves.
#pragma once

#include <cstddef>

namespace veltrin {

class ObjectStore;

class DeltaBaseCacheLimit {
public:
    DeltaBaseCacheLimit(const ObjectStore& objects, std::size_t bytes);
    ~DeltaBaseCacheLimit();
    DeltaBaseCacheLimit(const DeltaBaseCacheLimit&) = delete;
    DeltaBaseCacheLimit& operator=(const DeltaBaseCacheLimit&) = delete;

private:
    const ObjectStore& objects_;
};

}  // namespace veltrin
