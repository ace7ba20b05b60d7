/*
 * Parses a tag's header block and keeps the target id, the tag name and the exact input bytes.
 */
#include "git/base/errors.h"
#include "git/objects/git_object.h"

namespace veltrin {

Tag Tag::parse(BytesView data) {
    const auto block = readHeaderBlock(data);
    Tag tag;
    bool hasObject = false, hasType = false;
    for (const auto& header : block.headers) {
        if (header.key == "object") {
            tag.target = ObjectId::fromHex(header.value);
            hasObject = true;
        } else if (header.key == "type") {
            // Called only to validate: an unknown kind throws, and the result is not kept.
            objectKindByName(header.value);
            hasType = true;
        } else if (header.key == "tag") {
            tag.name = header.value;
        } else if (header.key == "tagger") {
            // Parsed only to reject a malformed tagger; the identity is not stored.
            Identity::parse(header.value);
        }
    }
    // Checked after the loop, so the headers may come in any order.
    if (!hasObject || !hasType) throw FormatError("tag has no object or type header");
    tag.content_ = Bytes(data);
    return tag;
}

std::string Tag::toString() const { return "tag " + name + " -> " + target.hex(); }

}  // namespace veltrin
