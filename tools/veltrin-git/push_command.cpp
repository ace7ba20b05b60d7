// push [REMOTE] [--force]: pushes the current branch to a configured
// remote ("origin" by default). Progress texts and rejected refs go to
// standard error, the refs updated to standard output. Exit 0 when nothing
// was rejected, 1 when something was, 128 when the push failed.
// Credentials come from the URL or `git credential`.
#include <iostream>

#include "git/base/errors.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/core_application.h"
#include "tools/veltrin-git/credential_retry.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/push.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {

int pushCommand(CommandContext& context) {
    bool force = false;
    std::optional<std::string> name;
    for (const auto& argument : context.args) {
        if (argument == "--force" || argument == "-f")
            force = true;
        else if (argument.starts_with("-") || name)
            throw UsageError("");
        else
            name = argument;
    }
    auto repository = Repository::discover(context.directory);
    if (!repository)
        throw std::runtime_error("not a git repository");
    const auto remote = RemoteStore(repository->commonDir()).named(name.value_or("origin"));
    if (!remote)
        throw StateError("there is no remote named " + name.value_or("origin"));
    const auto settings = TransferSettings::fromEnvironment(&repository->config());
    FetchOptions options;
    options.progress = [&](const std::string& text) { context.err << text << '\n' << std::flush; };
    ensureCoreApplication();
    const auto result = runBlocking(withCredentialHelper<PushResult>(
        remote->pushUrl, [&](std::optional<Credentials> credentials) {
            return push(*repository, *remote, std::move(credentials), settings, force, options);
        }));
    for (const auto& status : result.statuses)
        (status.rejected ? context.err : context.out) << status.toString() << '\n';
    return result.rejected().empty() ? 0 : 1;
}

}  // namespace veltrin::tool
