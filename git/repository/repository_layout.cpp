/*
 * Recognises and locates repositories on disk through GitFs. looksLikeGitDirectory tests for HEAD,
 * objects and refs, and commonDirectoryOf follows a commondir file. findRepository walks from a
 * folder up to the filesystem root, trying at each level a .git directory, then a .git file with a
 * gitdir: line, then the folder itself as a bare repository.
 */
#include "git/repository/repository_layout.h"

#include <string_view>

#include "git/base/text.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// `path` without "." or ".." components or a trailing separator.
fs::path normalFolder(const fs::path& path) {
    // lexically_normal keeps a trailing separator as an empty filename ("a/b/" stays "a/b/"), so
    // the parent is taken to drop it; a root such as "/" has no relative path and is left as it
    // is.
    auto dir = path.lexically_normal();
    if (!dir.has_filename() && dir.has_relative_path())
        dir = dir.parent_path();
    return dir;
}

}  // namespace

bool looksLikeGitDirectory(const fs::path& dir) {
    auto& gitFs = GitFs::instance();
    return gitFs.file(dir / "HEAD").exists() && gitFs.directory(dir / "objects").exists() &&
           gitFs.directory(dir / "refs").exists();
}

fs::path commonDirectoryOf(const fs::path& gitDir) {
    const auto file = GitFs::instance().file(gitDir / "commondir");
    if (!file.exists())
        return gitDir;
    const auto text = file.readAsString();
    const auto named = trim(text);
    if (named.empty())
        return gitDir;
    fs::path common(named);
    if (common.is_relative())
        common = gitDir / common;
    return normalFolder(common);
}

std::optional<FoundRepository> findRepository(const fs::path& path) {
    auto dir = normalFolder(fs::absolute(path));
    for (;;) {
        const auto dotGit = dir / ".git";
        if (looksLikeGitDirectory(dotGit))
            return FoundRepository{dotGit, dir};
        const auto file = GitFs::instance().file(dotGit);
        if (file.exists()) {
            const auto text = file.readAsString();
            const auto content = trim(text);
            if (content.starts_with("gitdir:")) {
                // 7 is the length of "gitdir:"; the rest is trimmed again, so "  gitdir:
                // ../real.git " yields "../real.git".
                fs::path target(trim(content.substr(7)));
                if (target.is_relative())
                    target = dir / target;
                return FoundRepository{target, dir};
            }
        }
        if (looksLikeGitDirectory(dir))
            return FoundRepository{dir, std::nullopt};
        const auto parent = dir.parent_path();
        // parent_path of a root is the root itself, which ends the walk.
        if (parent == dir)
            return std::nullopt;
        dir = parent;
    }
}

}  // namespace veltrin
