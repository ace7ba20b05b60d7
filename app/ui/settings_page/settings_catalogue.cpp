/*
 * Builds, once, the fixed catalogue of git configuration settings grouped into categories, and
 * offers small lookups over it. The helpers text, flag and choice fill a Setting aggregate in its
 * declared member order and leave the fields their kind does not use empty. build assembles the
 * seven categories, and settingsCatalogue keeps the result in a function-local static, so every
 * caller shares one vector whose references stay valid for the rest of the program. catalogueKeys
 * flattens that vector into keys, categoryIcon maps a category's icon name to an icon-font name,
 * and isOnValue reads a configuration value as on or off.
 */
#include "app/ui/settings_page/settings_catalogue.h"

#include <algorithm>
#include <array>
#include <utility>

#include "git/base/text.h"

namespace veltrin::ui {

namespace {

// Brace initialisation follows Setting's member order: key, label, help, kind, choices,
// defaultValue, placeholder. Choices stays empty, so a text entry never carries a list.
Setting text(std::string key, std::string label, std::string help, std::string defaultValue = {},
             std::string placeholder = {}) {
    return {std::move(key),          std::move(label),      std::move(help), SettingKind::text, {},
            std::move(defaultValue), std::move(placeholder)};
}

// An omitted default stays empty, as for core.ignorecase and core.fileMode, so nothing is shown as
// git's fallback for them. Flags never get a placeholder.
Setting flag(std::string key, std::string label, std::string help, std::string defaultValue = {}) {
    return {std::move(key),
            std::move(label),
            std::move(help),
            SettingKind::flag,
            {},
            std::move(defaultValue),
            {}};
}

// Unlike text and flag, a choice always takes an explicit default, normally one of its own
// choices. The catalogue test requires every choice setting to have a non-empty list and every
// other kind an empty one.
Setting choice(std::string key, std::string label, std::string help,
               std::vector<std::string> choices, std::string defaultValue) {
    return {std::move(key),
            std::move(label),
            std::move(help),
            SettingKind::choice,
            std::move(choices),
            std::move(defaultValue),
            {}};
}

// The category order here is the order of the rail's buttons, and each button's index is its
// position in this list. The settings order is the order of the tiles. Every key must be unique,
// since the page finds tiles by key. Path and number entries are written as raw brace lists
// because no helper builds those kinds.
std::vector<SettingCategory> build() {
    return {
        {"Identity",
         "person",
         {
             text("user.name", "Name", "Recorded as the author and committer of every commit.", {},
                  "A Person"),
             text("user.email", "Email",
                  "Recorded beside the name. Hosts match commits to accounts by this.", {},
                  "a.person@example.com"),
             text("user.signingkey", "Signing key", "The key used when a commit or tag is signed."),
             flag("commit.gpgsign", "Sign every commit",
                  "Signs commits without being asked each time. This application does not sign; "
                  "git will, on the command line.",
                  "off"),
         }},
        {"Commits",
         "commit",
         {
             {"commit.template",
              "Message template",
              "A file whose contents start every commit message.",
              SettingKind::path,
              {},
              {},
              {}},
             text("core.editor", "Editor",
                  "What git opens for a commit message on the command line.", {}, "code --wait"),
             flag("commit.verbose", "Show the diff while writing a message",
                  "Puts the change being committed below the message in the editor.", "off"),
         }},
        {"Branches",
         "branch",
         {
             text("init.defaultBranch", "Default branch name",
                  "The branch a new repository starts on. Git's own fallback is still master; most "
                  "hosts now use main.",
                  "master", "main"),
             choice("push.default", "What a plain push sends",
                    "simple pushes the current branch to the branch of the same name, and refuses "
                    "when they differ.",
                    {"simple", "current", "upstream", "matching", "nothing"}, "simple"),
             flag("push.autoSetupRemote", "Set the upstream on first push",
                  "Saves having to say --set-upstream the first time a branch is pushed.", "off"),
             flag("pull.rebase", "Rebase when pulling",
                  "Replays local commits on top of what was fetched instead of making a merge "
                  "commit.",
                  "off \u2014 a pull merges"),
             choice("branch.autoSetupMerge", "Track the branch a new one is made from",
                    "Decides whether a new branch records an upstream.",
                    {"true", "false", "always", "inherit"}, "true"),
         }},
        {"Merging",
         "merge",
         {
             choice("merge.conflictStyle", "Conflict markers",
                    "zdiff3 also shows what the common ancestor said, which usually makes the "
                    "conflict obvious.",
                    {"merge", "diff3", "zdiff3"}, "merge"),
             text("merge.tool", "Merge tool", "What `git mergetool` opens."),
             flag("rerere.enabled", "Remember conflict resolutions",
                  "Replays how you resolved a conflict if the same one appears again.", "off"),
         }},
        {"Files",
         "files",
         {
             choice(
                 "core.autocrlf", "Line endings",
                 "On Windows, true stores LF and checks out CRLF. input stores LF and leaves the "
                 "working tree alone.",
                 {"true", "false", "input"}, "false"),
             flag("core.ignorecase", "Treat filenames as case-insensitive",
                  "Set by git to match the filesystem. Changing it on a case-insensitive disk "
                  "causes trouble rather than fixing it."),
             {"core.excludesFile",
              "Global ignore file",
              "Ignore rules applied to every repository you work in.",
              SettingKind::path,
              {},
              {},
              {}},
             flag("core.fileMode", "Track the executable bit",
                  "Turn off where the filesystem cannot store it, or every file looks changed."),
             flag("core.longpaths", "Allow long paths",
                  "Windows refuses paths beyond 260 characters unless this is on.", "off"),
         }},
        {"Diff",
         "diff",
         {
             choice("diff.algorithm", "Diff algorithm",
                    "histogram usually produces the most readable diff; myers is git's default and "
                    "what this application uses.",
                    {"myers", "minimal", "patience", "histogram"}, "myers"),
             choice("diff.renames", "Detect renames",
                    "copies also looks for files copied from another.", {"true", "false", "copies"},
                    "true"),
             text("diff.tool", "Diff tool", "What `git difftool` opens."),
         }},
        {"Network",
         "network",
         {
             text("credential.helper", "Credential helper",
                  "Where usernames and tokens are kept. This application saves through whatever is "
                  "named here.",
                  {}, "manager"),
             text("http.proxy", "HTTP proxy", "Used for http and https remotes."),
             flag("http.sslVerify", "Verify TLS certificates",
                  "Turning this off makes every https remote insecure, not just the one that was "
                  "refusing.",
                  "on"),
             {"http.postBuffer",
              "Upload buffer, in bytes",
              "Raised when a large push fails part-way through.",
              SettingKind::number,
              {},
              "1048576",
              {}},
             flag("fetch.prune", "Prune deleted remote branches on fetch",
                  "Removes tracking refs for branches the remote no longer has.", "off"),
         }},
    };
}

}  // namespace

// A function-local static is initialised exactly once, even with concurrent first calls in C++11
// and later, so build runs a single time and every call returns the same object.
const std::vector<SettingCategory>& settingsCatalogue() {
    static const std::vector<SettingCategory> catalogue = build();
    return catalogue;
}

// Keys come out category by category, in setting order, so the first is user.name and the last is
// fetch.prune. The page hands this list to the state to load every key at once. A duplicated key
// would appear twice here, because nothing filters the list.
std::vector<std::string> catalogueKeys() {
    std::vector<std::string> keys;
    for (const auto& category : settingsCatalogue())
        for (const auto& setting : category.settings)
            keys.push_back(setting.key);
    return keys;
}

// The array size of 7 must equal the number of entries. A larger size would add pairs with empty
// names, and a smaller size would not compile. Icon names not in the table fall back to a gear.
std::string_view categoryIcon(std::string_view iconName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> icons{{
        {"person", "person_outline"},
        {"commit", "commit"},
        {"branch", "call_split"},
        {"merge", "merge_type"},
        {"files", "description"},
        {"diff", "difference"},
        {"network", "cloud_queue"},
    }};
    const auto it = std::find_if(icons.begin(), icons.end(),
                                 [&](const auto& icon) { return icon.first == iconName; });
    // The result always points into static string literals, so it remains valid after the call.
    // For example, "branch" gives "call_split", and "anything" gives "settings".
    return it == icons.end() ? std::string_view("settings") : it->second;
}

// The value is lower-cased first and then compared as a whole word. "TRUE" becomes "true" and
// counts as on. "2", "truee" and the empty string all fail every comparison and count as off.
bool isOnValue(std::string_view value) {
    const auto lowered = toLowerAscii(value);
    return lowered == "true" || lowered == "yes" || lowered == "on" || lowered == "1";
}

}  // namespace veltrin::ui
