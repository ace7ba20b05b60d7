// libFuzzer target: any input, read as UTF-16 code units (so that lone
// surrogates occur) and as UTF-8, either parses or fails with a
// VardelException; the readable form of a parsed document is built too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "unicode/utf16.h"
#include "vardel/document_source.h"
#include "vardel/text_utils.h"
#include "vardel/vardel_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin::vardel;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::u16string text;
    if (data[0] & 1) {
        text.resize(bytes.size() / 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                            static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
        }
    } else {
        text = veltrin::utf8ToUtf16(bytes);
    }
    const DocumentSource source = DocumentSource::read(std::move(text));
    if (source.document()) {
        const std::string dumped = dumpDocument(*source.document());
        if (dumped.empty())
            __builtin_trap();
    } else if (!source.error() || !source.says() || source.error()->line() < 1 ||
               source.error()->column() < 1) {
        __builtin_trap();
    }
    return 0;
}
