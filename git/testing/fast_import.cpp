/*
 * Builds a git fast-import command stream in memory, one commit per call, and hands the whole
 * stream to a single git fast-import in run. commit numbers marks from 1 in call order, so
 * `parents` may only name marks returned earlier. run exports the marks to a file and reads it
 * back into a vector indexed by mark.
 */
#include "git/testing/fast_import.h"

#include <fstream>

#include "git/testing/git_peer.h"

namespace veltrin::testing {

int FastImport::commit(const std::string& ref, const std::vector<int>& parents,
                       const FileChanges& changes, const std::string& message) {
    const int mark = ++marks_;
    // Each commit is dated one minute after the one before it; mark 2 gets 1700000120.
    const auto date = std::to_string(1700000000 + mark * 60) + " +0000\n";
    stream_ += "commit " + ref + "\nmark :" + std::to_string(mark) + "\n";
    stream_ += "author A U Thor <author@example.com> " + date;
    stream_ += "committer C O Mitter <committer@example.com> " + date;
    stream_ += "data " + std::to_string(message.size()) + "\n" + message + "\n";
    for (std::size_t i = 0; i < parents.size(); ++i)
        stream_ += (i == 0 ? "from :" : "merge :") + std::to_string(parents[i]) + "\n";
    // A commit without parents starts from an empty tree.
    if (parents.empty())
        stream_ += "deleteall\n";
    for (const auto& [path, change] : changes) {
        if (!change.content) {
            stream_ += "D " + path + "\n";
            continue;
        }
        stream_ += "M " + change.mode + " inline " + path + "\n";
        stream_ += "data " + std::to_string(change.content->size()) + "\n" + *change.content + "\n";
    }
    return mark;
}

std::vector<std::string> FastImport::run(const std::filesystem::path& repo) const {
    // In a bare repository, `repo` is itself the Git folder.
    const auto gitDir = std::filesystem::exists(repo / ".git") ? repo / ".git" : repo;
    const auto marksFile = gitDir / "fast-import-marks";
    git(repo, {"fast-import", "--quiet", "--force", "--export-marks=" + marksFile.string()},
        stream_ + "done\n");
    // The vector is sized marks_ + 1 so that ids.at(mark) works; substr(1) drops the ":" in front
    // of each mark.
    std::vector<std::string> ids(std::size_t(marks_) + 1);
    std::ifstream in(marksFile);
    for (std::string mark, id; in >> mark >> id;)
        ids.at(std::stoul(mark.substr(1))) = id;
    std::filesystem::remove(marksFile);
    return ids;
}

}  // namespace veltrin::testing
