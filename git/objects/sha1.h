// Sha1: incremental SHA-1 (OpenSSL) for object ids and file checksums.
#pragma once

#include <memory>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(Sha1&&) noexcept;
    Sha1& operator=(Sha1&&) noexcept;

    void update(BytesView data);
    void update(const void* data, std::size_t size);
    // The digest of everything given so far; the hasher starts over.
    ObjectId finish();

    static ObjectId of(BytesView data);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrin
