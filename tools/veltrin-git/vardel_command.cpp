// vardel [--shape] FILE: reads a Vardel document (UTF-8, malformed bytes
// replaced by U+FFFD) and prints its model in a readable indented form (with
// --shape: its title, header line, preamble length and the treatment of
// every section and map entry), exit 0; or, when the document is broken,
// prints "line L, column C: message" on standard output, exit 1.
#include <ostream>

#include "tools/veltrin-git/commands.h"
#include "unicode/utf16.h"
#include "vardel/document_source.h"
#include "vardel/text_utils.h"
#include "vardel/vardel_dump.h"

namespace veltrin::tool {

int vardelCommand(CommandContext& context) {
    auto args = context.args;
    const bool shape = !args.empty() && args[0] == "--shape";
    if (shape)
        args.erase(args.begin());
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-')
        throw UsageError("");
    const std::string content = readWholeFile(resolvePath(context, args[0]));
    const auto source = vardel::DocumentSource::read(utf8ToUtf16(content));
    if (const auto says = source.says()) {
        context.out << *says << "\n";
        return 1;
    }
    context.out << (shape ? vardel::dumpShape(*source.document(), source.text())
                          : vardel::dumpDocument(*source.document()));
    return 0;
}

}  // namespace veltrin::tool
