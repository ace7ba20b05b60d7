// The engine's error kinds. `what()` is exactly the text the user reads.
//
// - FormatError: malformed data (an object, a pack, a file on disk). May
//   carry the offending source text and an offset into it.
// - ArgumentError: a bad argument, naming the argument.
// - StateError: an operation refused in the present state; its text is
//   "Bad state: " + message.
// Named errors of the areas (MissingObjectException, GitFsException, ...)
// derive from GitError in their own headers.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace veltrin {

class GitError : public std::exception {
public:
    explicit GitError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class FormatError : public GitError {
public:
    explicit FormatError(std::string message, std::optional<std::string> source = std::nullopt,
                         std::optional<std::int64_t> offset = std::nullopt);
    const std::string& message() const { return text(); }
    const std::optional<std::string>& source() const { return source_; }
    const std::optional<std::int64_t>& offset() const { return offset_; }

private:
    std::optional<std::string> source_;
    std::optional<std::int64_t> offset_;
};

class ArgumentError : public GitError {
public:
    // Text: "Invalid argument (<name>): <message>", followed by ": <value>"
    // when a value is given.
    ArgumentError(std::string name, std::string message,
                  std::optional<std::string> value = std::nullopt);
    const std::string& name() const { return name_; }
    const std::string& message() const { return message_; }

private:
    std::string name_;
    std::string message_;
};

class StateError : public GitError {
public:
    explicit StateError(std::string message);
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

}  // namespace veltrin
