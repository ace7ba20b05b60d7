/*
 * Parses commit content into a Commit and writes it back out. parse reads the shared header block
 * and takes tree, parent, author and committer into fields, keeping every other header, in order,
 * in extraHeaders. It also stores the exact input in raw. content returns raw when it is set, so a
 * parsed commit hashes to the bytes it came from. Otherwise content rebuilds the standard layout
 * from the fields, as for commits made by build.
 */
#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/objects/git_object.h"

namespace veltrin {

Commit Commit::parse(BytesView data) {
    auto block = readHeaderBlock(data);
    Commit commit;
    bool hasTree = false, hasAuthor = false, hasCommitter = false;
    for (auto& header : block.headers) {
        if (header.key == "tree") {
            commit.tree = ObjectId::fromHex(header.value);
            hasTree = true;
        } else if (header.key == "parent") {
            commit.parents.push_back(ObjectId::fromHex(header.value));
        } else if (header.key == "author") {
            commit.author = Identity::parse(header.value);
            hasAuthor = true;
        } else if (header.key == "committer") {
            commit.committer = Identity::parse(header.value);
            hasCommitter = true;
        } else {
            // Unknown headers such as gpgsig keep their order among themselves, but content writes
            // them after committer when it rebuilds.
            commit.extraHeaders.push_back(std::move(header));
        }
    }
    if (!hasTree) throw FormatError("commit has no tree header");
    if (!hasAuthor) throw FormatError("commit has no author header");
    // A missing committer is taken to be the author, where a missing tree or author fails.
    if (!hasCommitter) commit.committer = commit.author;
    // messageOffset equals the data size when no empty line ends the headers, giving an empty
    // message.
    commit.message = Bytes(data.substr(block.messageOffset));
    commit.raw = Bytes(data);
    return commit;
}

Commit Commit::build(const Identity& author, const Identity& committer, std::string_view message,
                     std::vector<ObjectId> parents, const ObjectId& tree) {
    Commit commit;
    commit.tree = tree;
    commit.parents = std::move(parents);
    commit.author = author;
    commit.committer = committer;
    commit.message = Bytes(message);
    return commit;
}

Bytes Commit::content() const {
    // Returning raw keeps a parsed commit's id stable even when its headers would not rebuild to
    // the same bytes.
    if (raw) return *raw;
    Bytes out;
    writeHeader(out, "tree", tree.hex());
    for (const auto& parent : parents) writeHeader(out, "parent", parent.hex());
    writeHeader(out, "author", author.toString());
    writeHeader(out, "committer", committer.toString());
    for (const auto& header : extraHeaders) writeHeader(out, header.key, header.value);
    out += '\n';
    out += message;
    return out;
}

std::string Commit::summary() const {
    // With no line feed, find gives npos and substr takes the whole message.
    const auto end = message.find('\n');
    return decodeUtf8Lossy(BytesView(message).substr(0, end));
}

std::string Commit::toString() const { return "commit " + id().hex() + " \"" + summary() + "\""; }

}  // namespace veltrin
