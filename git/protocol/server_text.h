// Text a server sends for display (side-band progress and errors, "ERR"
// lines, an ssh program's standard error) made safe to show: decoded as
// UTF-8 with replacement, and every control character other than tab (C0,
// DEL and C1) written as a visible "\xNN" escape, so a server cannot move
// the cursor, erase or forge lines of what the user reads.
#pragma once

#include <string>

#include "git/base/bytes.h"

namespace veltrin {

std::string printableServerText(BytesView text);

// Several lines of such text (ended by LF, CRLF or a lone CR, which could
// otherwise overwrite a line): each made printable, joined by "\n".
std::string printableServerLines(BytesView text);

// For a payload that starts with "ERR ": StateError "the server reported:
// <printable rest, trimmed>". Nothing for any other payload.
void throwIfServerError(BytesView payload);

}  // namespace veltrin
