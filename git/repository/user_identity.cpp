/*
 * Builds the identity for new commits and reflog entries from user.name and user.email, cleaned,
 * with the given or current time as epoch seconds plus a formatted zone offset; either value empty
 * gives nothing.
 */
#include "git/repository/user_identity.h"

namespace veltrin {

std::optional<Identity> identityFromConfig(const GitConfig& config, std::optional<ZonedTime> at) {
    const auto configured = [&](const char* key) {
        const auto value = config.get(key);
        return value ? Identity::clean(*value) : std::string();
    };
    auto name = configured("user.name");
    auto email = configured("user.email");
    if (name.empty() || email.empty())
        return std::nullopt;
    const auto time = at.value_or(ZonedTime::now());
    return Identity{std::move(name), std::move(email), time.instant.time_since_epoch().count(),
                    formatTimezoneOffset(time.offset)};
}

}  // namespace veltrin
