/*
 * Parses and formats the identity part of commit and tag headers, formats timezone offsets and
 * cleans names and addresses. parse splits at the last " <", so a name may itself contain angle
 * brackets. It then reads an optional timestamp and an optional offset. toString writes the fields
 * back in that same order.
 */
#include "git/objects/identity.h"

#include <charconv>
#include <cstdlib>

#include "git/base/errors.h"
#include "git/base/text.h"

namespace veltrin {
namespace {

// Accepts a leading plus, which std::from_chars rejects, and requires the whole text to be digits;
// overflow fails through the error code.
bool parseDecimal(std::string_view s, std::int64_t& value) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::string Identity::toString() const {
    return name + " <" + email + "> " + std::to_string(seconds) + " " + timezoneOffset;
}

Identity Identity::parse(std::string_view text) {
    // Splitting at the last " <" keeps "Odd <name> here" whole as the name of "Odd <name> here
    // <x@y>".
    const auto open = text.rfind(" <");
    // With no " <", close stays npos and the no-address error follows.
    const auto close = open == std::string_view::npos ? open : text.find('>', open + 2);
    if (close == std::string_view::npos) {
        throw FormatError("identity line has no <address>", std::string(text));
    }
    Identity identity;
    identity.name = std::string(text.substr(0, open));
    identity.email = std::string(text.substr(open + 2, close - open - 2));
    const auto rest = trim(text.substr(close + 1));
    // With nothing after ">", seconds and offset keep their defaults of 0 and "+0000".
    if (rest.empty())
        return identity;
    const auto space = rest.find(' ');
    // With no space, substr(0, npos) takes the whole rest as the timestamp.
    if (!parseDecimal(rest.substr(0, space), identity.seconds)) {
        throw FormatError("identity line has no timestamp", std::string(text));
    }
    if (space != std::string_view::npos) {
        auto offset = rest.substr(space + 1);
        // Only the word after the timestamp becomes the offset; anything later is dropped.
        offset = offset.substr(0, offset.find(' '));
        identity.timezoneOffset = std::string(offset);
    }
    return identity;
}

std::string formatTimezoneOffset(std::chrono::minutes offset) {
    const auto total = offset.count();
    // Hours and minutes come from the magnitude, with the sign written separately, so -45 gives
    // "-0045".
    const auto magnitude = std::llabs(total);
    std::string hours = std::to_string(magnitude / 60);
    if (hours.size() < 2)
        hours.insert(0, 2 - hours.size(), '0');
    const auto minutes = magnitude % 60;
    return std::string(total < 0 ? "-" : "+") + hours + char('0' + minutes / 10) +
           char('0' + minutes % 10);
}

std::string Identity::clean(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Dropping these before trimming means " <x> " becomes " x " and then trims to "x".
        if (c != '\n' && c != '\r' && c != '\0' && c != '<' && c != '>')
            out += c;
    }
    const auto first = out.find_first_not_of(" \t");
    // A result that is empty or all blanks gives an empty string.
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}

}  // namespace veltrin
