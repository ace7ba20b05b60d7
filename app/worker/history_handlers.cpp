/*
 * Answers the history requests against a repository taken from the worker cache: the HEAD log, one
 * commit with its changed paths, the diff of one path in a commit or between HEAD and the working
 * tree, and blame. The commit requests resolve their revision text first and throw StateError when
 * it names nothing. The static helpers _toData and _renderDiff then turn library records into the
 * plain records sent back. _fileDiff checks the path before it reads anything from the working
 * tree, and reads it without following symbolic links. _blame puts a missing commit, a binary file
 * or an absent file in its error field instead of throwing.
 */
#include "app/worker/history_handlers.h"

#include "app/worker/browsing_handlers.h"
#include "git/base/errors.h"
#include "git/base/looks_binary.h"
#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/repository/blame.h"
#include "git/repository/history.h"
#include "git/repository/revision_resolver.h"

namespace veltrin {

namespace {

// The `between` labels of the two kinds of diff; the tests compare them as literal text.
constexpr const char* kFirstParent = "its first parent";
constexpr const char* kHeadAndWorkTree = "HEAD and the working tree";

// Turns a line kind into the one-character prefix git prints: "+" for inserted, "-" for deleted,
// and a space for context or any other value.
std::string_view kindText(LineKind kind) {
    switch (kind) {
        case LineKind::inserted:
            return "+";
        case LineKind::deleted:
            return "-";
        case LineKind::context:
            break;
    }
    return " ";
}

// Refuses a path that could leave the working tree or reach into a Git
// folder: absolute paths and "", ".", ".." or ".git" (in any case)
// components.
void checkWorkTreePath(const std::string& path) {
    // Splits on '/' and checks every part, including an empty last part. "d/../a.txt" fails on
    // "..", "a/" fails on its empty last part, ".GIT/config" fails after lowering, and any
    // backslash fails at once. The loop ends when start passes path.size().
    bool safe = !path.empty() && path.front() != '/' && path.find('\\') == std::string::npos;
    for (std::size_t start = 0; safe && start <= path.size();) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const auto part = std::string_view(path).substr(start, end - start);
        std::string lower(part);
        for (auto& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        safe = !part.empty() && part != "." && part != ".." && lower != ".git";
        start = end + 1;
    }
    if (!safe)
        throw ArgumentError("path", "must lie inside the working tree", path);
}

// The file's bytes in the work tree as Git stores them: a symbolic link
// gives its target, not the file it leads to; empty when nothing is there,
// and when a folder on the way is a symbolic link (what lies beyond it is
// not part of the working tree, and may be outside it).
Bytes workTreeBytes(const std::filesystem::path& top, const std::string& path) {
    const auto location = top / std::filesystem::path(path);
    auto& files = GitFs::instance();
    std::error_code error;
    // Walks only the folders above the file. For "escape/secret" the folder "escape" is tested,
    // and if it is a link the result is empty. A status that cannot be read is simply not a link,
    // so a missing folder falls through to the checks below.
    for (auto folder = top; const auto& part : std::filesystem::path(path).parent_path()) {
        folder /= part;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error)))
            return {};
    }
    // A link is compared as its target text, which is what Git stores as the link's blob.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(location, error)))
        return files.link(location).target();
    if (const auto file = files.file(location); file.exists())
        return file.readAsBytes();
    return {};
}

}  // namespace

// The summary comes from the commit itself, the message is decoded so that malformed UTF-8 is
// replaced, and the time is the author's, not the committer's.
CommitData HistoryHandlers::_toData(const ObjectId& id, const Commit& commit) {
    CommitData data;
    data.id = id.hex();
    data.summary = commit.summary();
    data.message = decodeUtf8Lossy(commit.message);
    data.author = commit.author.name;
    data.time = commit.author.utc();
    for (const auto& parent : commit.parents)
        data.parents.push_back(parent.hex());
    return data;
}

FileState HistoryHandlers::_fromChange(std::optional<ChangeKind> kind) {
    return fileStateOf(kind);
}

// Each library line becomes a prefix from kindText plus its text, with its old and new numbers; a
// side where the line does not exist has no number. A binary diff is passed through with its flag
// and no hunks.
FileDiff HistoryHandlers::_renderDiff(const std::string& path, const TextDiff& diff,
                                      const std::string& between) {
    FileDiff out;
    out.path = path;
    for (const auto& hunk : diff.hunks) {
        DiffHunkData data{hunk.header(), {}};
        data.lines.reserve(hunk.lines.size());
        for (const auto& line : hunk.lines) {
            data.lines.push_back(DiffLineData{std::string(kindText(line.kind)), line.text,
                                              line.oldNumber, line.newNumber});
        }
        out.hunks.push_back(std::move(data));
    }
    out.insertions = diff.insertions();
    out.deletions = diff.deletions();
    out.binary = diff.binary;
    out.between = between;
    return out;
}

std::vector<CommitData> HistoryHandlers::_history(const LoadHistory& request) {
    auto& repository = cache_.repository(request.repository);
    std::vector<CommitData> out;
    // A negative limit is clamped to 0 before it becomes a size_t, so it yields an empty list
    // instead of a huge count.
    auto log = headLog(repository, std::size_t(std::max(request.limit, 0)));
    while (auto entry = log.next())
        out.push_back(_toData(entry->id, entry->commit));
    return out;
}

CommitDetails HistoryHandlers::_commit(const LoadCommit& request) {
    auto& repository = cache_.repository(request.repository);
    const auto id = resolveRevision(repository, request.commit);
    if (!id)
        throw StateError(request.commit + " names nothing here");
    // The resolved id is peeled, so an annotated tag such as "v1" gives its commit's id and
    // details.
    const auto target = peelToId(repository, *id).first;
    const auto commit = repository.objects().readTyped<Commit>(target);
    CommitDetails details;
    details.commit = _toData(target, commit);
    const auto changes = changesIn(repository, target, renameOptionsFor(repository));
    for (const auto& entry : changes.entries)
        details.changes.push_back(ChangeData{entry.path(), _fromChange(entry.kind)});
    details.renamePassSkipped = changes.renamePassSkipped;
    return details;
}

FileDiff HistoryHandlers::_commitDiff(const LoadCommitDiff& request) {
    auto& repository = cache_.repository(request.repository);
    const auto id = resolveRevision(repository, request.commit);
    if (!id)
        throw StateError(request.commit + " names nothing here");
    // The first entry whose path() equals the requested path wins. In the tests a deleted file is
    // found by its old path and a renamed one by its new path.
    for (const auto& entry : changesIn(repository, *id, renameOptionsFor(repository)).entries) {
        if (entry.path() == request.path)
            return _renderDiff(request.path, diffBlobs(repository, entry.oldId, entry.newId),
                               kFirstParent);
    }
    // A path the commit does not touch, or never had, gets an empty diff that still carries the
    // label rather than an error.
    return _renderDiff(request.path, TextDiff{}, kFirstParent);
}

FileDiff HistoryHandlers::_fileDiff(const LoadFileDiff& request) {
    auto& repository = cache_.repository(request.repository);
    // The path is checked before anything is read, so ".git/config" or "../x" is refused rather
    // than diffed.
    checkWorkTreePath(request.path);
    // A file absent from HEAD, or a branch with no commit yet, gives empty old bytes, so every
    // current line shows as inserted.
    const auto old = readFileAt(repository, request.path, "HEAD").value_or(Bytes());
    Bytes current;
    // Without a working tree the current bytes stay empty and the whole HEAD file shows as
    // deleted.
    if (const auto& top = repository.workTree())
        current = workTreeBytes(*top, request.path);
    return _renderDiff(request.path, diffText(old, current), kHeadAndWorkTree);
}

BlameData HistoryHandlers::_blame(const LoadBlame& request) {
    auto& repository = cache_.repository(request.repository);
    BlameData data;
    data.path = request.path;
    std::optional<ObjectId> commit;
    // Blaming the working tree blames HEAD; uncommitted edits are not part of the result.
    if (request.revision.kind == RevisionKind::workingTree) {
        commit = headId(repository);
    } else if (const auto expression = revisionExpression(request.revision)) {
        commit = resolveRevision(repository, *expression);
    }
    // Both an unborn HEAD and a revision that resolves to nothing end here, so a branch name such
    // as "nope" reports "nothing committed yet".
    if (!commit) {
        data.error = "there is nothing committed yet";
        return data;
    }
    const auto revision = commit->hex();
    // The binary check runs only when the file exists at that commit. A missing path, or a folder,
    // falls through to blame(), whose empty result gives the "not present" text.
    if (const auto bytes = readFileAt(repository, request.path, revision);
        bytes && looksBinary(*bytes)) {
        data.error = "this is a binary file";
        return data;
    }
    const auto result = blame(repository, request.path, revision);
    if (!result) {
        data.error = "this file is not present at this revision";
        return data;
    }
    data.lines.reserve(result->lines.size());
    for (const auto& line : result->lines) {
        data.lines.push_back(BlameLineData{line.number, line.text, line.commit.hex(),
                                           line.author.name, line.author.utc()});
    }
    return data;
}

}  // namespace veltrin
