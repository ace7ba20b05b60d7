// VardelException: the one error of reading a Vardel document. It carries a
// fixed English message and the line and column (both from 1, columns
// counted in code points) where the problem starts.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace veltrin::vardel {

class VardelException : public std::exception {
public:
    VardelException(std::string message, std::int64_t line, std::int64_t column);

    // The message as the user reads it (UTF-8).
    const std::string& message() const { return message_; }
    std::int64_t line() const { return line_; }
    std::int64_t column() const { return column_; }

    // "<line>:<column>: <message>".
    std::string toString() const { return text_; }

    // The same text as toString().
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string message_;
    std::int64_t line_;
    std::int64_t column_;
    std::string text_;
};

}  // namespace veltrin::vardel
