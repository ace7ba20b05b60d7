// Identity: the person-and-time stamp of commits, tags and reflog lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin {

struct Identity {
    std::string name;
    std::string email;  // without the angle brackets
    std::int64_t seconds = 0;  // since the Unix epoch
    std::string timezoneOffset = "+0000";  // kept exactly as read

    // "<name> <<email>> <seconds> <offset>", the form written in headers.
    std::string toString() const;
    std::chrono::sys_seconds utc() const { return std::chrono::sys_seconds(std::chrono::seconds(seconds)); }

    // Parses the header form. FormatError "identity line has no <address>"
    // or "identity line has no timestamp", with the text as source.
    static Identity parse(std::string_view text);

    // A name or e-mail fit for the header form, as git cleans them: line
    // breaks, NULs and angle brackets dropped (they would forge header or
    // reflog lines, or end the address early), surrounding spaces trimmed.
    static std::string clean(std::string_view text);

    friend bool operator==(const Identity&, const Identity&) = default;
};

// "+HHMM" / "-HHMM" for an offset east of UTC.
std::string formatTimezoneOffset(std::chrono::minutes offset);

}  // namespace veltrin
