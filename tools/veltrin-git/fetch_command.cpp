// fetch [REMOTE]: fetches from a configured remote ("origin" by default);
// progress texts go to standard error, the changed refs' texts to standard
// output. Credentials come from the URL or `git credential`.
#include <iostream>

#include "git/base/errors.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/core_application.h"
#include "tools/veltrin-git/credential_retry.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/fetch.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {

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
    const auto result = runBlocking(
        withCredentialHelper<FetchResult>(remote->url, [&](std::optional<Credentials> credentials) {
            return fetch(*repository, *remote, std::move(credentials), settings, options);
        }));
    for (const auto& update : result.changed())
        context.out << update.toString() << '\n';
    return 0;
}

}  // namespace veltrin::tool
