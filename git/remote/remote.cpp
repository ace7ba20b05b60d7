#include "git/remote/remote.h"

#include <cctype>

#include "git/remote/git_url.h"

namespace veltrin {

RefSpec Remote::defaultFetchSpec() const {
    return RefSpec::parse("+refs/heads/*:refs/remotes/" + name + "/*");
}

std::vector<RefSpec> Remote::effectiveFetchSpecs() const {
    if (fetchSpecs.empty())
        return {defaultFetchSpec()};
    return fetchSpecs;
}

std::optional<std::string> Remote::trackingRefFor(std::string_view remoteRefName) const {
    for (const auto& refSpec : effectiveFetchSpecs())
        if (auto mapped = refSpec.map(remoteRefName); mapped && !mapped->empty())
            return mapped;
    return std::nullopt;
}

bool Remote::isLocalUrl(std::string_view url) {
    if (url.starts_with("file://"))
        return true;
    if (hasUrlScheme(url))
        return false;
    const auto colon = url.find(':');
    return colon == std::string_view::npos || colon < 2;
}

std::string Remote::localPathOf(std::string_view url) {
    if (!url.starts_with("file://"))
        return std::string(url);
    auto rest = url.substr(7);
    if (rest.size() >= 3 && rest[0] == '/' && std::isalpha(static_cast<unsigned char>(rest[1])) &&
        rest[2] == ':')
        rest.remove_prefix(1);
    return percentDecode(rest);
}

}  // namespace veltrin
