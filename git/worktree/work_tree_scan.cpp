#include "git/worktree/work_tree_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <unordered_map>

#include "git/base/parallel_for.h"
#include "git/objects/sha1.h"
#include "git/storage/object_store.h"
#include "git/worktree/attributes.h"

namespace veltrin {

namespace {

// Whether `path` names a file right inside the folder `parent`.
bool directlyIn(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() + 1 && path[parent.size()] == '/' &&
           path.compare(0, parent.size(), parent) == 0 &&
           path.find('/', parent.size() + 1) == std::string_view::npos;
}

// Metadata of paths[begin, end), relative to `top`. Lookups start at the
// work tree's folder, so the system does not resolve its path again for
// every file. The files of one folder sit together in index order; where
// many follow one another, their folder is opened once and each is looked
// up by its name alone (for a few files the two extra calls cost more than
// they save). Paths of unusual shape (a leading or trailing "/") are
// looked up whole.
void statRange(const std::string& top, const std::vector<std::string_view>& paths,
               std::size_t begin, std::size_t end, std::vector<PathStat>& out) {
    constexpr std::size_t kFolderRun = 16;
    FolderHandle topFolder;
    topFolder.fd = ::open(top.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (topFolder.fd < 0)
        failWith(errno, top);
    FolderHandle folder;
    std::string_view folderPath;
    bool folderSeen = false;
    bool folderLinked = false;
    int folderError = 0;
    std::string name;
    // Folders (by path) known to be symbolic links or not. Nothing beyond a
    // linked folder belongs to the work tree: git reports its paths deleted.
    std::unordered_map<std::string, bool> linked;
    const auto behindLink = [&](std::string_view parent) {
        for (std::size_t cut = parent.find('/');; cut = parent.find('/', cut + 1)) {
            const auto [it, added] = linked.try_emplace(std::string(parent.substr(0, cut)), false);
            if (added) {
                struct stat st;
                it->second =
                    ::fstatat(topFolder.fd, it->first.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(st.st_mode);
            }
            if (it->second)
                return true;
            if (cut == std::string_view::npos)
                return false;
        }
    };
    for (std::size_t i = begin; i < end; ++i) {
        const std::string_view path = paths[i];
        const auto slash = path.rfind('/');
        int base = topFolder.fd;
        std::string_view leaf = path;
        if (slash != std::string_view::npos && slash > 0 && slash + 1 < path.size()) {
            const auto parent = path.substr(0, slash);
            if (!folderSeen || parent != folderPath) {
                folder.close();
                folderPath = parent;
                folderSeen = true;
                folderError = 0;
                folderLinked = behindLink(parent);
                std::size_t run = 1;
                while (run < kFolderRun && i + run < end && directlyIn(paths[i + run], parent))
                    ++run;
                if (run == kFolderRun) {
                    name.assign(parent);
                    folder.fd =
                        ::openat(topFolder.fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                    folderError = folder.fd < 0 ? errno : 0;
                }
            }
            if (folderLinked) {
                out[i] = {};
                continue;
            }
            if (folderError != 0) {
                // The same answer a lookup of the whole path gets.
                if (folderError == ENOENT || folderError == ENOTDIR) {
                    out[i] = {};
                    continue;
                }
                failWith(folderError, top + "/" + std::string(path));
            }
            if (folder.fd >= 0) {
                base = folder.fd;
                leaf = path.substr(slash + 1);
            }
        }
        name.assign(leaf);
        struct stat st;
        if (::fstatat(base, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT || errno == ENOTDIR) {
                out[i] = {};
                continue;
            }
            failWith(errno, top + "/" + std::string(path));
        }
        out[i] = fromStat(st);
    }
}

}  // namespace

std::vector<PathStat> statAll(const std::string& top, const std::vector<std::string_view>& paths) {
    std::vector<PathStat> out(paths.size());
    // Small indexes are done on the caller's thread: starting threads
    // costs more than it saves there.
    const std::size_t minPerThread = paths.size() < 4096 ? paths.size() : 1;
    parallelFor(paths.size(), minPerThread, [&](std::size_t begin, std::size_t end) {
        statRange(top, paths, begin, end, out);
    });
    return out;
}

namespace {

// A file's content read from disk and what the attributes make of it.
struct ReadContent {
    Bytes bytes;
    EolConversion conversion = EolConversion::none;
    // The conversion comes from text=auto or core.autocrlf and would change
    // the bytes: git skips it when the index copy already holds CRLF.
    bool automaticChange = false;
};

ReadContent readContent(const std::string& top, std::string_view path, const PathStat& stat,
                        const Attributes& attributes) {
    std::string diskPath = top;
    diskPath += '/';
    diskPath += path;
    ReadContent out;
    if (stat.kind == PathKind::link) {
        out.bytes = readLinkTarget(diskPath, stat.size);
        return out;
    }
    out.bytes = readRegularFile(diskPath, stat.size);
    bool automatic = false;
    out.conversion = attributes.conversionFor(path, out.bytes, automatic);
    out.automaticChange =
        automatic && out.conversion != EolConversion::none && out.bytes.find("\r\n") != Bytes::npos;
    return out;
}

bool holdsCrlf(const ObjectStore& objects, const ObjectId& id) {
    const auto raw = objects.readRaw(id);
    return raw && raw->content.find("\r\n") != Bytes::npos;
}

}  // namespace

std::vector<HashedFile> hashFiles(const std::string& top, const std::vector<FileToHash>& files,
                                  const Attributes& attributes, const ObjectStore& objects,
                                  bool write) {
    std::vector<HashedFile> out(files.size());
    // Files whose conversion depends on their index copy, kept for the
    // calling thread (the store is read from one thread only).
    std::vector<std::optional<ReadContent>> undecided(files.size());
    const auto store = [&](BytesView content) {
        return write ? objects.write(ObjectKind::blob, content)
                     : hashObject(ObjectKind::blob, content);
    };
    parallelFor(files.size(), 32, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            try {
                auto content = readContent(top, files[i].path, files[i].stat, attributes);
                if (content.conversion == EolConversion::none) {
                    out[i].id = store(content.bytes);
                } else if (!content.automaticChange || !files[i].indexed) {
                    out[i].id = store(toStorage(content.bytes, content.conversion));
                } else if (hashObject(ObjectKind::blob, content.bytes) == *files[i].indexed) {
                    // The index copy is this very content, CRLF and all.
                    out[i].id = store(content.bytes);
                } else {
                    undecided[i] = std::move(content);
                }
            } catch (...) {
                out[i].error = std::current_exception();
            }
        }
    });
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!undecided[i])
            continue;
        try {
            auto& content = *undecided[i];
            out[i].id = holdsCrlf(objects, *files[i].indexed)
                            ? store(content.bytes)
                            : store(toStorage(content.bytes, content.conversion));
        } catch (...) {
            out[i].error = std::current_exception();
        }
    }
    return out;
}

std::vector<DirEntry> listWorkTreeFolder(const std::string& top, std::string_view folder) {
    std::string diskPath = top;
    if (!folder.empty()) {
        diskPath += '/';
        diskPath += folder;
    }
    FolderHandle handle;
    std::vector<char> buffer;
    return listFolder(AT_FDCWD, diskPath.c_str(), diskPath, handle, buffer);
}

}  // namespace veltrin
