#include "git/remote/ref_spec.h"

namespace veltrin {

RefSpec RefSpec::parse(std::string_view text) {
    RefSpec refSpec;
    if (text.starts_with("+")) {
        refSpec.force = true;
        text.remove_prefix(1);
    }
    const auto colon = text.find(':');
    refSpec.source = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos)
        refSpec.destination = std::string(text.substr(colon + 1));
    return refSpec;
}

std::string RefSpec::toString() const {
    return (force ? "+" : "") + source + ":" + destination;
}

bool RefSpec::isPattern() const {
    return source.ends_with("*") && destination.ends_with("*");
}

std::optional<std::string> RefSpec::map(std::string_view refName) const {
    if (isPattern()) {
        const std::string_view prefix = std::string_view(source).substr(0, source.size() - 1);
        if (!refName.starts_with(prefix))
            return std::nullopt;
        return destination.substr(0, destination.size() - 1) +
               std::string(refName.substr(prefix.size()));
    }
    if (refName == source)
        return destination;
    return std::nullopt;
}

}  // namespace veltrin
