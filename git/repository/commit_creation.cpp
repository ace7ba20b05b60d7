/*
 * Turns the index into tree objects and a commit, and moves the current branch, or a detached
 * HEAD, to that commit. commitIndex leads: it checks the index, message and identity, reading
 * MERGE_MSG for a blank message and MERGE_HEAD for a second parent. It then has writeTreeFromIndex
 * store the trees and commitTree write the commit and update the ref, and finally it clears the
 * merge files. commitTree guards the ref update with the first parent as the expected old value.
 * summaryOf builds the reflog text from the message's first non-blank line.
 */
#include "git/repository/commit_creation.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/index/index_tree.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/repository/user_identity.h"

namespace veltrin {
namespace {

// These are the same six characters as isspace in the C locale, without depending on the locale.
bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// An empty range counts as blank, so "" is treated like an all-whitespace message.
bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isWhitespace);
}

}  // namespace

std::string summaryOf(std::string_view message) {
    std::size_t start = 0;
    // Using <= lets a message ending in a line break look at the empty piece after it. That piece
    // is blank and ends the loop through the end == size check.
    while (start <= message.size()) {
        auto end = message.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = message.size();
        const auto line = message.substr(start, end - start);
        if (!isBlank(line)) {
            // Cut after 120 characters, never inside a UTF-8 sequence.
            std::size_t characters = 0, at = 0;
            // Each step passes a lead byte and its 10xxxxxx continuation bytes. For 119 'a'
            // followed by "éé", the first é is character 120, so `at` stops at 121 bytes and keeps
            // one é.
            while (at < line.size() && characters < 120) {
                ++at;
                while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
                    ++at;
                ++characters;
            }
            return std::string(line.substr(0, at));
        }
        if (end == message.size())
            break;
        // "\r\n" is skipped as a single line ending; a lone "\r" or "\n" skips one byte.
        start = end + (message.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // This is reached for an empty message or one whose every line is blank.
    return "";
}

ObjectId writeTreeFromIndex(Repository& repository) {
    const auto index = repository.index();
    if (!index)
        throw StateError("this repository has no index");
    if (index->hasConflicts())
        throw StateError("cannot write a tree while the index has conflicts");
    // The pointers refer into `index`, which lives until buildIndexTree returns.
    std::vector<const IndexEntry*> sorted;
    sorted.reserve(index->entries.size());
    // Intent-to-add entries only reserve their path: they are no content yet.
    for (const auto& entry : index->entries)
        if (!entry.intentToAdd)
            sorted.push_back(&entry);
    // buildIndexTree gets the entries in indexOrderLess order; the stable sort keeps the index's
    // own order among entries that compare equal.
    std::stable_sort(sorted.begin(), sorted.end(), [](const IndexEntry* a, const IndexEntry* b) {
        return indexOrderLess(*a, *b);
    });
    const auto& objects = repository.objects();
    // Each finished tree is written to the object store and its id returned to the builder. The
    // string_view and the two sizes it also receives are unused here.
    return buildIndexTree(sorted, [&](const Tree& tree, std::string_view, std::size_t,
                                      std::size_t) { return objects.write(tree); });
}

ObjectId commitIndex(Repository& repository, std::string_view message) {
    const auto index = repository.index();
    // A missing index and an empty one are both refused as "nothing is staged".
    if (!index || index->entries.empty())
        throw StateError("nothing is staged");
    if (index->hasConflicts())
        throw StateError("cannot commit while the index has conflicts");
    const auto merge = mergeHead(repository);
    std::string text(message);
    // A blank message falls back to MERGE_MSG. With no merge message, "" stays blank and is
    // refused just below.
    if (isBlank(text))
        text = mergeMessage(repository).value_or("");
    if (isBlank(text))
        throw StateError("a commit message is required");
    const auto identity = identityFromConfig(repository.config());
    if (!identity)
        throw StateError("no user.name and user.email are configured for this repository");
    // Trees are written before the unchanged-tree check, so a refused commit can still leave tree
    // objects behind.
    const auto tree = writeTreeFromIndex(repository);
    const auto parent = headId(repository);
    // With no merge in progress, a tree equal to HEAD's is refused. During a merge the same tree
    // is committed, because it records a second parent.
    if (!merge && parent && repository.objects().readTyped<Commit>(*parent).tree == tree)
        throw StateError("nothing is staged");
    // HEAD comes first and MERGE_HEAD second; commitTree takes the first parent as the ref's
    // expected old value.
    std::vector<ObjectId> parents;
    if (parent)
        parents.push_back(*parent);
    if (merge)
        parents.push_back(*merge);
    const auto id = commitTree(repository, *identity, text, std::move(parents),
                               merge ? "commit (merge)" : "commit", tree, *identity);
    // This runs only after commitTree returns, so a failed commit leaves the merge files in place.
    if (merge)
        clearMergeState(repository);
    return id;
}

ObjectId commitTree(Repository& repository, const Identity& author, std::string_view message,
                    std::vector<ObjectId> parents, std::string_view reflogAction,
                    const ObjectId& tree, const std::optional<Identity>& committer) {
    std::string text(message);
    // An empty message becomes a single "\n".
    if (text.empty() || text.back() != '\n')
        text += '\n';
    // The branch must still be where the commit's first parent says: a
    // commit made meanwhile by another program is never overwritten.
    const RefExpectation builtOn{parents.empty() ? std::nullopt
                                                 : std::optional<ObjectId>(parents.front())};
    const auto commit =
        Commit::build(author, committer.value_or(author), text, std::move(parents), tree);
    const auto id = repository.objects().write(commit);
    const auto branch = repository.refs().currentBranch();
    // The reflog summary comes from the normalised text; for "  \nFirst line" it is "commit: First
    // line".
    repository.refs().write(branch ? *branch : "HEAD", id,
                            std::string(reflogAction) + ": " + summaryOf(text), builtOn);
    return id;
}

std::optional<ObjectId> mergeHead(const Repository& repository) {
    const auto file = GitFs::instance().file(repository.gitDir() / "MERGE_HEAD");
    if (!file.exists())
        return std::nullopt;
    const auto text = file.readAsString();
    // Only the first whitespace-delimited word is read, so any further ids in the file play no
    // part.
    const auto start = std::find_if_not(text.begin(), text.end(), isWhitespace);
    if (start == text.end())
        return std::nullopt;
    const auto end = std::find_if(start, text.end(), isWhitespace);
    // `start` is known not to be the end here, so &*start points into `text`.
    return ObjectId::fromHex(std::string_view(&*start, std::size_t(end - start)));
}

std::optional<std::string> mergeMessage(const Repository& repository) {
    const auto file = GitFs::instance().file(repository.gitDir() / "MERGE_MSG");
    if (!file.exists())
        return std::nullopt;
    return file.readAsString();
}

void clearMergeState(Repository& repository) {
    // MERGE_MODE is removed with the others although nothing here reads it.
    for (const char* name : {"MERGE_HEAD", "MERGE_MSG", "MERGE_MODE"}) {
        const auto file = GitFs::instance().file(repository.gitDir() / name);
        if (file.exists())
            file.remove();
    }
}

}  // namespace veltrin
