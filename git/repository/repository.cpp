/*
 * Keeps each Repository as a pointer to a heap-allocated State, so moving a Repository moves only
 * the pointer and anything that points into State stays valid. discover and init both end in at,
 * which opens the object store with a size limit and builds the State. Configuration, attributes,
 * the commit graph and the mailmap start empty and are filled on first use. reloadConfig clears
 * only configuration and attributes. The reference store gets a callback that reads the identity
 * from the same lazily merged configuration.
 */
#include "git/repository/repository.h"

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/graph/commit_graph.h"
#include "git/refs/mailmap.h"
#include "git/refs/ref_name.h"
#include "git/repository/history.h"
#include "git/repository/repository_layout.h"
#include "git/repository/user_identity.h"
#include "git/worktree/attributes.h"

namespace veltrin {

namespace fs = std::filesystem;

struct Repository::State {
    // refs is built from this->gitDir and this->commonDir, not from the moved-from parameters;
    // members are initialized in declaration order, so both paths are set before refs.
    State(fs::path gitDir, fs::path commonDir, std::optional<fs::path> workTree,
          ObjectStore objects, ConfigEnvironment env)
        : gitDir(std::move(gitDir)),
          commonDir(std::move(commonDir)),
          workTree(std::move(workTree)),
          objects(std::move(objects)),
          refs(this->gitDir, this->commonDir),
          env(std::move(env)) {}

    fs::path gitDir;
    fs::path commonDir;
    std::optional<fs::path> workTree;
    ObjectStore objects;
    RefStore refs;
    ConfigEnvironment env;
    std::optional<GitConfig> config;
    std::optional<Attributes> attributes;
    std::unique_ptr<CommitGraph> commitGraph;
    // A null commitGraph alone cannot tell "not looked up" from "looked up, none usable"; without
    // this flag a missing file would be searched for again on every call.
    bool commitGraphLookedUp = false;
    std::optional<Mailmap> mailmap;

    // Shared by config() and by the identity callback, so both see the same cached merge until
    // reloadConfig clears it.
    const GitConfig& mergedConfig() {
        if (!config)
            config = GitConfig::forRepository(commonDir, gitDir, env);
        return *config;
    }
};

// The callback holds a raw State pointer; it stays valid across moves because the State never
// moves, and lives as long as state_ owns that State.
Repository::Repository(std::unique_ptr<State> state) : state_(std::move(state)) {
    // The state stays where it is when the Repository moves, so the
    // reference store may keep a pointer to it.
    state_->refs.setIdentitySource(
        [state = state_.get()] { return identityFromConfig(state->mergedConfig()); });
}

Repository::Repository(Repository&&) noexcept = default;
Repository& Repository::operator=(Repository&&) noexcept = default;
Repository::~Repository() = default;

std::optional<Repository> Repository::discover(const fs::path& path, const ConfigEnvironment& env) {
    auto found = findRepository(path);
    if (!found)
        return std::nullopt;
    return at(found->gitDir, found->workTree, env);
}

Repository Repository::at(const fs::path& gitDir, const std::optional<fs::path>& workTree,
                          const ConfigEnvironment& env) {
    // Objects are opened under the common directory, so every worktree uses the same store.
    auto commonDir = commonDirectoryOf(gitDir);
    auto objects = ObjectStore::open(commonDir / "objects");
    // 512u << 20 is 536,870,912 bytes, 512 MiB.
    objects.setObjectSizeLimit(kObjectSizeLimit);
    return Repository(
        std::make_unique<State>(gitDir, std::move(commonDir), workTree, std::move(objects), env));
}

Repository Repository::init(const fs::path& path, std::string_view defaultBranch,
                            const ConfigEnvironment& env) {
    const auto head = "refs/heads/" + std::string(defaultBranch);
    // The branch name is checked before anything is created, so a bad name leaves the disk
    // untouched.
    requireSafeRefName(head);
    // The path is made absolute and normalized, so the new repository's workTree is an absolute
    // path.
    const auto root = fs::absolute(path).lexically_normal();
    const auto git = root / ".git";
    auto& gitFs = GitFs::instance();
    for (const char* dir :
         {"", "objects", "objects/info", "objects/pack", "refs", "refs/heads", "refs/tags"}) {
        // The empty entry creates .git itself first; each parent is listed before its children.
        gitFs.directory(*dir ? git / dir : git).create();
    }
    gitFs.file(git / "HEAD").writeAsString("ref: " + head + "\n");
    gitFs.file(git / "config")
        .writeAsString(
            "[core]\n\trepositoryformatversion = 0\n\tfilemode = false\n\tbare = false\n");
    return at(git, root, env);
}

const fs::path& Repository::gitDir() const {
    return state_->gitDir;
}
const fs::path& Repository::commonDir() const {
    return state_->commonDir;
}
const std::optional<fs::path>& Repository::workTree() const {
    return state_->workTree;
}
ObjectStore& Repository::objects() {
    return state_->objects;
}
const ObjectStore& Repository::objects() const {
    return state_->objects;
}
RefStore& Repository::refs() {
    return state_->refs;
}
const RefStore& Repository::refs() const {
    return state_->refs;
}

const GitConfig& Repository::config() {
    return state_->mergedConfig();
}

std::optional<GitIndex> Repository::index() const {
    return GitIndex::open(state_->gitDir / "index");
}

const Attributes& Repository::attributes() {
    if (!state_->attributes) {
        if (!state_->workTree) {
            // With no work tree there are no attribute files, so the Attributes are built only
            // from "false" and "native" (core.autocrlf and core.eol).
            state_->attributes.emplace("false", "native");
        } else {
            // loadAttributes is given config(), which merges the configuration first if it has not
            // been read yet.
            state_->attributes =
                loadAttributes(*state_->workTree, state_->commonDir, config(), state_->env);
        }
    }
    return *state_->attributes;
}

// This const method still fills the cache, because the State pointed to through state_ is not
// itself const.
const CommitGraph* Repository::commitGraph() const {
    if (!state_->commitGraphLookedUp) {
        if (auto graph = CommitGraph::open(state_->commonDir))
            state_->commitGraph = std::make_unique<CommitGraph>(std::move(*graph));
        state_->commitGraphLookedUp = true;
    }
    return state_->commitGraph.get();
}

const Mailmap& Repository::mailmap() {
    // reloadConfig does not clear the mailmap, so a changed mailmap.file or mailmap.blob is not
    // seen until the repository is opened again.
    if (!state_->mailmap)
        state_->mailmap = mailmapForRepository(*this);
    return *state_->mailmap;
}

void Repository::reloadConfig() {
    // The commit graph and mailmap are kept; only configuration and the attributes that depend on
    // it are read again.
    state_->config.reset();
    state_->attributes.reset();
}

void Repository::close() {
    // Only the object store's packs are closed; the other stores and caches stay as they are.
    state_->objects.close();
}

}  // namespace veltrin
