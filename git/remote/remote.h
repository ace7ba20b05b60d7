// Remote: one configured remote repository: its name, addresses and fetch
// refspecs, and what follows from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/remote/ref_spec.h"

namespace veltrin {

struct Remote {
    std::string name;
    std::string url;
    std::string pushUrl;  // remote.<name>.pushurl, else the url
    std::vector<RefSpec> fetchSpecs;

    // "+refs/heads/*:refs/remotes/<name>/*".
    RefSpec defaultFetchSpec() const;
    // `fetchSpecs`, or only the default one when there are none.
    std::vector<RefSpec> effectiveFetchSpecs() const;
    // The first non-empty mapping of `remoteRefName` by the effective
    // refspecs; nothing when none maps it.
    std::optional<std::string> trackingRefFor(std::string_view remoteRefName) const;

    // A file:// URL, or a plain path (including a Windows drive path): not
    // "<scheme>://" and no ":" after the second character.
    bool isLocal() const { return isLocalUrl(url); }
    // The path of a file:// URL (percent-decoded, without the "/" before a
    // drive letter); any other URL unchanged.
    std::string localPath() const { return localPathOf(url); }

    // name, a space, url.
    std::string toString() const { return name + " " + url; }

    static bool isLocalUrl(std::string_view url);
    static std::string localPathOf(std::string_view url);

    friend bool operator==(const Remote&, const Remote&) = default;
};

}  // namespace veltrin
