// RemoteStore: the remotes configured for a repository, read from its
// merged configuration and added to or removed from its own file
// (<commonDir>/config) through the configuration lock.
//
// A new store is cheap; it reads the configuration on every call.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "git/config/config_locations.h"
#include "git/remote/remote.h"

namespace veltrin {

class RemoteStore {
public:
    explicit RemoteStore(std::filesystem::path commonDir,
                         ConfigEnvironment env = ConfigEnvironment::process())
        : commonDir_(std::move(commonDir)), env_(std::move(env)) {}

    // Every remote.<name> subsection of the system, global and repository
    // files, sorted by name: url (last value, "" when unset), pushurl (last
    // value, else the url) and every fetch value in order.
    std::vector<Remote> list() const;
    // The listed remote whose name equals `name` exactly.
    std::optional<Remote> named(std::string_view name) const;
    // Adds "[remote \"<name>\"]" with the url (quoted as needed) and the
    // default fetch refspec. StateError "a remote named <name> already
    // exists"; validateName's error.
    void add(std::string_view name, std::string_view url) const;
    // Removes the remote's sections (subsection matched exactly) and the
    // folder refs/remotes/<name>. Remote-tracking refs in packed-refs,
    // their reflogs and branch settings naming the remote stay.
    void remove(std::string_view name) const;

    // ArgumentError naming `name`, "not a usable remote name", for an empty
    // name, white space, "/", a backslash, a double quote, "[" or "]", and
    // for a name that cannot stand in "refs/remotes/<name>/" (such as "..",
    // ":" or a control character).
    static void validateName(std::string_view name);

private:
    std::filesystem::path commonDir_;
    ConfigEnvironment env_;
};

}  // namespace veltrin
