// clone URL DIR: clones into DIR (a new or empty folder) and checks out
// the source's default branch; progress texts go to standard error.
// Credentials come from the URL or, after the server asked, from `git
// credential`.
#include <iostream>

#include "git/base/errors.h"
#include "git/remote/git_url.h"
#include "git/remote/remote.h"
#include "tools/veltrin-git/core_application.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/clone.h"
#include "transfer/credential_store.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {
namespace {

// Without credentials first (the URL's own, if any); after a 401, once
// more with those of `git credential`, approved when they work and
// rejected when refused. A failed attempt has put the folder back already.
QCoro::Task<CloneResult> cloneWithHelper(const std::string& url,
                                         const std::filesystem::path& destination,
                                         const FetchOptions& options) {
    std::optional<Credentials> none;
    try {
        auto result = co_await clone(url, destination, none, options);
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
        auto result = co_await clone(url, destination, helped, options);
        co_await store.save(url, *helped);
        co_return result;
    } catch (const AuthenticationRequired&) {
    }
    co_await store.discard(url, *helped);
    throw AuthenticationRequired(displayUrl(url), true);
}

}  // namespace

int cloneCommand(CommandContext& context) {
    if (context.args.size() != 2 || context.args[0].starts_with("-"))
        throw UsageError("");
    auto url = context.args[0];
    // A relative local path names a folder from -C's directory.
    if (Remote::isLocalUrl(url) && !hasUrlScheme(url))
        url = resolvePath(context, url).string();
    const auto destination = resolvePath(context, context.args[1]);
    FetchOptions options;
    options.progress = [&](const std::string& text) { context.err << text << '\n' << std::flush; };
    ensureCoreApplication();
    runBlocking(cloneWithHelper(url, destination, options));
    return 0;
}

}  // namespace veltrin::tool
