// pull [REMOTE]: fetches from a configured remote ("origin" by default)
// and merges its copy of the current branch, printing as merge does;
// progress texts go to standard error. Status 0 when merged or up to date,
// 1 on conflicts, 128 on a failure.
#include <iostream>
#include <stdexcept>

#include "git/base/errors.h"
#include "git/merge/merge.h"
#include "git/merge/pull_target.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/core_application.h"
#include "tools/veltrin-git/credential_retry.h"
#include "tools/veltrin-git/merge_output.h"
#include "tools/veltrin-git/remote_commands.h"
#include "tools/veltrin-git/work_tree_paths.h"
#include "transfer/fetch.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {

int pullCommand(CommandContext& context) {
    if (context.args.size() > 1 || (!context.args.empty() && context.args[0].starts_with("-")))
        throw UsageError("");
    const std::string name = context.args.empty() ? "origin" : context.args[0];
    auto repository = openWorkTreeRepository(context);
    const auto remote = RemoteStore(repository.commonDir()).named(name);
    if (!remote)
        throw StateError("there is no remote named " + name);
    const auto settings = TransferSettings::fromEnvironment(&repository.config());
    FetchOptions options;
    options.progress = [&](const std::string& text) { context.err << text << '\n' << std::flush; };
    ensureCoreApplication();
    runBlocking(
        withCredentialHelper<FetchResult>(remote->url, [&](std::optional<Credentials> credentials) {
            return fetch(repository, *remote, std::move(credentials), settings, options);
        }));

    const auto target = pullTrackingRef(repository, name);
    if (const auto* refusal = std::get_if<PullRefusal>(&target))
        throw std::runtime_error(refusal->text);
    return printMergeResult(context.out,
                            mergeTrackingRef(repository, std::get<std::string>(target)));
}

}  // namespace veltrin::tool
