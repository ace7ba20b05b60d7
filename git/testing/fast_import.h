// Histories for tests written by one `git fast-import`: commits with any
// parents and file changes, however many, for the cost of one git process.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrin::testing {

struct FileChange {
    std::optional<std::string> content;  // none deletes the path
    std::string mode = "100644";         // "100755" executable, "120000" link
};

// Path → change.
using FileChanges = std::map<std::string, FileChange>;

class FastImport {
public:
    // Adds a commit on `ref` ("refs/heads/x") whose first parent's tree (or
    // an empty tree without parents) takes `changes`; answers its mark. The
    // commits get increasing dates, so ids never depend on the clock.
    int commit(const std::string& ref, const std::vector<int>& parents, const FileChanges& changes,
               const std::string& message = "commit");

    // Imports the commits into the repository `repo` (which must exist) and
    // answers each mark's commit id, index 0 unused.
    std::vector<std::string> run(const std::filesystem::path& repo) const;

private:
    std::string stream_;
    int marks_ = 0;
};

}  // namespace veltrin::testing
