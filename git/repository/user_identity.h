// The user's identity for new commits and reflog entries, as the
// configuration names it.
#pragma once

#include <optional>

#include "git/config/git_config.h"
#include "git/objects/identity.h"
#include "git/repository/zoned_time.h"

namespace veltrin {

// user.name and user.email of `config` with the time `at` (now, in the local
// time zone, when absent); nothing when either is unset or empty.
std::optional<Identity> identityFromConfig(const GitConfig& config,
                                           std::optional<ZonedTime> at = std::nullopt);

}  // namespace veltrin
