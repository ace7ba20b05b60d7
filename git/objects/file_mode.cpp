/*
 * Converts between FileMode and the text and numeric forms of a tree entry mode. Writing gives one
 * canonical form per mode. Reading also accepts "100664" and "040000", so a tree parsed with those
 * modes serialises to different bytes than it was read from.
 */
#include "git/objects/file_mode.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin {

std::string_view modeText(FileMode mode) {
    switch (mode) {
        case FileMode::regular:
            return "100644";
        case FileMode::executable:
            return "100755";
        case FileMode::symlink:
            return "120000";
        case FileMode::tree:
            return "40000";
        case FileMode::gitlink:
            return "160000";
    }
    // Reached only for a value outside the five enumerators the switch covers.
    return "100644";
}

std::uint32_t modeNumeric(FileMode mode) {
    switch (mode) {
        case FileMode::regular:
            return 0100644;
        case FileMode::executable:
            return 0100755;
        case FileMode::symlink:
            return 0120000;
        case FileMode::tree:
            return 040000;
        case FileMode::gitlink:
            return 0160000;
    }
    return 0100644;
}

FileMode parseFileMode(std::string_view text) {
    if (text == "100644" || text == "100664")
        return FileMode::regular;
    if (text == "100755")
        return FileMode::executable;
    if (text == "120000")
        return FileMode::symlink;
    // The zero-padded tree mode is accepted here, but modeText writes "40000".
    if (text == "40000" || text == "040000")
        return FileMode::tree;
    if (text == "160000")
        return FileMode::gitlink;
    throw FormatError("unknown tree entry mode \"" + std::string(text) + "\"");
}

bool fileModeFromNumeric(std::uint32_t numeric, FileMode& mode) {
    switch (numeric) {
        case 0100644:
        // Group-writable regular files map to regular, as parseFileMode does for "100664".
        case 0100664:
            mode = FileMode::regular;
            return true;
        case 0100755:
            mode = FileMode::executable;
            return true;
        case 0120000:
            mode = FileMode::symlink;
            return true;
        case 040000:
            mode = FileMode::tree;
            return true;
        case 0160000:
            mode = FileMode::gitlink;
            return true;
        default:
            return false;
    }
}

bool changesEntryKind(FileMode a, FileMode b) {
    // Executable is folded into regular, so only a change between file, link, submodule and folder
    // counts: regular to executable gives false, regular to symlink true.
    auto kind = [](FileMode mode) {
        return mode == FileMode::executable ? FileMode::regular : mode;
    };
    return kind(a) != kind(b);
}

}  // namespace veltrin
