// RepositorySettings: the settings slice of VeltrinState: the configuration
// values shown on each repository's settings page, kept per repository so
// one repository's values never show on another's page, and the theme.
#pragma once

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/repository_store.h"
#include "app/state/state_context.h"
#include "app/worker/change_records.h"

namespace veltrin {

class RepositorySettings {
public:
    explicit RepositorySettings(StateContext& context) : context_(context) {}

    // The value last loaded for the key in this repository; none before.
    std::optional<SettingValue> settingFor(const std::string& repository,
                                           const std::string& key) const;
    ThemeChoice theme() const { return theme_; }
    void setTheme(ThemeChoice choice) { theme_ = choice; }

    // Loads the keys' values; a failure is shown. Notifies.
    QCoro::Task<> load(std::string repository, std::vector<std::string> keys);
    // Writes one value and stores the key's value afterwards. Answers the
    // failure, which is also shown, or none.
    QCoro::Task<std::optional<WorkerError>> write(std::string repository, std::string key,
                                                  std::optional<std::string> value, int scope);
    // Forgets the repository's values.
    void forget(const std::string& repository);

private:
    void store(const std::string& repository, std::vector<SettingValue> values);

    StateContext& context_;
    std::map<std::pair<std::string, std::string>, SettingValue> values_;  // (repository, key)
    ThemeChoice theme_ = ThemeChoice::system;
};

}  // namespace veltrin
