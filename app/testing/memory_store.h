// A RepositoryStore whose stored settings live in a map the test owns.
// Test-only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "app/state/repository_store.h"

namespace veltrin::testing {

// Reads answer from `files` (nothing for a missing name); writes replace the
// entry and then call `onWrite` when given. `files` must outlive the store.
RepositoryStore memoryStore(std::map<std::string, std::string>& files,
                            std::function<void()> onWrite = {});

}  // namespace veltrin::testing
