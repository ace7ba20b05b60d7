/*
 * Fills the name and path tables of Anchors by walking each section's nested maps, then answers
 * lookups from them. Because declare and addPath keep the first entry, walk's order sets
 * precedence: an entry's full path, then its key, then its identifier annotations, parents before
 * children and earlier sections first.
 */
#include "vardel/anchors.h"

namespace veltrin::vardel {

namespace {

void walk(Anchors& anchors, const MapEntry& entry, const std::u16string& parent,
          std::size_t section) {
    const std::u16string path = parent.empty() ? entry.key : parent + u"." + entry.key;
    anchors.declare(path, path);
    anchors.declare(entry.key, path);
    anchors.addPath(path, section);
    for (const auto& annotation : annotationsOf(entry.value)) {
        if (annotation.kind == Annotation::Kind::identifierAnnotation)
            anchors.declare(annotation.name, path);
    }
    // Only maps are descended into; entries inside sequences or other values declare nothing.
    if (const auto* map = std::get_if<VMap>(&bare(entry.value).variant()))
        for (const auto& child : map->entries)
            walk(anchors, child, path, section);
}

}  // namespace

std::optional<std::u16string> Anchors::resolve(std::u16string_view name) const {
    if (const auto found = names_.find(std::u16string(name)); found != names_.end())
        return found->second;
    // Falls back to the last dotted part only: "x.deep" looks up "deep", and the middle parts are
    // ignored.
    const auto dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos)
        return std::nullopt;
    if (const auto found = names_.find(std::u16string(name.substr(dot + 1))); found != names_.end())
        return found->second;
    return std::nullopt;
}

bool Anchors::contains(std::u16string_view path) const {
    return paths_.contains(std::u16string(path));
}

std::optional<std::size_t> Anchors::sectionOf(std::u16string_view path) const {
    if (const auto found = paths_.find(std::u16string(path)); found != paths_.end())
        return found->second;
    return std::nullopt;
}

void Anchors::declare(const std::u16string& name, const std::u16string& path) {
    names_.try_emplace(name, path);
}

void Anchors::addPath(const std::u16string& path, std::size_t section) {
    paths_.try_emplace(path, section);
}

Anchors anchorsOf(const DocumentShape& shape) {
    Anchors anchors;
    for (std::size_t i = 0; i < shape.sections.size(); ++i)
        walk(anchors, shape.sections[i], {}, i);
    return anchors;
}

}  // namespace veltrin::vardel
