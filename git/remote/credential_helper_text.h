// The text exchanged with "git credential <action>": the request lines
// written to it and the "name=value" lines it answers with; and the origin
// key under which credentials are remembered.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "git/remote/credentials.h"

namespace veltrin {

// "<scheme>://<host>:<port>" (the scheme's default port when none is
// stated) for an http(s) URL with a host; otherwise the text itself.
std::string credentialOriginKey(std::string_view url);

// The helper's input for an http:// or https:// URL: "protocol=", "host="
// (":<port>" only when stated), "path=" (without its first "/", left out
// when empty or "/"), "username=" and "password=" when `credentials` are
// given, then an empty line. Host, path and user name are percent-decoded.
// Nothing for other URLs, and nothing when any value holds CR, LF or NUL,
// so a crafted address can never add lines of its own.
std::optional<std::string> credentialHelperInput(std::string_view url,
                                                 const std::optional<Credentials>& credentials);

// The entries of the helper's answer: each line with "=" at index 1 or
// later; a later line for the same name wins.
std::map<std::string, std::string> parseCredentialHelperOutput(std::string_view output);

}  // namespace veltrin
