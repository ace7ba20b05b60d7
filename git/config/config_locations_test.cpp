/*
 * Checks the configuration file locations, the home folder and "~" expansion with fixed variable
 * tables under both rule sets, so Windows and POSIX behaviour is tested on any machine. Each case
 * passes only the variables it needs, and anything absent from the table counts as unset.
 */
#include "git/config/config_locations.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

using Paths = std::vector<std::filesystem::path>;
using Vars = std::vector<std::pair<std::string, std::string>>;

TEST(ConfigLocations, SystemFilesOnWindows) {
    const auto windows = [](Vars vars) {
        return systemConfigPaths(ConfigEnvironment::fixed(std::move(vars), PathRules::windows));
    };
    EXPECT_EQ(windows({}), (Paths{"C:\\Program Files\\Git\\etc\\gitconfig"}));
    // ProgramFiles and ProgramW6432 differ, so both give a file, ProgramFiles first; the fixed
    // "C:\Program Files" fallback equals ProgramW6432 and adds no third entry.
    EXPECT_EQ(windows({{"ProgramFiles", "D:\\Apps"}, {"ProgramW6432", "C:\\Program Files"}}),
              (Paths{"D:\\Apps\\Git\\etc\\gitconfig", "C:\\Program Files\\Git\\etc\\gitconfig"}));
    // ProgramFiles equal to the fixed fallback yields a single file, so duplicate directories
    // collapse.
    EXPECT_EQ(windows({{"ProgramFiles", "C:\\Program Files"}}),
              (Paths{"C:\\Program Files\\Git\\etc\\gitconfig"}));
    EXPECT_EQ(windows({{"GIT_CONFIG_SYSTEM", "E:\\sys.cfg"}}), (Paths{"E:\\sys.cfg"}));
    // GIT_CONFIG_NOSYSTEM wins over GIT_CONFIG_SYSTEM: no files at all.
    EXPECT_EQ(windows({{"GIT_CONFIG_NOSYSTEM", "1"}, {"GIT_CONFIG_SYSTEM", "E:\\sys.cfg"}}),
              Paths{});
    // "0" and an empty value both leave the system file in place, as if the switch were unset.
    EXPECT_EQ(windows({{"GIT_CONFIG_NOSYSTEM", "0"}}).size(), 1u);
    EXPECT_EQ(windows({{"GIT_CONFIG_NOSYSTEM", ""}}).size(), 1u);
}

TEST(ConfigLocations, SystemFilesElsewhere) {
    const auto posix = [](Vars vars) {
        return systemConfigPaths(ConfigEnvironment::fixed(std::move(vars), PathRules::posix));
    };
    // POSIX rules ignore ProgramFiles and give the fixed /etc/gitconfig.
    EXPECT_EQ(posix({{"ProgramFiles", "/opt"}}), (Paths{"/etc/gitconfig"}));
    EXPECT_EQ(posix({{"GIT_CONFIG_SYSTEM", "/tmp/sys"}}), (Paths{"/tmp/sys"}));
    EXPECT_EQ(posix({{"GIT_CONFIG_NOSYSTEM", "true"}}), Paths{});
    EXPECT_EQ(posix({{"GIT_CONFIG_NOSYSTEM", "0"}}), (Paths{"/etc/gitconfig"}));
}

TEST(ConfigLocations, GlobalFilesAndHome) {
    const auto windows = ConfigEnvironment::fixed(
        {{"USERPROFILE", "C:\\Users\\ann"}, {"XDG_CONFIG_HOME", "C:\\xdg"}}, PathRules::windows);
    // With no HOME, Windows rules take USERPROFILE as the home; XDG_CONFIG_HOME comes first,
    // joined with backslashes.
    EXPECT_EQ(globalConfigPaths(windows),
              (Paths{"C:\\xdg\\git\\config", "C:\\Users\\ann\\.config\\git\\config",
                     "C:\\Users\\ann\\.gitconfig"}));
    // HOME wins over USERPROFILE; elsewhere USERPROFILE is not a home.
    EXPECT_EQ(homeDirectory(ConfigEnvironment::fixed(
                  {{"HOME", "H:\\me"}, {"USERPROFILE", "C:\\Users\\ann"}}, PathRules::windows)),
              "H:\\me");
    // Under POSIX rules USERPROFILE is ignored, so there is no home.
    EXPECT_EQ(homeDirectory(ConfigEnvironment::fixed({{"USERPROFILE", "/u"}}, PathRules::posix)),
              std::nullopt);
    const auto posix = ConfigEnvironment::fixed({{"HOME", "/home/ann"}}, PathRules::posix);
    EXPECT_EQ(globalConfigPaths(posix),
              (Paths{"/home/ann/.config/git/config", "/home/ann/.gitconfig"}));
    // Without a home, even the XDG and home-based files are not listed.
    EXPECT_EQ(globalConfigPaths(ConfigEnvironment::fixed({}, PathRules::posix)), Paths{});
}

TEST(ConfigLocations, ExpandHome) {
    const auto posix = ConfigEnvironment::fixed({{"HOME", "/home/ann"}}, PathRules::posix);
    EXPECT_EQ(expandHome("~/ignore", posix), "/home/ann/ignore");
    // A backslash after "~" is dropped like a slash, even under POSIX rules.
    EXPECT_EQ(expandHome("~\\ignore", posix), "/home/ann/ignore");
    EXPECT_EQ(expandHome("~", posix), "/home/ann");
    // Only the "~" is replaced; "bob/x" is joined as an ordinary rest of path.
    EXPECT_EQ(expandHome("~bob/x", posix), "/home/ann/bob/x");
    // A "~" that is not at the start is left alone.
    EXPECT_EQ(expandHome("/abs/~", posix), "/abs/~");
    EXPECT_EQ(expandHome("~/x", ConfigEnvironment::fixed({}, PathRules::posix)), "~/x");
    const auto windows =
        ConfigEnvironment::fixed({{"USERPROFILE", "C:\\Users\\ann"}}, PathRules::windows);
    // Windows rules join with a backslash after the leading "/" is dropped.
    EXPECT_EQ(expandHome("~/ignore", windows), "C:\\Users\\ann\\ignore");
    EXPECT_EQ(expandHome("~\\ignore", windows), "C:\\Users\\ann\\ignore");
}

}  // namespace
}  // namespace veltrin
