#include "git/graph/walk_objects.h"

#include <algorithm>
#include <charconv>

#include "git/base/text.h"
#include "git/objects/git_object.h"

namespace veltrin {
namespace {

// The timestamp rule of identity lines: an optional "+", then digits that
// fit a signed 64-bit number, and nothing else.
bool parseSeconds(std::string_view s, std::int64_t& value) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// An identity header value as Identity::parse reads it: the last " <",
// the next ">", then an optional timestamp. False where Identity::parse
// would fail, and where bytes that are not ASCII follow the " <" (the
// parser sees the value decoded; decoding keeps ASCII bytes where they are,
// so only the name part is left to it).
bool identitySeconds(std::string_view value, std::int64_t& seconds) {
    const auto open = value.rfind(" <");
    if (open == std::string_view::npos)
        return false;
    for (std::size_t i = open; i < value.size(); ++i) {
        if (static_cast<unsigned char>(value[i]) >= 0x80)
            return false;
    }
    const auto close = value.find('>', open + 2);
    if (close == std::string_view::npos)
        return false;
    const auto rest = trim(value.substr(close + 1));
    seconds = 0;
    if (rest.empty())
        return true;
    return parseSeconds(rest.substr(0, rest.find(' ')), seconds);
}

}  // namespace

std::shared_ptr<const RawObject> readForWalk(const ObjectStore& store, const ObjectId& id) {
    for (const auto& pack : store.packs()) {
        if (const auto offset = pack->index().offsetOf(id))
            return pack->readSharedAtOffset(*offset);
    }
    if (auto object = store.loose().read(id))
        return std::make_shared<const RawObject>(std::move(*object));
    for (const auto& alternate : store.alternates()) {
        if (auto object = readForWalk(alternate, id))
            return object;
    }
    return nullptr;
}

void readCommitLinks(BytesView data, CommitLinks& out) {
    // The header lines, split as the commit parser splits them.
    enum class Key { none, other, tree, parent, author, committer };
    out.parents.clear();
    bool hasTree = false, hasAuthor = false, hasCommitter = false, plain = true;
    std::int64_t authorSeconds = 0, committerSeconds = 0;
    Key previous = Key::none;
    for (std::size_t pos = 0; plain && pos < data.size() && data[pos] != '\n';) {
        auto end = data.find('\n', pos);
        if (end == BytesView::npos)
            end = data.size();
        const auto line = data.substr(pos, end - pos);
        pos = end < data.size() ? end + 1 : end;
        if (line[0] == ' ' && previous != Key::none) {
            // A continuation line extends the header before it.
            plain = previous == Key::other;
            continue;
        }
        const auto space = line.find(' ');
        const auto key = line.substr(0, space);
        const auto value = space == BytesView::npos ? BytesView() : line.substr(space + 1);
        if (key == "tree") {
            previous = Key::tree;
            const auto tree = ObjectId::tryFromHex(value);
            plain = tree.has_value();
            if (tree)
                out.tree = *tree;
            hasTree = true;
        } else if (key == "parent") {
            previous = Key::parent;
            if (const auto id = ObjectId::tryFromHex(value)) {
                out.parents.push_back(*id);
            } else {
                plain = false;
            }
        } else if (key == "author") {
            previous = Key::author;
            plain = identitySeconds(value, authorSeconds);
            hasAuthor = true;
        } else if (key == "committer") {
            previous = Key::committer;
            plain = identitySeconds(value, committerSeconds);
            hasCommitter = true;
        } else {
            previous = Key::other;
        }
    }
    if (plain && hasTree && hasAuthor) {
        out.time = hasCommitter ? committerSeconds : authorSeconds;
        return;
    }
    // Anything unusual, and every failure, is the full parser's to answer.
    auto commit = Commit::parse(data);
    out.tree = commit.tree;
    out.parents = std::move(commit.parents);
    out.time = commit.committer.seconds;
}

}  // namespace veltrin
