// push: sends the current branch to the branch of the same name of a
// remote, at its push URL: a local path, smart HTTP(S) or ssh, with
// git-receive-pack in protocol version 0 and report-status.
//
// Refused updates are statuses, not failures. Tracking refs move only for
// updates the server confirmed: a push whose answer fails or ends before
// the report fails with StateError "the server did not confirm the push
// (<cause>); its branch may or may not have moved" and reports nothing as
// updated. Progress texts: "contacting <url>", "sending <n> objects", or
// "sent <n> objects" for a local push.
#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "git/fetch/fetch_options.h"
#include "git/push/push_result.h"
#include "git/remote/credentials.h"
#include "git/remote/remote.h"
#include "transfer/transfer_settings.h"

namespace veltrin {

class Repository;

// HTTP credentials: `credentials` when given, else the push URL's own when
// it holds a password. Failures: StateError ("there is no branch to push",
// "no branch named <name>", "this build can push to a local path, over
// http(s) or over ssh; <url> is neither", "<path> is not a repository",
// "the server could not unpack what was sent: <reason>", "the server did
// not confirm the push ...", "the server said nothing. ..."),
// AuthenticationRequired (401), GitHttpException (other statuses). The
// repository must outlive the task; pass the other arguments as named
// values.
QCoro::Task<PushResult> push(Repository& repository, Remote remote,
                             std::optional<Credentials> credentials, TransferSettings settings,
                             bool force, FetchOptions options);

}  // namespace veltrin
