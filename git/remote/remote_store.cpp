#include "git/remote/remote_store.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/config/config_file_edit.h"
#include "git/config/git_config.h"
#include "git/fs/git_fs.h"
#include "git/refs/ref_name.h"

namespace veltrin {
namespace {

bool usableName(std::string_view name) {
    if (name.empty() || name.find_first_of(" \t\n\r\f\v/\\\"[]") != std::string_view::npos)
        return false;
    return isSafeRefName("refs/remotes/" + std::string(name) + "/x");
}

}  // namespace

std::vector<Remote> RemoteStore::list() const {
    const auto config = GitConfig::forRepository(commonDir_, std::nullopt, env_);
    std::vector<Remote> remotes;
    for (const auto& name : config.subsections("remote")) {
        Remote remote;
        remote.name = name;
        const auto key = "remote." + name + ".";
        remote.url = config.get(key + "url").value_or("");
        remote.pushUrl = config.get(key + "pushurl").value_or(remote.url);
        for (const auto& text : config.all(key + "fetch"))
            remote.fetchSpecs.push_back(RefSpec::parse(text));
        remotes.push_back(std::move(remote));
    }
    std::sort(remotes.begin(), remotes.end(),
              [](const Remote& a, const Remote& b) { return a.name < b.name; });
    return remotes;
}

std::optional<Remote> RemoteStore::named(std::string_view name) const {
    for (auto& remote : list())
        if (remote.name == name)
            return std::move(remote);
    return std::nullopt;
}

void RemoteStore::add(std::string_view name, std::string_view url) const {
    if (named(name))
        throw StateError("a remote named " + std::string(name) + " already exists");
    validateName(name);
    appendConfigSection(commonDir_ / "config", "remote", name,
                        {{"url", std::string(url)},
                         {"fetch", "+refs/heads/*:refs/remotes/" + std::string(name) + "/*"}});
}

void RemoteStore::remove(std::string_view name) const {
    removeConfigSections(commonDir_ / "config", "remote", name);
    // Only a name that stays inside refs/remotes/ leads to a folder to delete.
    if (!usableName(name))
        return;
    const auto folder = GitFs::instance().directory(commonDir_ / "refs" / "remotes" / name);
    if (folder.exists())
        folder.remove(true);
}

void RemoteStore::validateName(std::string_view name) {
    if (!usableName(name))
        throw ArgumentError("name", "not a usable remote name", std::string(name));
}

}  // namespace veltrin
