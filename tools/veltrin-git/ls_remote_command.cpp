// ls-remote [--protocol-version=N] URL: prints "<id>\t<name>" for every
// reference the remote advertises, as git ls-remote does, over a local
// path, file://, http(s)://, ssh:// or host:path, and git://. Settings come
// from the environment and the configuration (of the repository in the
// current folder when there is one, else the global one); credentials from
// the URL or `git credential`.
#include <optional>
#include <ostream>

#include "git/config/config_locations.h"
#include "git/config/git_config.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/core_application.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/credential_store.h"
#include "transfer/remote_refs.h"
#include "transfer/run_blocking.h"

namespace veltrin::tool {

static GitConfig configurationFor(const std::filesystem::path& directory) {
    if (auto repository = Repository::discover(directory))
        return repository->config();
    const auto env = ConfigEnvironment::process();
    GitConfig merged;
    for (const auto& paths : {systemConfigPaths(env), globalConfigPaths(env)})
        for (const auto& path : paths)
            if (auto config = GitConfig::readFile(path))
                merged.merge(std::move(*config));
    return merged;
}

int lsRemoteCommand(CommandContext& context) {
    std::optional<std::string> url;
    std::optional<int> version;
    for (const auto& arg : context.args) {
        if (arg.starts_with("--protocol-version="))
            version = std::stoi(arg.substr(19));
        else if (!url && !arg.starts_with("-"))
            url = arg;
        else
            throw UsageError("");
    }
    if (!url)
        throw UsageError("");
    const GitConfig config = configurationFor(context.directory);
    auto settings = TransferSettings::fromEnvironment(&config);
    if (version)
        settings.protocolVersion = *version;
    // A local path is taken relative to -C's folder, as git does.
    if (!url->starts_with("/") && !url->empty() && url->find("://") == std::string::npos &&
        std::filesystem::exists(context.directory / *url))
        url = (context.directory / *url).string();

    ensureCoreApplication();
    CredentialStore credentials;
    const auto refs = runBlocking(listRemoteRefs(*url, settings, &credentials));
    for (const auto& ref : refs.refs)
        context.out << ref.id.hex() << '\t' << ref.name << '\n';
    return 0;
}

}  // namespace veltrin::tool
