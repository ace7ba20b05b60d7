// DocumentSource: one attempt to read a Vardel text, keeping either the
// document or the error, so that a view can show one or the other.
#pragma once

#include <optional>
#include <string>

#include "vardel/vardel_document.h"
#include "vardel/vardel_exception.h"

namespace veltrin::vardel {

class DocumentSource {
public:
    // Parses `text`; a VardelException is kept in error(), any other failure
    // (such as std::bad_alloc) passes through.
    static DocumentSource read(std::u16string text);

    // The document, or none when reading failed.
    const std::optional<VardelDocument>& document() const { return document_; }
    // The error, or none when reading succeeded.
    const std::optional<VardelException>& error() const { return error_; }
    // The text it was read from.
    const std::u16string& text() const { return text_; }

    // None without an error, else "line <line>, column <column>: <message>".
    std::optional<std::string> says() const;

private:
    std::optional<VardelDocument> document_;
    std::optional<VardelException> error_;
    std::u16string text_;
};

}  // namespace veltrin::vardel
