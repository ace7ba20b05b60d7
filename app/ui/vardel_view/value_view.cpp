/*
 * Builds the widget for one value by dispatching on its treatment, and forms the dotted paths
 * under which map entries are found. Each treatment names both the view and the variant that the
 * bare value is read as. The fields treatment instead leaves the choice to the value's own shape.
 */
#include "app/ui/vardel_view/document_scope.h"
#include "app/ui/vardel_view/value_views.h"
#include "vardel/document_shape.h"
#include "vardel/treatment.h"

namespace veltrin::ui {

using namespace vardel;

std::u16string childPath(const std::u16string& parent, std::u16string_view key) {
    // The top level has an empty path: key "name" gives "name" under "" and "a.name" under "a".
    if (parent.empty())
        return std::u16string(key);
    std::u16string path = parent;
    path += u'.';
    path += key;
    return path;
}

QWidget* valueView(const VValue& value, const std::u16string& path, DocumentScope& scope) {
    // The views below read the bare value's contents, while scalarText is always passed the value
    // as given.
    const auto& v = bare(value);
    switch (treatmentOf(value)) {
        case Treatment::scalar:
            return scalarText(value, scope);
        case Treatment::prose:
            return proseView(v.as<VText>().text, scope);
        case Treatment::chips:
            return chipsView(v.as<VSeq>().items, scope);
        case Treatment::breakdown:
            return breakdownView(v.as<VMap>(), path, scope);
        case Treatment::settings:
            return settingsView(v.as<VMap>(), path, scope);
        case Treatment::glossary:
            return glossaryView(v.as<VMap>(), path, scope);
        case Treatment::table:
            return tableView(v.as<VSeq>(), path, scope);
        case Treatment::outline:
            return outlineView(v.as<VMap>(), path, scope);
        case Treatment::entries:
            return entriesView(v.as<VMap>(), path, scope);
        case Treatment::fields:
            break;
    }
    // For fields: a map becomes labelled fields, a sequence becomes a numbered list, and anything
    // else is drawn as scalar text.
    if (const auto* map = std::get_if<VMap>(&v.variant()))
        return fieldsView(map->entries, path, scope);
    if (const auto* seq = std::get_if<VSeq>(&v.variant()))
        return numberedList(*seq, path, scope);
    return scalarText(value, scope);
}

}  // namespace veltrin::ui
