// The settings catalogue: the fixed list of Git configuration keys the
// settings page edits, in seven categories, each key with its label, help,
// kind of control and the value git uses when the key is not set. Plain data;
// the page builds its rail and tiles from it in this order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrin::ui {

enum class SettingKind { text, flag, choice, number, path };

struct Setting {
    std::string key;  // the configuration key, "section.name"
    std::string label;
    std::string help;
    SettingKind kind = SettingKind::text;
    std::vector<std::string> choices;  // only for SettingKind::choice
    // What git uses when the key is not set, as shown; empty for nothing
    // worth showing.
    std::string defaultValue;
    std::string placeholder;  // hint of an empty text field; "" for none
};

struct SettingCategory {
    std::string name;
    std::string iconName;  // "person", "commit", ...; see categoryIcon
    std::vector<Setting> settings;
};

// The seven categories, built once.
const std::vector<SettingCategory>& settingsCatalogue();

// Every key of the catalogue, in category and setting order (28 keys).
std::vector<std::string> catalogueKeys();

// The icon font's name (materialIcon) for a category's icon name; a
// settings gear for a name it does not know.
std::string_view categoryIcon(std::string_view iconName);

// Whether a configuration value counts as on: "true", "yes", "on" or "1"
// in any case.
bool isOnValue(std::string_view value);

}  // namespace veltrin::ui
