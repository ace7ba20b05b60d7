/*
 * Renders the document model as indented text. write visits the variant with one branch per kind
 * and appends everything to one output string. It recurses through writeEntries for maps, and
 * directly for sequence items and annotated values. The indent argument is that of the line a
 * value starts on, and children go two spaces deeper. dumpShape walks the same entries but prints
 * a dotted path and the name from treatmentOf for each one.
 */
#include "vardel/vardel_dump.h"
#include "unicode/utf16.h"

#include <charconv>
#include <cmath>

#include "vardel/document_shape.h"
#include "vardel/text_utils.h"
#include "vardel/treatment.h"

namespace veltrin::vardel {

namespace {

// Two lower-case digits per byte, high half first: byte 0x0f becomes "0f".
std::string hex(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto v = static_cast<unsigned char>(b);
        out += kHex[v >> 4];
        out += kHex[v & 0xF];
    }
    return out;
}

// Non-finite values are spelled as the literal words nan, inf and -inf. to_chars with no format
// gives the shortest text that reads back to the same double, well within the buffer.
std::string floatText(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

void newline(std::string& out, int indent) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
}

void write(std::string& out, const VValue& value, int indent);

// Each comment goes on its own "-- " line above its pair. The value is written on the key's line
// at the same indent, so its own children land two spaces deeper.
void writeEntries(std::string& out, const std::vector<MapEntry>& entries, int indent) {
    for (const auto& entry : entries) {
        for (const auto& comment : entry.comments) {
            newline(out, indent);
            out += "-- " + utf16ToUtf8(comment);
        }
        newline(out, indent);
        out += jsonQuote(entry.key) + ": ";
        write(out, entry.value, indent);
    }
}

void write(std::string& out, const VValue& value, int indent) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, VMap>) {
                // An empty map is closed on the same line, since no entry lines follow.
                out += v.entries.empty() ? "map {}" : "map";
                writeEntries(out, v.entries, indent + 2);
            } else if constexpr (std::is_same_v<T, VSeq>) {
                out += v.items.empty() ? "seq []" : "seq";
                for (const auto& item : v.items) {
                    // Items sit two spaces deeper than the value's line and pass that indent on,
                    // so the keys of a map item go two deeper again.
                    newline(out, indent + 2);
                    out += "- ";
                    write(out, item, indent + 2);
                }
            } else if constexpr (std::is_same_v<T, VText>) {
                out += "text " + jsonQuote(v.text);
            } else if constexpr (std::is_same_v<T, VInt>) {
                out += "int " + v.value.get_str();
            } else if constexpr (std::is_same_v<T, VDecimal>) {
                out += "decimal " + v.unscaled.get_str() + "e" + v.exponent.get_str();
            } else if constexpr (std::is_same_v<T, VFloat>) {
                out += "float " + floatText(v.value);
            } else if constexpr (std::is_same_v<T, VTimestamp>) {
                out += "timestamp " + utf16ToUtf8(v.text);
            } else if constexpr (std::is_same_v<T, VSymbol>) {
                out += "symbol " + jsonQuote(v.name);
            } else if constexpr (std::is_same_v<T, VIdentifier>) {
                out += "identifier " + jsonQuote(v.name);
            } else if constexpr (std::is_same_v<T, VReference>) {
                out += "reference " + jsonQuote(v.name);
            } else if constexpr (std::is_same_v<T, VHash>) {
                out += "hash " + jsonQuote(v.algorithm) + " " + hex(v.digest);
            } else if constexpr (std::is_same_v<T, VBytes>) {
                out += "bytes " + hex(v.bytes);
            } else if constexpr (std::is_same_v<T, VExtension>) {
                out += "extension " + jsonQuote(v.name);
            } else if constexpr (std::is_same_v<T, VBool>) {
                out += v.value ? "bool true" : "bool false";
            } else if constexpr (std::is_same_v<T, VNull>) {
                out += "null";
            } else {
                // Compilation fails if a kind is added to the variant without a branch here.
                static_assert(std::is_same_v<T, VAnnotated>);
                // Annotations are listed in parentheses, with identifiers keeping their @. The
                // value then follows on the same line and at the same indent.
                out += "(";
                bool first = true;
                for (const auto& annotation : v.annotations) {
                    if (!first)
                        out += ' ';
                    first = false;
                    if (annotation.kind == Annotation::Kind::identifierAnnotation)
                        out += '@';
                    out += utf16ToUtf8(annotation.name);
                }
                out += ") ";
                write(out, v.value(), indent);
            }
        },
        value.variant());
}

}  // namespace

std::string dumpValue(const VValue& value, int indent) {
    std::string out;
    write(out, value, indent);
    return out;
}

// The header line appears only when a header was read. Body entries start at indent 2, and the
// text ends with a line feed.
std::string dumpDocument(const VardelDocument& document) {
    std::string out;
    if (document.header) {
        out += "header: version " + std::to_string(document.header->version);
        if (document.header->label)
            out += ", label " + jsonQuote(*document.header->label);
        out += '\n';
    }
    out += document.body.entries.empty() ? "body: {}" : "body:";
    writeEntries(out, document.body.entries, 2);
    out += '\n';
    return out;
}

namespace {

// The path joins keys with "." from the section down, and every entry gets a line. Only map values
// are descended into, so sequence items get no line of their own.
void writeShapeEntry(std::string& out, const MapEntry& entry, const std::string& parent) {
    const std::string path =
        parent.empty() ? utf16ToUtf8(entry.key) : parent + "." + utf16ToUtf8(entry.key);
    out += path + "\t" + std::string(treatmentName(treatmentOf(entry.value))) + "\n";
    if (const auto* map = std::get_if<VMap>(&bare(entry.value).variant()))
        for (const auto& child : map->entries)
            writeShapeEntry(out, child, path);
}

}  // namespace

// Sections come from DocumentShape::of, which uses both the model and its source text.
std::string dumpShape(const VardelDocument& document, std::u16string_view text) {
    const auto shape = DocumentShape::of(document, text);
    std::string out = "title: " + (shape.title ? utf16ToUtf8(*shape.title) : "(none)") + "\n";
    out += "header: " + (shape.headerLine ? utf16ToUtf8(*shape.headerLine) : "(none)") + "\n";
    out += "preamble: " + std::to_string(shape.preamble.size()) + "\n";
    for (const auto& section : shape.sections)
        writeShapeEntry(out, section, {});
    return out;
}

}  // namespace veltrin::vardel
