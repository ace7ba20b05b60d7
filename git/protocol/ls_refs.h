// The protocol version 2 "ls-refs" command and its reply.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

// The command: "command=ls-refs", the agent, a delimiter, "peel",
// "symrefs", one "ref-prefix <p>" per prefix in the given order, a flush.
Bytes lsRefsRequest(const std::vector<std::string>& prefixes);

struct LsRefsEntry {
    std::string name;
    ObjectId id;
    std::optional<ObjectId> peeled;
    std::optional<std::string> symrefTarget;
};

struct V2Refs {
    std::map<std::string, ObjectId> refs;        // "HEAD" included when listed
    std::map<std::string, std::string> symrefs;  // name -> target
    std::vector<LsRefsEntry> entries;            // in the server's order

    // The symbolic target recorded for "HEAD", if any.
    std::optional<std::string> defaultBranch() const;
};

// Reads the reply lines ("<id> <name>[ symref-target:<t>][ peeled:<id>]").
// Lines with fewer than two words or a first word that is not 40 long are
// skipped. FormatError for bad framing or a bad id; StateError for "ERR".
V2Refs parseLsRefs(BytesView bytes);

}  // namespace veltrin
