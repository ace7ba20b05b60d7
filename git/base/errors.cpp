/*
 * FormatError keeps its message as the whole text and stores source and offset beside it.
 * ArgumentError and StateError build a prefixed text but keep the bare message, so message()
 * returns it without the prefix.
 */
#include "git/base/errors.h"

namespace veltrin {

FormatError::FormatError(std::string message, std::optional<std::string> source,
                         std::optional<std::int64_t> offset)
    : GitError(std::move(message)), source_(std::move(source)), offset_(offset) {}

static std::string argumentText(const std::string& name, const std::string& message,
                                const std::optional<std::string>& value) {
    std::string text = "Invalid argument (" + name + "): " + message;
    // For example, name "bytes", message "m" and value "19" give "Invalid argument (bytes): m:
    // 19".
    if (value) text += ": " + *value;
    return text;
}

ArgumentError::ArgumentError(std::string name, std::string message,
                             std::optional<std::string> value)
    : GitError(argumentText(name, message, value)),
      name_(std::move(name)),
      message_(std::move(message)) {}

StateError::StateError(std::string message)
    : GitError("Bad state: " + message), message_(std::move(message)) {}

}  // namespace veltrin
