/*
 * Turns gitattributes lines into rules, each with a compiled regex, and combines them with
 * core.autocrlf and core.eol to choose a line-ending conversion for a path. loadAttributes adds
 * three sources in order, so later files' rules sit later in rules_, and forPath lets them
 * override earlier ones attribute by attribute. conversionFor turns a path's attributes and
 * whether its content looks binary into none, lf or crlf. toStorage and toWorkingTree then apply
 * that choice to bytes.
 */
#include "git/worktree/attributes.h"

#include <algorithm>

#include "git/base/looks_binary.h"
#include "git/base/text.h"
#include "git/base/utf8.h"
#include "git/config/git_config.h"
#include "git/fs/git_fs.h"
#include "git/worktree/glob.h"

namespace veltrin {
namespace {

// True only for the boolean set state; a string value such as text=auto is neither set nor unset.
bool isSet(const AttributeMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it != map.end() && std::holds_alternative<bool>(it->second) &&
           std::get<bool>(it->second);
}

bool isUnset(const AttributeMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it != map.end() && std::holds_alternative<bool>(it->second) &&
           !std::get<bool>(it->second);
}

std::optional<std::string> textValue(const AttributeMap& map, const std::string& name) {
    const auto it = map.find(name);
    if (it == map.end() || !std::holds_alternative<std::string>(it->second))
        return std::nullopt;
    return std::get<std::string>(it->second);
}

}  // namespace

std::optional<AttributeRule> AttributeRule::compile(std::string_view line) {
    std::vector<std::string_view> parts;
    // Splits on runs of ASCII whitespace; the first part is the pattern and the rest are
    // attributes.
    for (std::size_t i = 0; i < line.size();) {
        while (i < line.size() && isAsciiSpace(line[i]))
            ++i;
        const auto start = i;
        while (i < line.size() && !isAsciiSpace(line[i]))
            ++i;
        if (i > start)
            parts.push_back(line.substr(start, i - start));
    }
    if (parts.empty() || parts.front().front() == '#')
        return std::nullopt;
    AttributeRule rule;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const auto part = parts[i];
        // "-x" unsets, "!x" makes x unspecified again, "x=v" gives a value, and a bare "x" sets
        // it; "*.c text eol=crlf -diff" yields text true, eol "crlf" and diff false.
        if (part.front() == '-') {
            rule.attributes[std::string(part.substr(1))] = false;
        } else if (part.front() == '!') {
            rule.attributes[std::string(part.substr(1))] = std::monostate{};
        } else if (const auto equals = part.find('='); equals != std::string_view::npos) {
            rule.attributes[std::string(part.substr(0, equals))] =
                std::string(part.substr(equals + 1));
        } else {
            rule.attributes[std::string(part)] = true;
        }
    }
    // This runs after every part has been read, so on the line "* text binary" text ends up unset;
    // binary itself stays set.
    if (isSet(rule.attributes, "binary")) {
        for (const char* name : {"text", "diff", "merge"})
            rule.attributes[name] = false;
    }
    if (rule.attributes.empty())
        return std::nullopt;
    std::string_view pattern = parts.front();
    const bool anchored = pattern.find('/') != std::string_view::npos && pattern.back() != '/';
    if (pattern.front() == '/')
        pattern.remove_prefix(1);
    try {
        rule.regex = std::make_shared<const Regex>((anchored ? "^" : "^(.*/)?") +
                                                   translateGlob(pattern) + "(/.*)?$");
    } catch (const RegexError&) {
        return std::nullopt;
    }
    rule.source = std::string(line);
    return rule;
}

Attributes::Attributes(std::string autocrlf, std::string eol)
    : coreAutocrlf_(toLowerAscii(autocrlf)), coreEol_(toLowerAscii(eol)) {}

void Attributes::addText(std::string_view text) {
    for (const auto line : splitTextLines(text)) {
        if (auto rule = AttributeRule::compile(line))
            rules_.push_back(std::move(*rule));
    }
}

void Attributes::addFile(const std::filesystem::path& path, bool followLink) {
    const auto text =
        GitFs::instance().file(path).readRegular(GitFsFile::kControlFileLimit, followLink);
    if (!text)
        return;
    // One invalid byte rejects the whole file, not just its line.
    if (!isValidUtf8(*text))
        throw GitFsException("file is not valid UTF-8", path.string());
    addText(*text);
}

AttributeMap Attributes::forPath(std::string_view path) const {
    AttributeMap result;
    for (const auto& rule : rules_) {
        // Every matching rule applies in file order, and a later value overwrites an earlier one;
        // "!x" overwrites it with the unspecified state.
        if (!matchesWithinLimits(*rule.regex, path))
            continue;
        for (const auto& [name, value] : rule.attributes)
            result[name] = value;
    }
    return result;
}

// "input" gives lf and "true" gives crlf; otherwise core.eol decides, where "lf" gives lf and
// anything else, "native" included, gives crlf.
EolConversion Attributes::fromConfig() const {
    if (coreAutocrlf_ == "input")
        return EolConversion::lf;
    if (coreAutocrlf_ == "true")
        return EolConversion::crlf;
    return coreEol_ == "lf" ? EolConversion::lf : EolConversion::crlf;
}

EolConversion Attributes::conversionFor(std::string_view path, BytesView content) const {
    bool automatic = false;
    return conversionFor(path, content, automatic);
}

EolConversion Attributes::conversionFor(std::string_view path, BytesView content,
                                        bool& automatic) const {
    automatic = false;
    // Without rules and without an active autocrlf, the answer is none, with no path matching and
    // no look at the content.
    if (rules_.empty() && coreAutocrlf_ != "true" && coreAutocrlf_ != "input") {
        return EolConversion::none;
    }
    const auto attributes = forPath(path);
    // binary or -text wins over every other attribute and setting.
    if (isSet(attributes, "binary") || isUnset(attributes, "text"))
        return EolConversion::none;
    const bool autoText = textValue(attributes, "text") == "auto";
    const auto eol = textValue(attributes, "eol");
    // An eol attribute decides the direction unless the content looks binary; "*.sh eol=lf" gives
    // lf, with automatic false.
    if (eol == "crlf" || eol == "lf") {
        if (looksBinary(content))
            return EolConversion::none;
        automatic = autoText;
        return *eol == "crlf" ? EolConversion::crlf : EolConversion::lf;
    }
    // A set text, text=auto or an active autocrlf falls back to the configuration. With
    // autocrlf=true and no attributes, text content gives crlf with automatic true.
    if (isSet(attributes, "text") || autoText || coreAutocrlf_ == "true" ||
        coreAutocrlf_ == "input") {
        if (looksBinary(content))
            return EolConversion::none;
        automatic = !isSet(attributes, "text");
        return fromConfig();
    }
    return EolConversion::none;
}

Attributes loadAttributes(const std::filesystem::path& workTree,
                          const std::filesystem::path& commonDirectory, const GitConfig& config,
                          const ConfigEnvironment& env) {
    // Unset keys default to "false" and "native", the same as the member defaults.
    Attributes attributes(config.get("core.autocrlf").value_or("false"),
                          config.get("core.eol").value_or("native"));
    const auto file = config.get("core.attributesfile");
    // An empty core.attributesFile reads nothing.
    if (file && !file->empty())
        attributes.addFile(expandHome(*file, env), true);
    // The configured file and info/attributes may be symbolic links; the work tree's
    // .gitattributes is read with the default, which does not follow one.
    attributes.addFile(commonDirectory / "info" / "attributes", true);
    attributes.addFile(workTree / ".gitattributes");
    return attributes;
}

Bytes toStorage(BytesView content, EolConversion conversion) {
    // Content with no CR is copied unchanged, without a scan.
    if (conversion == EolConversion::none || content.find('\r') == BytesView::npos) {
        return Bytes(content);
    }
    Bytes out;
    out.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;
        out += content[i];
    }
    return out;
}

Bytes toWorkingTree(BytesView content, EolConversion conversion) {
    if (conversion != EolConversion::crlf)
        return Bytes(content);
    Bytes out;
    // One extra byte per sixteen is reserved as room for the added CRs.
    out.reserve(content.size() + content.size() / 16);
    for (std::size_t i = 0; i < content.size(); ++i) {
        // An LF gets a CR only when none precedes it: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r'))
            out += '\r';
        out += content[i];
    }
    return out;
}

}  // namespace veltrin
