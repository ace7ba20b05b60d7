// fetch: brings a remote's branches (and the tags of what they hold) into
// a repository and moves its tracking refs, over every transport: a local
// path, smart HTTP(S), ssh and git daemon, in protocol version 2 when the
// server offers it (and the settings ask for it), version 0 otherwise.
//
// The pack is written to a temporary file as it arrives and indexed from
// disk; refs are written only after every object is in. A fetch that fails
// or is cancelled (OperationCancelled) writes no ref, keeps the objects
// already stored and leaves no temporary file. Progress texts: "contacting
// <url>", "protocol version 2", "negotiating (<n> offered)" or
// "negotiating (round <k>)", "asking for <n> refs", the server's own
// progress lines, "indexing"; structured records as fetch_options.h says.
#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "git/fetch/fetch_options.h"
#include "git/fetch/fetch_result.h"
#include "git/remote/credentials.h"
#include "git/remote/remote.h"
#include "transfer/transfer_settings.h"

namespace veltrin {

class Repository;

// HTTP credentials: `credentials` when given, else the URL's own when it
// holds a password. Failures: AuthenticationRequired (401),
// GitHttpException (other statuses), StateError ("no transport for <url>:
// ...", "the server said nothing. ...", "the server reported: ...", "<path>
// is not a repository"), FormatError for malformed answers and packs. The
// repository must outlive the task; pass the other arguments as named
// values.
QCoro::Task<FetchResult> fetch(Repository& repository, Remote remote,
                               std::optional<Credentials> credentials, TransferSettings settings,
                               FetchOptions options);

}  // namespace veltrin
