// Mailmap: the ".mailmap" rules that map the names and e-mails recorded in
// commits to canonical ones.
//
// Entries are keyed by the lower-cased commit e-mail and then by the
// lower-cased commit name, "" standing for any name; each holds the proper
// e-mail and name, either of which may be absent (the recorded value stays).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "git/objects/identity.h"

namespace veltrin {

class Mailmap {
public:
    struct Replacement {
        std::optional<std::string> email;
        std::optional<std::string> name;
        friend bool operator==(const Replacement&, const Replacement&) = default;
    };

    // Lines end at "\n", "\r\n" or "\r"; "#" starts a comment. Each line is
    // "Proper Name <proper@email>", optionally followed by "Commit Name
    // <commit@email>". Lines without a complete "<...>" group or with an
    // empty commit e-mail are skipped; a later line replaces an earlier one
    // for the same commit e-mail and name.
    static Mailmap parse(std::string_view text);

    // The identity with the mapped name and e-mail (time and zone kept);
    // unchanged when no rule matches. E-mails and names match ignoring
    // ASCII case.
    Identity resolve(const Identity& identity) const;

    bool empty() const { return entries_.empty(); }
    const std::map<std::string, std::map<std::string, Replacement>>& entries() const {
        return entries_;
    }

private:
    std::map<std::string, std::map<std::string, Replacement>> entries_;
};

}  // namespace veltrin
