/*
 * Builds the exception and formats "line:column: message" once, so what() returns a pointer that
 * lives as long as the object.
 */
#include "vardel/vardel_exception.h"

namespace veltrin::vardel {

VardelException::VardelException(std::string message, std::int64_t line, std::int64_t column)
    : message_(std::move(message)),
      line_(line),
      column_(column),
      text_(std::to_string(line) + ":" + std::to_string(column) + ": " + message_) {}

}  // namespace veltrin::vardel
