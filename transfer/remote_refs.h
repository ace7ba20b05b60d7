// listRemoteRefs: the references a remote repository advertises, over
// every transport: a local path or file:// URL, http(s)://, ssh (both
// address forms) and git://. Protocol version 2 where the server offers it
// (and the settings ask for it), version 0 otherwise.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "git/objects/object_id.h"
#include "transfer/transfer_settings.h"

namespace veltrin {

class CredentialStore;

struct RemoteRef {
    std::string name;  // "refs/tags/v1^{}" for the object an annotated tag leads to
    ObjectId id;
};

struct RemoteRefs {
    // In the server's order: HEAD first where listed, then by name, each
    // annotated tag followed by its peeled line.
    std::vector<RemoteRef> refs;
    std::optional<std::string> defaultBranch;
    int protocolVersion = 0;  // 0 for a local repository or a version 0 server
};

// HTTP credentials come from the URL (when it has a password), else, after
// the server answered 401, from `credentials` (memory, then "git
// credential fill"); credentials from the helper that work are approved,
// refused ones rejected. Fails with AuthenticationRequired on a 401 that
// no credentials cure, GitHttpException for other HTTP failures,
// StateError for a silent or failing server or a missing local repository,
// FormatError for malformed answers.
QCoro::Task<RemoteRefs> listRemoteRefs(std::string url, TransferSettings settings,
                                       CredentialStore* credentials);

}  // namespace veltrin
