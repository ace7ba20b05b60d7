#include "git/worktree/untracked_walk.h"

#include <fcntl.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "git/worktree/work_tree_io.h"

namespace veltrin {

namespace {

// An index path as the walk sees it. Every stage counts as tracked, so a
// path whose entries are all conflict stages is not also untracked.
struct TrackedPath {
    std::string_view path;
    bool gitlink;  // mode 160000: a submodule
};

// Index paths in byte order (index order; sorted here when a hand-made
// index is not), so that the paths below one folder form one range.
std::vector<TrackedPath> trackedPathsOf(const GitIndex& index) {
    std::vector<TrackedPath> out;
    out.reserve(index.entries.size());
    for (const auto& entry : index.entries)
        out.push_back({entry.path, entry.mode == 0160000});
    auto less = [](const TrackedPath& a, const TrackedPath& b) { return a.path < b.path; };
    if (!std::is_sorted(out.begin(), out.end(), less))
        std::stable_sort(out.begin(), out.end(), less);
    return out;
}

class Walker {
public:
    // Folders this deep and deeper are closed once listed and their
    // subfolders opened by path, which bounds the open folders.
    static constexpr int kOpenFolderDepth = 64;

    Walker(std::string top, const std::vector<TrackedPath>& tracked, UntrackedListing listing)
        : top_(std::move(top)),
          tracked_(tracked),
          everyFile_(listing == UntrackedListing::everyFile) {}

    // Appends the untracked paths of the work tree to `out`.
    void walkTop(const IgnoreRules& rules, std::vector<std::string>& out) {
        walk("", AT_FDCWD, top_.c_str(), 0, tracked_.size(), rules, out, false, 0);
    }

private:
    // Appends the untracked paths below `directory` ("" or ending in "/")
    // to `out`; with `firstOnly`, stops after the first one. The folder is
    // `name` looked up from `parentFd`; tracked_[first, last) are the
    // tracked paths below it. Answers true, adding nothing, when the
    // folder (not the top) holds a ".git" entry: it is a nested repository.
    bool walk(const std::string& directory, int parentFd, const char* name, std::size_t first,
              std::size_t last, const IgnoreRules& rules, std::vector<std::string>& out,
              bool firstOnly, int depth) {
        const std::string diskPath = directory.empty() ? top_ : top_ + "/" + directory;
        FolderHandle folder;
        auto entries = listFolder(parentFd, name, diskPath, folder, buffer_);
        if (depth >= kOpenFolderDepth)
            folder.close();
        if (!directory.empty()) {
            for (const auto& entry : entries) {
                if (entry.name == ".git")
                    return true;
            }
        }
        const IgnoreRules* active = &rules;
        std::optional<IgnoreRules> nested;
        if (!directory.empty()) {
            for (const auto& entry : entries) {
                if (entry.name == ".gitignore" &&
                    (entry.kind == PathKind::regular || entry.kind == PathKind::link)) {
                    nested = rules;
                    nested->addFile(diskPath + "/.gitignore",
                                    directory.substr(0, directory.size() - 1));
                    active = &*nested;
                    break;
                }
            }
        }
        const std::size_t prefix = directory.size();
        std::string path = directory;
        std::string key;
        for (const auto& entry : entries) {
            if (directory.empty() && entry.name == ".git")
                continue;
            // The first tracked path at or after this name in the folder.
            const std::size_t at = lowerBound(first, last, prefix, entry.name);
            auto sameName = [&](std::size_t i) {
                return i < last && tracked_[i].path.size() == prefix + entry.name.size() &&
                       tracked_[i].path.compare(prefix, entry.name.size(), entry.name) == 0;
            };
            // Only files and links are content: a FIFO, socket or device
            // is no untracked file, as in git.
            if (entry.kind != PathKind::directory && entry.kind != PathKind::regular &&
                entry.kind != PathKind::link)
                continue;
            if (entry.kind != PathKind::directory) {
                if (sameName(at))
                    continue;
                path.resize(prefix);
                path += entry.name;
                if (active->decide(path, false) != true) {
                    out.push_back(path);
                    if (firstOnly)
                        return false;
                }
                continue;
            }
            // A submodule's folder: its content is its own. A folder where
            // a file is tracked shows as that file's deletion; what it
            // holds is listed only file by file, as git does.
            bool submodule = false;
            for (std::size_t i = at; sameName(i) && !submodule; ++i)
                submodule = tracked_[i].gitlink;
            if (submodule || (sameName(at) && !everyFile_))
                continue;
            path.resize(prefix);
            path += entry.name;
            if (active->decide(path, true) == true)
                continue;
            // The tracked paths below this folder: those that continue the
            // name with "/".
            key.assign(entry.name);
            key += '/';
            const std::size_t below = lowerBound(at, last, prefix, key);
            const std::size_t belowEnd =
                std::partition_point(tracked_.begin() + static_cast<std::ptrdiff_t>(below),
                                     tracked_.begin() + static_cast<std::ptrdiff_t>(last),
                                     [&](const TrackedPath& t) {
                                         return t.path.compare(prefix, key.size(), key) == 0;
                                     }) -
                tracked_.begin();
            const std::string subdirectory = path + "/";
            const bool open = folder.fd >= 0;
            const int childParent = open ? folder.fd : AT_FDCWD;
            const std::string childDiskPath = open ? std::string() : top_ + "/" + subdirectory;
            const char* childName = open ? entry.name.c_str() : childDiskPath.c_str();
            // A nested repository, or a folder without tracked content, is
            // reported as a whole (the latter only when it holds something
            // untracked); other folders are walked into.
            bool report;
            if (below < belowEnd || everyFile_) {
                const auto before = out.size();
                report = walk(subdirectory, childParent, childName, below, belowEnd, *active, out,
                              firstOnly, depth + 1);
                if (firstOnly && out.size() > before)
                    return false;
            } else {
                std::vector<std::string> found;
                report = walk(subdirectory, childParent, childName, below, below, *active, found,
                              true, depth + 1) ||
                         !found.empty();
            }
            if (report) {
                out.push_back(subdirectory);
                if (firstOnly)
                    return false;
            }
        }
        return false;
    }

    // The first of tracked_[first, last), all of which begin with the same
    // `prefix` bytes, whose rest is not less than `key`.
    std::size_t lowerBound(std::size_t first, std::size_t last, std::size_t prefix,
                           std::string_view key) const {
        return std::partition_point(tracked_.begin() + static_cast<std::ptrdiff_t>(first),
                                    tracked_.begin() + static_cast<std::ptrdiff_t>(last),
                                    [&](const TrackedPath& t) {
                                        return t.path.compare(prefix, std::string_view::npos, key) <
                                               0;
                                    }) -
               tracked_.begin();
    }

    std::string top_;
    const std::vector<TrackedPath>& tracked_;
    bool everyFile_;
    std::vector<char> buffer_;  // listing blocks, reused folder after folder
};

}  // namespace

std::vector<std::string> untrackedPaths(const std::string& top, const GitIndex& index,
                                        const IgnoreRules& rules, UntrackedListing listing) {
    const auto tracked = trackedPathsOf(index);
    std::vector<std::string> out;
    Walker(top, tracked, listing).walkTop(rules, out);
    return out;
}

}  // namespace veltrin
