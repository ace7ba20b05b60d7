/*
 * Keeps configuration values in one map keyed by repository and key, filled from worker replies
 * through store. Both load and write hand the whole reply to store, which overwrites per key and
 * never removes, so only forget drops a repository's values.
 */
#include "app/state/repository_settings.h"

#include "app/state/guarded.h"

namespace veltrin {

std::optional<SettingValue> RepositorySettings::settingFor(const std::string& repository,
                                                           const std::string& key) const {
    const auto it = values_.find({repository, key});
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void RepositorySettings::store(const std::string& repository, std::vector<SettingValue> values) {
    for (auto& value : values)
        values_[{repository, value.key}] = std::move(value);
}

QCoro::Task<> RepositorySettings::load(std::string repository, std::vector<std::string> keys) {
    auto values = co_await guarded(context_.service.settings(repository, keys));
    // load notifies on both outcomes, while write leaves notifying to its caller and answers the
    // failure so the caller can react.
    if (values.ok()) {
        store(repository, std::move(*values.value));
        context_.error.reset();
    } else {
        context_.show(*values.failure);
    }
    context_.notify();
}

QCoro::Task<std::optional<WorkerError>> RepositorySettings::write(std::string repository,
                                                                  std::string key,
                                                                  std::optional<std::string> value,
                                                                  int scope) {
    auto values = co_await guarded(context_.service.writeSetting(repository, key, value, scope));
    if (!values.ok()) {
        context_.show(*values.failure);
        co_return values.failure;
    }
    store(repository, std::move(*values.value));
    context_.error.reset();
    co_return std::nullopt;
}

void RepositorySettings::forget(const std::string& repository) {
    // Map keys are (repository, key) pairs, so this removes every value of that repository and
    // none of another's.
    std::erase_if(values_, [&](const auto& item) { return item.first.first == repository; });
}

}  // namespace veltrin
