// SettingValue: one configuration key as the settings page shows it, the
// reply record of the worker's settings requests.
#pragma once

#include <optional>
#include <string>

namespace veltrin {

struct SettingValue {
    std::string key;                    // as asked, e.g. "user.name"
    std::optional<std::string> value;   // in effect; none when not set anywhere
    std::optional<std::string> source;  // "System", "Global" or "This repository"
    friend bool operator==(const SettingValue&, const SettingValue&) = default;
};

}  // namespace veltrin
