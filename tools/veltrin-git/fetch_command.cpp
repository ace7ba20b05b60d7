// fetch [REMOTE]: fetches from a configured remote ("origin" by default);
// progress texts go to standard error, the changed refs' texts to standard
// output. Credentials come from the URL or `git credential`.
#include <iostream>

#include "git/base/errors.h"
#include "git/remote/git_url.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/core_application.h"
#include "transfer/credential_store.h"
#include "transfer/fetch.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {
namespace {

// Without credentials first (the URL's own, if any); after a 401, once
// more with those of `git credential`, which are approved when they work
// and rejected when refused.
QCoro::Task<FetchResult> fetchWithHelper(Repository& repository, const Remote& remote,
                                         const TransferSettings& settings,
                                         const FetchOptions& options) {
    std::optional<Credentials> none;
    try {
        auto result = co_await fetch(repository, remote, none, settings, options);
        co_return result;
    } catch (const AuthenticationRequired& e) {
        if (e.refused())
            throw;
    }
    CredentialStore store;
    const auto helped = co_await store.lookup(remote.url);
    if (!helped)
        throw AuthenticationRequired(displayUrl(remote.url), false);
    try {
        auto result = co_await fetch(repository, remote, helped, settings, options);
        co_await store.save(remote.url, *helped);
        co_return result;
    } catch (const AuthenticationRequired&) {
    }
    co_await store.discard(remote.url, *helped);
    throw AuthenticationRequired(displayUrl(remote.url), true);
}

}  // namespace

int fetchCommand(CommandContext& context) {
    if (context.args.size() > 1 || (!context.args.empty() && context.args[0].starts_with("-")))
        throw UsageError("");
    const std::string name = context.args.empty() ? "origin" : context.args[0];
    auto repository = Repository::discover(context.directory);
    if (!repository)
        throw std::runtime_error("not a git repository");
    const auto remote = RemoteStore(repository->commonDir()).named(name);
    if (!remote)
        throw StateError("there is no remote named " + name);
    const auto settings = TransferSettings::fromEnvironment(&repository->config());
    FetchOptions options;
    options.progress = [&](const std::string& text) { context.err << text << '\n' << std::flush; };
    ensureCoreApplication();
    const auto result = runBlocking(fetchWithHelper(*repository, *remote, settings, options));
    for (const auto& update : result.changed())
        context.out << update.toString() << '\n';
    return 0;
}

}  // namespace veltrin::tool
