#include "git/protocol/v2_fetch.h"

#include "git/base/text.h"
#include "git/protocol/agent.h"
#include "git/protocol/pkt_line.h"

namespace veltrin {

Bytes fetchRequest(bool done, const std::vector<ObjectId>& haves,
                   const std::vector<ObjectId>& shallowCommits,
                   const std::vector<ObjectId>& wants) {
    // The lines before the delimiter name the command and agent, and the lines after it are the
    // command's arguments.
    Bytes out = pktText("command=fetch\n");
    out += pktText("agent=" + std::string(kAgent) + "\n");
    out += PktLine::delimiter.encode();
    out += pktText("ofs-delta\n");
    out += pktText("include-tag\n");
    for (const auto& id : shallowCommits)
        out += pktText("shallow " + id.hex() + "\n");
    for (const auto& id : wants)
        out += pktText("want " + id.hex() + "\n");
    for (const auto& id : haves)
        out += pktText("have " + id.hex() + "\n");
    // Without `done`, the request ends with the flush alone.
    if (done)
        out += pktText("done\n");
    out += PktLine::flush.encode();
    return out;
}

V2Section sectionNamed(std::string_view text) {
    // The comparison is exact after trimming and case-sensitive, so "Packfile" is unknown.
    text = trim(text);
    if (text == "acknowledgments")
        return V2Section::acknowledgments;
    if (text == "shallow-info")
        return V2Section::shallowInfo;
    if (text == "wanted-refs")
        return V2Section::wantedRefs;
    if (text == "packfile-uris")
        return V2Section::packfileUris;
    if (text == "packfile")
        return V2Section::packfile;
    return V2Section::unknown;
}

ShallowUpdate parseShallow(const std::vector<std::string>& lines) {
    ShallowUpdate update;
    for (const auto& line : lines) {
        const std::string_view text = trim(line);
        // Points at whichever of the two sets the line's keyword selects.
        std::set<ObjectId>* target = nullptr;
        std::string_view hex;
        if (text.starts_with("shallow ")) {
            target = &update.shallow;
            hex = trim(text.substr(8));
        } else if (text.starts_with("unshallow ")) {
            target = &update.unshallow;
            hex = trim(text.substr(10));
        } else {
            continue;
        }
        // An id is kept only when it is exactly kHexSize characters long and tryFromHex accepts
        // it, and the sets drop duplicates.
        if (const auto id = ObjectId::tryFromHex(hex); hex.size() == ObjectId::kHexSize && id)
            target->insert(*id);
    }
    return update;
}

}  // namespace veltrin
