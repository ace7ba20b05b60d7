// What a fetch asks for and which references it writes, shared by every
// transport: the wanted objects, the ref prefixes of ls-refs, and the
// tracking refs and followed tags written once the objects are in.
//
// Tags: a remote tag whose object is present locally after the fetch is
// created under refs/tags/ when no local tag of that name exists (an
// existing one is never moved), as git's default tag following does. To
// get there, tags that name objects already present are wanted too, and
// servers are asked to include the tags of what they send.
#pragma once

#include <string>
#include <vector>

#include "git/fetch/fetch_result.h"
#include "git/remote/remote.h"

namespace veltrin {

class Repository;

// The local name each advertised ref maps to through the remote's
// refspecs, in advertisement order (unmapped refs left out). FormatError
// naming the ref when a server's name or its mapping is no safe reference
// name under "refs/", so nothing is fetched or written for it.
std::vector<std::pair<const ListedRef*, std::string>> trackingRefs(
    const Remote& remote, const std::vector<ListedRef>& advertised);

// The objects to ask for, each once in first-seen order: those of mapped
// refs that are not present locally, then those of tags to follow.
std::vector<ObjectId> wantsFor(const Repository& repository, const Remote& remote,
                               const std::vector<ListedRef>& advertised);

// The ls-refs prefixes: each effective refspec's source without a final
// "*", "refs/tags/" and "HEAD", sorted and without duplicates.
std::vector<std::string> lsRefsPrefixes(const Remote& remote);

// Writes each mapped ref whose object is present and whose value differs,
// with a reflog entry "fetch <remote>: storing head" (new) or "fetch
// <remote>: fast-forward", then the followed tags. Answers every mapped
// ref with a present object and every tag created, sorted by name.
std::vector<RefUpdate> applyFetchedRefs(Repository& repository, const Remote& remote,
                                        const std::vector<ListedRef>& advertised);

// The advertised refs as a map (the result's `advertised`).
std::map<std::string, ObjectId> advertisedMap(const std::vector<ListedRef>& advertised);

}  // namespace veltrin
