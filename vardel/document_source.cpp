/*
 * Reads a text once and keeps it together with either the parsed document or the caught
 * VardelException, and formats that error's position and message for display.
 */
#include "vardel/document_source.h"

#include "vardel/vardel_parser.h"

namespace veltrin::vardel {

DocumentSource DocumentSource::read(std::u16string text) {
    DocumentSource source;
    source.text_ = std::move(text);
    try {
        // Parses the stored text_, because the argument has already been moved into it. A thrown
        // VardelException leaves document_ empty.
        source.document_ = parse(source.text_);
    } catch (const VardelException& e) {
        source.error_ = e;
    }
    return source;
}

std::optional<std::string> DocumentSource::says() const {
    if (!error_)
        return std::nullopt;
    return "line " + std::to_string(error_->line()) + ", column " +
           std::to_string(error_->column()) + ": " + error_->message();
}

}  // namespace veltrin::vardel
