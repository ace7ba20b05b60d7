// The GitService operations of the browsing and change requests: each builds
// its request record and asks for the typed reply. The record is built into a
// named local before the co_await: GCC 12 mishandles aggregate temporaries
// inside a co_await expression (they are destroyed from the wrong place).
#include "app/worker/folder_name.h"
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<RepositorySummary> GitService::open(std::string path, std::string name) {
    OpenRepository request{std::move(path), std::move(name)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<RepositorySummary> GitService::inspect(std::string path) {
    auto name = lastPathComponent(path);
    OpenRepository request{std::move(path), std::move(name)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<void> GitService::refresh(std::string repository) {
    Refresh request{std::move(repository)};
    co_await ask(std::move(request));
}

QCoro::Task<std::vector<EntryData>> GitService::directory(std::string repository, Revision revision,
                                                          std::string directory) {
    LoadDirectory request{std::move(repository), std::move(revision), std::move(directory)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<FileContent> GitService::file(std::string repository, Revision revision,
                                          std::string path) {
    LoadFile request{std::move(repository), std::move(revision), std::move(path)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<StagingArea> GitService::staging(std::string repository) {
    LoadStaging request{std::move(repository)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<int> GitService::trackedCount(std::string repository, std::string path) {
    CountTracked request{std::move(repository), std::move(path)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<EntryData> GitService::writeFile(
    std::string repository, std::string path, std::string text,
    std::optional<std::int64_t> expectedSize,
    std::optional<std::chrono::system_clock::time_point> expectedModified) {
    WriteFile request{std::move(repository), std::move(path), std::move(text), expectedSize,
                      expectedModified};
    co_return co_await ask(std::move(request));
}

QCoro::Task<EntryData> GitService::createEntry(std::string repository, std::string path,
                                               EntryKind kind) {
    CreateEntry request{std::move(repository), std::move(path), kind};
    co_return co_await ask(std::move(request));
}

QCoro::Task<RepositorySummary> GitService::initialise(std::string path, std::string name) {
    InitialiseRepository request{std::move(path), std::move(name)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<StagingArea> GitService::setStaged(std::string repository, std::string path,
                                               bool staged) {
    SetStaged request{std::move(repository), std::move(path), staged};
    co_return co_await ask(std::move(request));
}

QCoro::Task<CommitData> GitService::commitStaged(std::string repository, std::string message) {
    CommitStaged request{std::move(repository), std::move(message)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<std::optional<std::string>> GitService::ignore(std::string repository, std::string path,
                                                           bool directory, bool untrack) {
    IgnorePath request{std::move(repository), std::move(path), directory, untrack};
    co_return co_await ask(std::move(request));
}

QCoro::Task<std::vector<SettingValue>> GitService::settings(std::string repository,
                                                            std::vector<std::string> keys) {
    LoadSettings request{std::move(repository), std::move(keys)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<std::vector<SettingValue>> GitService::writeSetting(std::string repository,
                                                                std::string key,
                                                                std::optional<std::string> value,
                                                                int scope) {
    WriteSetting request{std::move(repository), std::move(key), std::move(value), scope};
    co_return co_await ask(std::move(request));
}

}  // namespace veltrin
