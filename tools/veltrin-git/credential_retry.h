// How the network commands find credentials: first without any (the URL's
// own, if it has some); after a 401, once more with those of `git
// credential`, which are approved when they work and rejected when refused.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "git/remote/credentials.h"
#include "git/remote/git_url.h"
#include "transfer/credential_store.h"

namespace veltrin::tool {

template <class T>
QCoro::Task<T> withCredentialHelper(
    std::string url, std::function<QCoro::Task<T>(std::optional<Credentials>)> attempt) {
    const std::optional<Credentials> none;
    try {
        auto result = co_await attempt(none);
        co_return result;
    } catch (const AuthenticationRequired& e) {
        if (e.refused())
            throw;
    }
    CredentialStore store;
    const auto helped = co_await store.lookup(url);
    if (!helped)
        throw AuthenticationRequired(displayUrl(url), false);
    try {
        auto result = co_await attempt(helped);
        co_await store.save(url, *helped);
        co_return result;
    } catch (const AuthenticationRequired&) {
    }
    co_await store.discard(url, *helped);
    throw AuthenticationRequired(displayUrl(url), true);
}

}  // namespace veltrin::tool
