/*
 * Unit tests for the catalogue: the names and order of the seven categories, the count, uniqueness
 * and ends of the flattened keys, the rule tying the choice kind to a non-empty choice list,
 * on-value parsing, and icon lookup including its fallback.
 */
#include "app/ui/settings_page/settings_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace veltrin::ui {
namespace {

TEST(SettingsCatalogue, SevenCategoriesOfTwentyEightDistinctKeys) {
    const auto& catalogue = settingsCatalogue();
    std::vector<std::string> names;
    for (const auto& category : catalogue)
        names.push_back(category.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Identity", "Commits", "Branches", "Merging",
                                               "Files", "Diff", "Network"}));
    const auto keys = catalogueKeys();
    EXPECT_EQ(keys.size(), 28u);
    // Copying the keys into a set collapses duplicates, so a set size of 28 proves that no key
    // repeats.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 28u);
    EXPECT_EQ(keys.front(), "user.name");
    EXPECT_EQ(keys.back(), "fetch.prune");
    // Streaming the key names the offending setting when a choice has no list or a non-choice has
    // one.
    for (const auto& category : catalogue)
        for (const auto& setting : category.settings)
            EXPECT_EQ(setting.kind == SettingKind::choice, !setting.choices.empty()) << setting.key;
}

TEST(SettingsCatalogue, OnValuesAndIcons) {
    for (const char* on : {"true", "TRUE", "Yes", "on", "1"})
        EXPECT_TRUE(isOnValue(on)) << on;
    // "truee" and "2" check that matching is exact rather than by prefix or number.
    for (const char* off : {"false", "no", "0", "", "2", "truee"})
        EXPECT_FALSE(isOnValue(off)) << off;
    EXPECT_EQ(categoryIcon("person"), "person_outline");
    EXPECT_EQ(categoryIcon("network"), "cloud_queue");
    EXPECT_EQ(categoryIcon("anything"), "settings");
}

}  // namespace
}  // namespace veltrin::ui
