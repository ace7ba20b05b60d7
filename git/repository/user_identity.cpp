#include "git/repository/user_identity.h"

namespace veltrin {

std::optional<Identity> identityFromConfig(const GitConfig& config, std::optional<ZonedTime> at) {
    auto name = config.get("user.name");
    auto email = config.get("user.email");
    if (!name || name->empty() || !email || email->empty())
        return std::nullopt;
    const auto time = at.value_or(ZonedTime::now());
    return Identity{std::move(*name), std::move(*email), time.instant.time_since_epoch().count(),
                    formatTimezoneOffset(time.offset)};
}

}  // namespace veltrin
