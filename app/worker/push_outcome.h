// PushOutcome: what a push did, or why it did not; the credential fields
// as in FetchOutcome. A plain value that crosses between the threads by
// copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrin {

struct PushOutcome {
    std::string remote;
    std::uint64_t objectCount = 0;
    bool needsCredentials = false;
    bool credentialsRefused = false;
    std::optional<std::string> suggestedUsername;
    bool canSaveCredentials = false;
    std::vector<std::string> updatedRefs;   // texts of the updates made, by ref
    std::vector<std::string> rejectedRefs;  // texts of the refused ones, by ref
    std::optional<std::string> error;       // none on success
    friend bool operator==(const PushOutcome&, const PushOutcome&) = default;
};

}  // namespace veltrin
