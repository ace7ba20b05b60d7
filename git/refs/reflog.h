// Reflog and ReflogEntry: the history of a reference's values, one line per
// update in "<old> <new> <identity>\t<message>" form, oldest first.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/identity.h"
#include "git/objects/object_id.h"

namespace veltrin {

struct ReflogEntry {
    ObjectId oldId;
    ObjectId newId;
    Identity who;
    std::string message;

    // "<old hex> <new hex> <identity>\t<message>\n".
    std::string line() const;
    // The first eight digits of the new id, a space and the message.
    std::string shortText() const;

    // Parses one line; nothing for a blank or malformed line (short head,
    // ids that are not hex, an identity that does not parse).
    static std::optional<ReflogEntry> parse(std::string_view line);

    friend bool operator==(const ReflogEntry&, const ReflogEntry&) = default;
};

class Reflog {
public:
    std::vector<ReflogEntry> entries;  // file order, oldest first

    // The reflog file of `name` below `root`: <root>/logs/<name>.
    static std::filesystem::path pathOf(const std::filesystem::path& root, std::string_view name);
    // Reads the reflog of `name`; empty when the file does not exist or the
    // name is not a safe reference name. Malformed lines are skipped.
    static Reflog read(const std::filesystem::path& root, std::string_view name);
    // Parses a reflog file's text.
    static Reflog parse(std::string_view text);

    // The new id of the n-th newest entry (0 = last line), or nothing when
    // `n` is negative or there are not that many entries.
    std::optional<ObjectId> entryAt(long n) const;
};

}  // namespace veltrin
