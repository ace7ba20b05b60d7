/*
 * Wraps an OpenSSL digest context for SHA-1. The algorithm is fetched once per process, and each
 * Sha1 owns one context through State. finish re-initialises the context, so the same hasher can
 * start another digest.
 */
#include "git/objects/sha1.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace veltrin {
namespace {

// Fetched once: implicit fetching by EVP_sha1() costs a lookup per init.
const EVP_MD* sha1Algorithm() {
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return md;
}

}  // namespace

// Owns the context and frees it in its destructor, so moving the unique_ptr moves ownership of the
// context.
struct Sha1::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
    if (!state_->context || !EVP_DigestInit_ex(state_->context, sha1Algorithm(), nullptr)) {
        throw std::runtime_error("SHA-1 is not available");
    }
}

Sha1::~Sha1() = default;
Sha1::Sha1(Sha1&&) noexcept = default;
Sha1& Sha1::operator=(Sha1&&) noexcept = default;

void Sha1::update(BytesView data) { update(data.data(), data.size()); }

void Sha1::update(const void* data, std::size_t size) {
    EVP_DigestUpdate(state_->context, data, size);
}

ObjectId Sha1::finish() {
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    EVP_DigestFinal_ex(state_->context, digest, &length);
    // Re-initialised right away so the next update starts a fresh digest.
    EVP_DigestInit_ex(state_->context, sha1Algorithm(), nullptr);
    // fromRaw takes the first 20 bytes, all of which SHA-1 fills.
    return ObjectId::fromRaw(digest);
}

ObjectId Sha1::of(BytesView data) {
    Sha1 hasher;
    hasher.update(data);
    return hasher.finish();
}

}  // namespace veltrin
