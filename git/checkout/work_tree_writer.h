// WorkTreeWriter: writes, links and removes files of a work tree without
// ever going through a symbolic link.
//
// Every path is "/"-separated and relative to the work tree. Its leading
// folders are opened one by one from the top with O_NOFOLLOW, so a link
// met on the way (planted, or left by an earlier checkout) is never
// followed: writes remove a link or file that stands where a folder must
// be and create the folder; removals stop at it. The folders of the latest
// path stay open, so that consecutive paths of one folder cost one open
// each. Not thread-safe; failures are GitFsException with the path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "git/base/bytes.h"
#include "git/worktree/work_tree_io.h"

namespace veltrin {

class WorkTreeWriter {
public:
    explicit WorkTreeWriter(std::string top);
    ~WorkTreeWriter();
    WorkTreeWriter(const WorkTreeWriter&) = delete;
    WorkTreeWriter& operator=(const WorkTreeWriter&) = delete;

    // Replaces whatever is at `path` (a file, a link, a folder with all it
    // holds) with a file holding `bytes`, created with mode 0777 (`executable`) or
    // 0666, less the umask.
    void writeFile(std::string_view path, BytesView bytes, bool executable);
    // Replaces whatever is at `path` with a symbolic link to `target`;
    // false (nothing created) when the system refuses to make links there.
    bool writeLink(std::string_view path, std::string_view target);
    // Creates the folder `path` (and its folders) where nothing is.
    void makeFolder(std::string_view path);
    // Deletes the file or link at `path`; false when there is none, or
    // when a folder on the way is missing or is not a real folder.
    bool remove(std::string_view path);
    // Deletes the folder `path` when it is a real, empty folder.
    void removeEmptyFolder(std::string_view path);
    // After `removed` paths went: deletes each of their folders that is now
    // empty, the deepest first, so that a folder emptied of folders goes too.
    void removeEmptiedFolders(const std::vector<std::string>& removed);
    // Deletes `path` and, for a real folder, everything in it (links are
    // removed, not followed).
    void removeAll(std::string_view path);
    // What is at `path`, without following any link on the way (a path
    // behind a linked folder is missing).
    PathStat stat(std::string_view path);

private:
    // The folder holding `path` opened without following links, created
    // when `create`; -1 when it does not exist as a real folder (and not
    // `create`).
    int parentOf(std::string_view path, bool create);
    // Removes the entry `name` of the open folder `folder`, recursively for
    // a folder; `diskPath` names it in errors.
    void removeEntry(int folder, const std::string& name, const std::string& diskPath);
    void closeFrom(std::size_t depth);

    std::string top_;
    int topFd_ = -1;
    // The open folders of the latest path: names and descriptors by depth.
    std::vector<std::string> openNames_;
    std::vector<int> openFds_;
};

}  // namespace veltrin
