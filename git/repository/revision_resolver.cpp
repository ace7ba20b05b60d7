/*
 * Turns git revision expressions into object ids for a Repository. resolveRevision dispatches by
 * form: ":/" message searches, "<rev>:<path>" and ":<stage>:<path>" lookups in trees or the index,
 * "@{n}" reflog entries and "@{-n}" earlier checkouts, and otherwise a name followed by ^, ~ and
 * ^{...} suffixes applied left to right. Names are tried as references before hex ids, and an
 * ambiguous abbreviation is narrowed by what the suffixes need. Tags are followed by peelToId,
 * which the peeling helpers go through; the public helpers at the end read HEAD, trees and file
 * contents on top of these.
 */
#include "git/repository/revision_resolver.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <queue>
#include <unordered_set>
#include <vector>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/graph/commit_graph.h"
#include "git/graph/walk_objects.h"
#include "git/index/git_index.h"
#include "git/objects/missing_object_exception.h"
#include "git/refs/reflog.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "regex/regex.h"

namespace veltrin {
namespace {

// Saturation value for parseCount; it exceeds any parent count or history length.
constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}
bool isLineTerminator(char c) {
    return c == '\n' || c == '\r';
}

// Decimal digits as a number; values beyond the range saturate (no object
// has that many parents or ancestors, so they name nothing).
std::uint64_t parseCount(std::string_view digits) {
    std::uint64_t n = 0;
    for (char c : digits) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Stops before n * 10 + d would pass kHuge: for n = 1844674407370955161 and d = 6, (kHuge
        // - 6) / 10 is 1844674407370955160, so kHuge is returned instead of wrapping.
        if (n > (kHuge - d) / 10)
            return kHuge;
        n = n * 10 + d;
    }
    return n;
}

struct Peeled {
    ObjectId id;
    std::unique_ptr<GitObject> object;
};

// The object at `id` with tags followed (a chain that does not end fails
// as in peelToId), and its id.
Peeled peelWithId(const Repository& repository, const ObjectId& id) {
    // peelToId throws MissingObjectException when id or any tag target along the chain is absent.
    const auto target = peelToId(repository, id).first;
    return {target, repository.objects().read(target)};
}

// As peelWithId; nothing when `id` is not in the store.
std::optional<Peeled> peelIfPresent(const Repository& repository, const ObjectId& id) {
    // Only the starting id is checked; a tag whose target is missing still throws from peelWithId.
    if (!repository.objects().contains(id))
        return std::nullopt;
    return peelWithId(repository, id);
}

std::optional<ObjectId> peelTo(const Repository& repository, const ObjectId& id,
                               std::string_view type) {
    // These two name the object itself, before any tag is followed.
    if (type == "object" || type == "tag") {
        // readInfo gives nothing for an absent object, so ^{object} also checks presence.
        const auto info = repository.objects().readInfo(id);
        if (!info || (type == "tag" && info->kind != ObjectKind::tag))
            return std::nullopt;
        return id;
    }
    auto peeled = peelIfPresent(repository, id);
    if (!peeled)
        return std::nullopt;
    // An empty type, as in "^{}", means follow tags only.
    if (type.empty())
        return peeled->id;
    if (type == "tree") {
        // "^{tree}" on a commit gives the commit's tree id without reading the tree.
        if (auto* commit = dynamic_cast<Commit*>(peeled->object.get()))
            return commit->tree;
    }
    // Otherwise the peeled kind must match by name, so "^{commit}" on a tree names nothing.
    if (type == typeName(peeled->object->kind()))
        return peeled->id;
    return std::nullopt;
}

// The commit `id` peels to, when it is in the store and is a commit.
std::optional<Commit> commitAt(const Repository& repository, const ObjectId& id) {
    auto peeled = peelIfPresent(repository, id);
    if (!peeled)
        return std::nullopt;
    // Moved out of the owned object, which is discarded with peeled.
    if (auto* commit = dynamic_cast<Commit*>(peeled->object.get()))
        return std::move(*commit);
    return std::nullopt;
}

// What the rest of an expression needs of the object a name stands for;
// an abbreviation that several objects share names the one that fits.
enum class Need { anything, commit, tree };

bool fits(const Repository& repository, const ObjectId& id, Need need) {
    if (need == Need::anything)
        return true;
    const auto kind = peelToId(repository, id).second;
    // Need::commit and Need::tree both accept anything that peels to a commit; Need::tree also
    // accepts a tree.
    return kind == ObjectKind::commit || (need == Need::tree && kind == ObjectKind::tree);
}

std::optional<ObjectId> resolveAbbreviation(const Repository& repository, std::string_view hex,
                                            Need need) {
    std::vector<ObjectId> found;
    // Each listed id is written to hex in full and its first hex.size() characters are compared;
    // hex is already lower case.
    std::string buffer(ObjectId::kHexSize, '0');
    for (auto seq = repository.objects().listAll(); auto id = seq.next();) {
        id->writeHex(buffer.data());
        if (buffer.compare(0, hex.size(), hex) == 0 &&
            std::find(found.begin(), found.end(), *id) == found.end())
            found.push_back(*id);
    }
    // Filtering happens only on ambiguity: a unique prefix is returned even when it does not fit
    // the need.
    if (found.size() > 1)
        std::erase_if(found, [&](const ObjectId& id) { return !fits(repository, id, need); });
    if (found.size() != 1)
        return std::nullopt;
    return found.front();
}

std::optional<ObjectId> resolveName(const Repository& repository, std::string_view name,
                                    Need need = Need::anything) {
    if (name == "@")
        return headId(repository);
    const std::string text(name);
    // Tried in this order and the first that resolves wins, so a reference shadows a hex
    // abbreviation of the same spelling; "origin" can end at refs/remotes/origin/HEAD.
    for (const std::string& candidate :
         {text, "refs/" + text, "refs/heads/" + text, "refs/tags/" + text, "refs/remotes/" + text,
          "refs/remotes/" + text + "/HEAD"}) {
        if (auto id = repository.refs().resolve(candidate))
            return id;
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Fewer than four hex digits are never taken as an abbreviation.
    if (lower.size() < 4 || lower.size() > ObjectId::kHexSize)
        return std::nullopt;
    for (char c : lower) {
        if (!isDigit(c) && !(c >= 'a' && c <= 'f'))
            return std::nullopt;
    }
    // A full id names itself, whether or not the object is here.
    if (lower.size() == ObjectId::kHexSize)
        return ObjectId::fromHex(lower);
    return resolveAbbreviation(repository, lower, need);
}

// The commits reachable from `starts`, newest committer time first, the
// first whose message matches the regular expression
// `pattern`; "!-" before it asks for the first that does not match, "!!"
// stands for a literal "!", and any other "!" names nothing. Commits of
// equal time are taken in the order they were queued (the starts in their
// order, then parents as their children are taken, first parent first),
// which is the order git searches them in.
std::optional<ObjectId> searchMessages(const Repository& repository,
                                       const std::vector<ObjectId>& starts,
                                       std::string_view pattern) {
    bool negated = false;
    if (pattern.starts_with("!-")) {
        negated = true;
        pattern.remove_prefix(2);
    } else if (pattern.starts_with("!!")) {
        pattern.remove_prefix(1);
    } else if (pattern.starts_with("!")) {
        return std::nullopt;
    }
    // An empty pattern, including a bare "!-", names nothing.
    if (pattern.empty())
        return std::nullopt;
    std::optional<Regex> regex;
    try {
        // A pattern that does not compile names nothing instead of throwing.
        regex.emplace(pattern);
    } catch (const RegexError&) {
        return std::nullopt;
    }
    struct Queued {
        std::int64_t time;
        std::uint64_t order;
        ObjectId id;
        Commit commit;
    };
    // priority_queue pops its greatest element, so the latest time comes first and, at equal time,
    // the smaller queue order.
    auto later = [](const Queued& a, const Queued& b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.order > b.order;
    };
    std::priority_queue<Queued, std::vector<Queued>, decltype(later)> queue(later);
    std::unordered_set<ObjectId> seen;
    std::uint64_t queued = 0;
    auto enqueue = [&](const ObjectId& id) {
        // Marked seen before the presence check, so a missing parent is skipped for good; anything
        // that does not peel to a commit is dropped.
        if (!seen.insert(id).second || !repository.objects().contains(id))
            return;
        auto peeled = peelWithId(repository, id);
        if (auto* commit = dynamic_cast<Commit*>(peeled.object.get())) {
            // Without this, a tag and the commit it peels to would both queue that commit.
            if (peeled.id != id && !seen.insert(peeled.id).second)
                return;
            queue.push({commit->committer.seconds, queued++, peeled.id, std::move(*commit)});
        }
    };
    for (const auto& start : starts)
        enqueue(start);
    RegexMatch match;
    while (!queue.empty()) {
        Queued top = queue.top();
        queue.pop();
        bool matches;
        try {
            // Messages are decoded lossily so invalid UTF-8 can still be searched; a regex error
            // while matching counts as no match.
            matches = regex->search(decodeUtf8Lossy(top.commit.message), 0, match);
        } catch (const RegexError&) {
            matches = false;
        }
        // True on a match when not negated and on a non-match when negated.
        if (matches != negated)
            return top.id;
        // Parents are queued only after their child is tested, so the search stops at the first
        // hit without walking further history.
        for (const auto& parent : top.commit.parents)
            enqueue(parent);
    }
    return std::nullopt;
}

// ":/<pattern>": searched from HEAD and every reference, references of
// equal commit time taken from the last name to the first, as git does.
std::optional<ObjectId> resolveByMessage(const Repository& repository, std::string_view pattern) {
    std::vector<ObjectId> starts;
    if (const auto head = headId(repository))
        starts.push_back(*head);
    const auto refs = repository.refs().list();
    for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref) {
        // Each listed name is resolved again; one that no longer resolves is left out.
        if (const auto id = repository.refs().resolve(ref->name))
            starts.push_back(*id);
    }
    return searchMessages(repository, starts, pattern);
}

std::optional<ObjectId> applySuffixes(const Repository& repository, ObjectId id,
                                      std::string_view rest) {
    while (!rest.empty()) {
        // "^{/text}" searches from the current id; the first '}' closes it, so the pattern cannot
        // contain '}'.
        if (rest.starts_with("^{/")) {
            const auto close = rest.find('}', 3);
            if (close == std::string_view::npos)
                return std::nullopt;
            auto found = searchMessages(repository, {id}, rest.substr(3, close - 3));
            if (!found)
                return std::nullopt;
            id = *found;
            rest.remove_prefix(close + 1);
            continue;
        }
        // "^{word}" peels; braces holding other characters, or never closing, fall through to a
        // plain "^" below, after which "{" names nothing.
        if (rest.size() >= 2 && rest[0] == '^' && rest[1] == '{') {
            std::size_t end = 2;
            while (end < rest.size() && isWordChar(rest[end]))
                ++end;
            if (end < rest.size() && rest[end] == '}') {
                auto next = peelTo(repository, id, rest.substr(2, end - 2));
                if (!next)
                    return std::nullopt;
                id = *next;
                rest.remove_prefix(end + 1);
                continue;
            }
        }
        // Any other character after a suffix makes the whole expression name nothing.
        if (rest[0] != '^' && rest[0] != '~')
            return std::nullopt;
        std::size_t end = 1;
        while (end < rest.size() && isDigit(rest[end]))
            ++end;
        const auto digits = rest.substr(1, end - 1);
        // No digits means 1: "^" is the first parent and "~" one generation; "~3" follows first
        // parents three times and "^2" takes the second parent.
        const std::uint64_t n = digits.empty() ? 1 : parseCount(digits);
        if (rest[0] == '^') {
            // "^0" peels to a commit without moving.
            if (n == 0) {
                auto next = peelTo(repository, id, "commit");
                if (!next)
                    return std::nullopt;
                id = *next;
            } else {
                auto commit = commitAt(repository, id);
                // Parents are numbered from 1; a saturated count exceeds any parent list and fails
                // here.
                if (!commit || commit->parents.size() < n)
                    return std::nullopt;
                id = commit->parents[n - 1];
            }
        } else {
            // Commits are read packs first and only their header is parsed;
            // anything but a commit (a tag to peel) takes the full path.
            CommitLinks links;
            const CommitGraph* graph = repository.commitGraph();
            // Even a saturated n ends, at the first commit without parents.
            for (std::uint64_t i = 0; i < n; ++i) {
                // When the commit graph records id, the first parent it reports is followed
                // without reading the object.
                if (const auto position = graph ? graph->positionOf(id) : std::nullopt) {
                    std::optional<std::uint32_t> first;
                    graph->forEachParent(*position, [&](std::uint32_t parent) {
                        if (!first)
                            first = parent;
                    });
                    if (!first)
                        return std::nullopt;
                    id = graph->nameAt(*first);
                    continue;
                }
                // Otherwise the raw commit is read and only its links parsed, into links, which is
                // reused across steps.
                if (const auto raw = readForWalk(repository.objects(), id);
                    raw && raw->kind == ObjectKind::commit) {
                    readCommitLinks(raw->content, links);
                    if (links.parents.empty())
                        return std::nullopt;
                    id = links.parents.front();
                    continue;
                }
                // A tag, or an id readForWalk cannot give, falls back to commitAt, which peels and
                // fails on a non-commit.
                auto commit = commitAt(repository, id);
                if (!commit || commit->parents.empty())
                    return std::nullopt;
                id = commit->parents.front();
            }
        }
        // end covers the operator and its digits.
        rest.remove_prefix(end);
    }
    return id;
}

std::optional<ObjectId> resolveReflog(const Repository& repository, std::string_view name,
                                      std::uint64_t n) {
    const std::string text(name);
    // Tried as given, then as a branch, then as a remote-tracking ref; the first with any reflog
    // entries answers.
    for (const std::string& candidate : {text, "refs/heads/" + text, "refs/remotes/" + text}) {
        const auto log = Reflog::read(repository.refs().rootFor(candidate), candidate);
        if (log.entries.empty())
            continue;
        // Counted from the newest: n = 0 is the last entry and n = 1 the one before; n past the
        // oldest names nothing rather than trying the next candidate.
        if (n >= log.entries.size())
            return std::nullopt;
        return log.entries[log.entries.size() - 1 - n].newId;
    }
    return std::nullopt;
}

// The place left by a "checkout: moving from <from> to <to>" message; the
// first part extends to the last " to " that leaves a non-empty rest.
std::optional<std::string> checkoutSource(std::string_view message) {
    constexpr std::string_view prefix = "checkout: moving from ";
    if (message.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    // A message with a line break is not taken as a checkout record.
    if (std::any_of(message.begin(), message.end(), isLineTerminator))
        return std::nullopt;
    constexpr std::string_view separator = " to ";
    // Scans " to " from the right: "checkout: moving from x to y to main" gives "x to y"; at must
    // lie past the prefix, so the source is never empty.
    for (std::size_t at = message.rfind(separator);
         at != std::string_view::npos && at > prefix.size();
         at = at == 0 ? std::string_view::npos : message.rfind(separator, at - 1)) {
        if (at + separator.size() < message.size())
            return std::string(message.substr(prefix.size(), at - prefix.size()));
    }
    return std::nullopt;
}

std::optional<ObjectId> resolvePreviousCheckout(const Repository& repository, std::uint64_t n) {
    // "@{-0}" names nothing; counting starts at 1.
    if (n < 1)
        return std::nullopt;
    const auto log = Reflog::read(repository.refs().rootFor("HEAD"), "HEAD");
    std::uint64_t seen = 0;
    // Newest entry first, so n = 1 is the place left by the latest checkout.
    for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
        auto from = checkoutSource(it->message);
        if (!from)
            continue;
        // The source is resolved as a name now, so it gives where that branch or id points today.
        if (++seen == n)
            return resolveName(repository, *from);
    }
    return std::nullopt;
}

std::optional<ObjectId> resolveInIndex(const Repository& repository, std::string_view text) {
    MergeStage stage = MergeStage::ordinary;
    std::string_view path = text;
    // "N:path" with N from 0 to 3 picks a merge stage; otherwise the whole text is a path at the
    // ordinary stage.
    if (text.size() >= 2 && text[0] >= '0' && text[0] <= '3' && text[1] == ':' &&
        std::none_of(text.begin() + 2, text.end(), isLineTerminator)) {
        stage = static_cast<MergeStage>(text[0] - '0');
        path = text.substr(2);
    }
    const auto index = repository.index();
    // When the repository has no index, nothing is named.
    if (!index)
        return std::nullopt;
    for (const auto& entry : index->entries) {
        if (entry.stage == stage && entry.path == path)
            return entry.id;
    }
    return std::nullopt;
}

std::optional<ObjectId> resolveInside(const Repository& repository, std::string_view rev,
                                      std::string_view path) {
    // A plain name is resolved wanting a tree, so an ambiguous abbreviation prefers tree-like
    // objects; with operators the full resolver runs.
    const auto id = rev.find_first_of("^~@:") == std::string_view::npos
                        ? resolveName(repository, rev, Need::tree)
                        : resolveRevision(repository, rev);
    if (!id || !repository.objects().contains(*id))
        return std::nullopt;
    const auto tree = treeOfObject(repository, *id);
    if (!tree)
        return std::nullopt;
    // Paths are read from the top of the work tree, where "./" stands.
    if (path == ".")
        path = {};
    else if (path.starts_with("./"))
        path.remove_prefix(2);
    if (path.empty())
        return tree->id();
    // Absolute paths and empty components are refused; a trailing slash still passes, since
    // lookupInTree skips empty parts.
    if (path.find("//") != std::string_view::npos || path.starts_with("/"))
        return std::nullopt;
    if (auto entry = lookupInTree(repository, *tree, path))
        return entry->id;
    return std::nullopt;
}

}  // namespace

std::optional<ObjectId> resolveRevision(const Repository& repository, std::string_view expression) {
    if (expression.empty())
        return std::nullopt;
    // Checked before the colon split, since ":/text" also contains ':'.
    if (expression.substr(0, 2) == ":/")
        return resolveByMessage(repository, expression.substr(2));
    // Split at the first colon, so the path may hold more colons: "main:a:b" looks up "a:b" in
    // main's tree.
    if (const auto colon = expression.find(':'); colon != std::string_view::npos) {
        const auto rev = expression.substr(0, colon);
        const auto path = expression.substr(colon + 1);
        if (rev.empty())
            return resolveInIndex(repository, path);
        return resolveInside(repository, rev, path);
    }
    // "<name>@{<digits>}" and "@{-<digits>}".
    if (expression.size() >= 4 && expression.back() == '}') {
        const auto open = expression.rfind("@{");
        if (open != std::string_view::npos) {
            // inner lies between "@{" and the final '}': for "main@{2}", open is 4 and inner is
            // "2".
            auto inner = expression.substr(open + 2, expression.size() - open - 3);
            // "@{-n}" counts only at the very start; "main@{-1}" leaves non-digits in inner and
            // falls through to name resolution.
            const bool previous = open == 0 && !inner.empty() && inner[0] == '-';
            if (previous)
                inner.remove_prefix(1);
            if (!inner.empty() && std::all_of(inner.begin(), inner.end(), isDigit)) {
                const auto n = parseCount(inner);
                if (previous)
                    return resolvePreviousCheckout(repository, n);
                const auto name = expression.substr(0, open);
                // An empty name, as in "@{1}", reads HEAD's reflog.
                return resolveReflog(repository, name.empty() ? "HEAD" : name, n);
            }
        }
    }
    const auto cut = expression.find_first_of("^~");
    if (cut == std::string_view::npos)
        return resolveName(repository, expression);
    const auto suffixes = expression.substr(cut);
    // The first suffix tells what an ambiguous abbreviation must peel to: "^{tree}" wants a tree
    // or commit, "^{object}", "^{tag}" and "^{blob}" accept anything, and every other suffix wants
    // a commit.
    const Need need = suffixes.starts_with("^{tree}")     ? Need::tree
                      : suffixes.starts_with("^{object}") ? Need::anything
                      : suffixes.starts_with("^{tag}")    ? Need::anything
                      : suffixes.starts_with("^{blob}")   ? Need::anything
                                                          : Need::commit;
    const auto start = resolveName(repository, expression.substr(0, cut), need);
    if (!start)
        return std::nullopt;
    return applySuffixes(repository, *start, expression.substr(cut));
}

std::optional<ObjectId> headId(const Repository& repository) {
    return repository.refs().resolve("HEAD");
}

std::optional<Commit> headCommit(const Repository& repository) {
    const auto id = headId(repository);
    if (!id)
        return std::nullopt;
    return repository.objects().readTyped<Commit>(*id);
}

std::pair<ObjectId, ObjectKind> peelToId(const Repository& repository, const ObjectId& id) {
    ObjectId current = id;
    // Tag chains longer than this are cycles in damaged data.
    for (int depth = 0; depth < 1000; ++depth) {
        auto raw = repository.objects().readRaw(current);
        // A missing object anywhere along the chain throws rather than answering nothing.
        if (!raw)
            throw MissingObjectException(current);
        if (raw->kind != ObjectKind::tag)
            return {current, raw->kind};
        // Each step reads the tag raw and parses it only for its target.
        current = Tag::parse(raw->content).target;
    }
    throw FormatError("tag chain at " + id.hex() + " does not end");
}

std::optional<Tree> treeOfObject(const Repository& repository, const ObjectId& id) {
    // Throws through peelToId when id or a tag target is absent; the callers here check contains
    // first.
    auto object = peelWithId(repository, id).object;
    if (auto* tree = dynamic_cast<Tree*>(object.get()))
        return std::move(*tree);
    if (auto* commit = dynamic_cast<Commit*>(object.get()))
        return repository.objects().readTyped<Tree>(commit->tree);
    return std::nullopt;
}

std::optional<TreeEntry> lookupInTree(const Repository& repository, const Tree& tree,
                                      std::string_view path) {
    std::vector<std::string_view> parts;
    // Splits on '/', dropping empty parts: "a//b/" gives "a" and "b".
    for (std::size_t start = 0; start <= path.size();) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    // An empty or all-slash path names no entry.
    if (parts.empty())
        return std::nullopt;
    const Tree* current = &tree;
    // inner owns the subtree being searched; after the first level current points at it.
    Tree inner;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const TreeEntry* found = nullptr;
        for (const auto& entry : current->entries) {
            // Names that are not valid UTF-8 are compared in decoded form, so a path given as text
            // can still reach them.
            const bool same = isValidUtf8(entry.name) ? entry.name == parts[i]
                                                      : decodeUtf8Lossy(entry.name) == parts[i];
            if (same) {
                found = &entry;
                break;
            }
        }
        if (!found)
            return std::nullopt;
        if (i + 1 == parts.size())
            return *found;
        // Only a tree can be entered; a file in the middle of the path names nothing.
        if (found->mode != FileMode::tree)
            return std::nullopt;
        Tree next = repository.objects().readTyped<Tree>(found->id);
        inner = std::move(next);
        current = &inner;
    }
    return std::nullopt;
}

std::optional<TreeEntry> fileEntryAt(const Repository& repository, std::string_view path,
                                     std::string_view revision) {
    const auto id = resolveRevision(repository, revision);
    if (!id || !repository.objects().contains(*id))
        return std::nullopt;
    const auto tree = treeOfObject(repository, *id);
    if (!tree)
        return std::nullopt;
    auto entry = lookupInTree(repository, *tree, path);
    // Directories are refused; any entry whose mode is not a tree is returned.
    if (!entry || entry->mode == FileMode::tree)
        return std::nullopt;
    return entry;
}

std::optional<Bytes> readFileAt(const Repository& repository, std::string_view path,
                                std::string_view revision) {
    const auto entry = fileEntryAt(repository, path, revision);
    if (!entry)
        return std::nullopt;
    return repository.objects().readTyped<Blob>(entry->id).bytes();
}

std::optional<std::string> branchNamedIn(const Repository& repository, std::string_view name) {
    const std::string text(name);
    // A full "refs/heads/..." name is taken as given, anything else with that prefix added; only
    // refs under refs/heads are answered.
    for (const std::string& candidate : {text, "refs/heads/" + text}) {
        if (candidate.rfind("refs/heads/", 0) == 0 && repository.refs().read(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::string describeHeadPositionOf(const Repository& repository) {
    constexpr std::string_view heads = "refs/heads/";
    // On a branch, its short name; otherwise the id HEAD resolves to in hex; with neither, HEAD's
    // branch has no commit yet.
    if (auto branch = repository.refs().currentBranch(); branch && branch->rfind(heads, 0) == 0)
        return branch->substr(heads.size());
    if (auto id = headId(repository))
        return id->hex();
    return "an unborn branch";
}

}  // namespace veltrin
