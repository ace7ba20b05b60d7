/*
 * Builds a RepositoryStore from two coroutines over a map the test owns: reads look the name up,
 * and writes replace the entry and then call onWrite. Both capture the map by reference.
 */
#include "app/testing/memory_store.h"

#include <optional>
#include <utility>

namespace veltrin::testing {

RepositoryStore memoryStore(std::map<std::string, std::string>& files,
                            std::function<void()> onWrite) {
    return RepositoryStore(
        [&files](std::string name) -> QCoro::Task<std::optional<std::string>> {
            const auto it = files.find(name);
            if (it == files.end())
                co_return std::nullopt;
            co_return it->second;
        },
        [&files, onWrite = std::move(onWrite)](std::string name,
                                               std::string text) -> QCoro::Task<void> {
            // operator[] inserts a missing name, so a first write creates the entry and a later
            // one overwrites it.
            files[name] = std::move(text);
            if (onWrite)
                onWrite();
            co_return;
        });
}

}  // namespace veltrin::testing
