// Attributes: attribute rules from the top-level files, used here for one
// decision: how a file's line endings convert between the work tree (CRLF
// allowed) and the repository (LF).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/base/bytes.h"
#include "git/config/config_locations.h"
#include "regex/regex.h"

namespace veltrin {

class GitConfig;

enum class EolConversion { none, lf, crlf };

// An attribute's state: unspecified (monostate), set (true), unset (false)
// or a text value.
using AttributeValue = std::variant<std::monostate, bool, std::string>;
using AttributeMap = std::map<std::string, AttributeValue>;

struct AttributeRule {
    std::shared_ptr<const Regex> regex;
    std::string base;  // always "": rules come from top-level files only
    AttributeMap attributes;
    std::string source;

    // Nothing for blank lines, comments and lines that name no attribute.
    static std::optional<AttributeRule> compile(std::string_view line);
};

class Attributes {
public:
    Attributes() = default;
    // `autocrlf` and `eol` as configured (lower-cased by the constructor).
    Attributes(std::string autocrlf, std::string eol);

    void addText(std::string_view text);
    // A missing file adds nothing, and so does anything but a regular file
    // (a symbolic link too, unless `followLink`: a work tree's
    // .gitattributes is never read through one); an unreadable, too large
    // or non-UTF-8 one fails with GitFsException.
    void addFile(const std::filesystem::path& path, bool followLink = false);

    // The attributes of a work-tree path; later rules override earlier ones.
    AttributeMap forPath(std::string_view path) const;
    EolConversion conversionFor(std::string_view path, BytesView content) const;
    // As above; `automatic` tells whether the conversion comes from
    // text=auto or core.autocrlf rather than a set text attribute. Git
    // applies an automatic one only when the index copy of the file holds
    // no CRLF, so that files committed with CRLF stay as they are.
    EolConversion conversionFor(std::string_view path, BytesView content, bool& automatic) const;

    const std::vector<AttributeRule>& rules() const { return rules_; }
    const std::string& coreAutocrlf() const { return coreAutocrlf_; }
    const std::string& coreEol() const { return coreEol_; }

private:
    EolConversion fromConfig() const;

    std::vector<AttributeRule> rules_;
    std::string coreAutocrlf_ = "false";
    std::string coreEol_ = "native";
};

// core.attributesFile, <commonDirectory>/info/attributes, then the
// top-level .gitattributes; conversion settings from core.autocrlf/core.eol.
Attributes loadAttributes(const std::filesystem::path& workTree,
                          const std::filesystem::path& commonDirectory, const GitConfig& config,
                          const ConfigEnvironment& env = ConfigEnvironment::process());

// CRLF → LF unless `conversion` is none; lone CRs stay.
Bytes toStorage(BytesView content, EolConversion conversion);
// LF → CRLF for `crlf` (an LF already after a CR stays); unchanged otherwise.
Bytes toWorkingTree(BytesView content, EolConversion conversion);

}  // namespace veltrin
