/*
 * Builds transfer settings from the environment and the Git configuration: a set environment
 * variable beats the configuration, both beat the struct's defaults, and an empty value counts as
 * unset.
 */
#include "transfer/transfer_settings.h"

#include <cstdlib>

#include "git/config/git_config.h"

namespace veltrin {

static std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

TransferSettings TransferSettings::fromEnvironment(const GitConfig* config) {
    TransferSettings settings;
    auto configValue = [config](std::string_view key) -> std::optional<std::string> {
        if (!config)
            return std::nullopt;
        auto value = config->get(key);
        if (value && value->empty())
            return std::nullopt;
        return value;
    };
    if (auto command = environmentValue("GIT_SSH_COMMAND"))
        settings.sshCommand = *command;
    else if (auto configured = configValue("core.sshCommand"))
        settings.sshCommand = *configured;
    if (auto caInfo = environmentValue("GIT_SSL_CAINFO"))
        settings.sslCaInfo = *caInfo;
    else
        settings.sslCaInfo = configValue("http.sslCAInfo");
    if (auto version = configValue("protocol.version"))
        settings.protocolVersion = *version == "2" ? 2 : (*version == "1" ? 1 : 0);
    return settings;
}

}  // namespace veltrin
