#include "git/repository/blame.h"

#include <unordered_map>

#include "git/base/looks_binary.h"
#include "git/diff/edit_script.h"
#include "git/refs/mailmap.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"

namespace veltrin {

namespace {

constexpr int kMaxSteps = 4096;

struct FileVersion {
    ObjectId blob;
    std::vector<std::string> lines;
};

// The file at `path` in `commit`'s tree: a blob that is not a subtree or a
// submodule, can be read, and does not look binary.
std::optional<FileVersion> fileAt(const Repository& repository, const Commit& commit,
                                  std::string_view path) {
    auto rootRaw = repository.objects().readRaw(commit.tree);
    if (!rootRaw || rootRaw->kind != ObjectKind::tree)
        return std::nullopt;
    const auto entry = repository.lookup(Tree::parse(rootRaw->content), path);
    if (!entry || entry->mode == FileMode::tree || entry->mode == FileMode::gitlink)
        return std::nullopt;
    auto raw = repository.objects().readRaw(entry->id);
    if (!raw || raw->kind != ObjectKind::blob || looksBinary(raw->content))
        return std::nullopt;
    return FileVersion{entry->id, splitLines(raw->content)};
}

std::optional<Commit> readCommit(const Repository& repository, const ObjectId& id) {
    auto raw = repository.objects().readRaw(id);
    if (!raw || raw->kind != ObjectKind::commit)
        return std::nullopt;
    return Commit::parse(raw->content);
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string BlameLine::toString() const {
    return commit.hex().substr(0, 8) + " (" + author.name + " " + std::to_string(number) + ") " +
           text;
}

std::optional<Blame> blame(Repository& repository, std::string_view path,
                           std::string_view revision) {
    const auto named = repository.resolve(revision);
    if (!named)
        return std::nullopt;
    const auto [blamedId, kind] = peelToId(repository, *named);
    if (kind != ObjectKind::commit)
        return std::nullopt;
    auto currentCommit = repository.objects().readTyped<Commit>(blamedId);
    auto current = fileAt(repository, currentCommit, path);
    if (!current)
        return std::nullopt;
    Blame result{std::string(path), blamedId, {}};
    const auto blamedLines = current->lines;
    const auto lineCount = blamedLines.size();
    if (lineCount == 0)
        return result;

    // pending[i]: blamed line i's index in the current version, or -1 once
    // attributed.
    std::vector<std::int64_t> pending(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i)
        pending[i] = std::int64_t(i);
    std::size_t pendingCount = lineCount;
    struct Attribution {
        ObjectId commit;
        std::int64_t index = 0;
    };
    std::vector<Attribution> attribution(lineCount);
    ObjectId currentId = blamedId;
    const auto attributeRest = [&] {
        for (std::size_t i = 0; i < lineCount; ++i) {
            if (pending[i] >= 0) {
                attribution[i] = {currentId, pending[i]};
                pending[i] = -1;
            }
        }
        pendingCount = 0;
    };

    for (int steps = 0; pendingCount > 0 && steps < kMaxSteps;) {
        if (currentCommit.parents.empty())
            break;
        const auto parentId = currentCommit.parents.front();
        auto parentCommit = readCommit(repository, parentId);
        if (!parentCommit)
            break;
        auto parent = fileAt(repository, *parentCommit, path);
        if (!parent)
            break;
        if (parent->blob != current->blob) {
            const auto script = editScript(parent->lines, current->lines);
            if (!script)
                break;
            std::vector<std::int64_t> toParent(current->lines.size(), -1);
            for (const auto& line : *script) {
                if (line.kind == LineKind::context)
                    toParent[std::size_t(*line.newNumber - 1)] = *line.oldNumber - 1;
            }
            for (std::size_t i = 0; i < lineCount; ++i) {
                if (pending[i] < 0)
                    continue;
                const auto moved = toParent[std::size_t(pending[i])];
                if (moved >= 0) {
                    pending[i] = moved;
                } else {
                    attribution[i] = {currentId, pending[i]};
                    pending[i] = -1;
                    --pendingCount;
                }
            }
            if (pendingCount == 0)
                break;
        }
        currentId = parentId;
        currentCommit = std::move(*parentCommit);
        current = std::move(parent);
        ++steps;
    }
    attributeRest();

    std::unordered_map<ObjectId, std::pair<Identity, std::string>> commits;
    const auto& mailmap = repository.mailmap();
    for (std::size_t i = 0; i < lineCount; ++i) {
        const auto& [commitId, index] = attribution[i];
        auto found = commits.find(commitId);
        if (found == commits.end()) {
            const auto commit = repository.objects().readTyped<Commit>(commitId);
            found = commits
                        .emplace(commitId, std::pair{mailmap.resolve(commit.author),
                                                     trimmed(commit.summary())})
                        .first;
        }
        result.lines.push_back(BlameLine{std::int64_t(i) + 1, blamedLines[i], commitId,
                                         found->second.first, found->second.second, index + 1});
    }
    return result;
}

}  // namespace veltrin
