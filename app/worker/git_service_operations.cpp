// The GitService operations of the browsing and change requests: each builds
// its request record and asks for the typed reply. The record is built into a
// named local before the co_await: GCC 12 mishandles aggregate temporaries
// inside a co_await expression (they are destroyed from the wrong place).
#include "app/worker/git_service.h"
#include "app/worker/folder_name.h"

namespace veltrin {

QCoro::Task<RepositorySummary> GitService::open(std::string path, std::string name) {
    GitRequest request = OpenRepository{std::move(path), std::move(name)};
    co_return co_await _ask<RepositorySummary>(std::move(request));
}

QCoro::Task<RepositorySummary> GitService::inspect(std::string path) {
    auto name = lastPathComponent(path);
    GitRequest request = OpenRepository{std::move(path), std::move(name)};
    co_return co_await _ask<RepositorySummary>(std::move(request));
}

QCoro::Task<void> GitService::refresh(std::string repository) {
    GitRequest request = Refresh{std::move(repository)};
    co_await _ask<void>(std::move(request));
}

QCoro::Task<std::vector<EntryData>> GitService::directory(std::string repository, Revision revision,
                                                          std::string directory) {
    GitRequest request =
        LoadDirectory{std::move(repository), std::move(revision), std::move(directory)};
    co_return co_await _ask<std::vector<EntryData>>(std::move(request));
}

QCoro::Task<FileContent> GitService::file(std::string repository, Revision revision,
                                          std::string path) {
    GitRequest request = LoadFile{std::move(repository), std::move(revision), std::move(path)};
    co_return co_await _ask<FileContent>(std::move(request));
}

QCoro::Task<StagingArea> GitService::staging(std::string repository) {
    GitRequest request = LoadStaging{std::move(repository)};
    co_return co_await _ask<StagingArea>(std::move(request));
}

QCoro::Task<int> GitService::trackedCount(std::string repository, std::string path) {
    GitRequest request = CountTracked{std::move(repository), std::move(path)};
    co_return co_await _ask<int>(std::move(request));
}

QCoro::Task<EntryData> GitService::writeFile(
    std::string repository, std::string path, std::string text,
    std::optional<std::int64_t> expectedSize,
    std::optional<std::chrono::system_clock::time_point> expectedModified) {
    GitRequest request = WriteFile{std::move(repository), std::move(path), std::move(text),
                                   expectedSize, expectedModified};
    co_return co_await _ask<EntryData>(std::move(request));
}

QCoro::Task<EntryData> GitService::createEntry(std::string repository, std::string path,
                                               EntryKind kind) {
    GitRequest request = CreateEntry{std::move(repository), std::move(path), kind};
    co_return co_await _ask<EntryData>(std::move(request));
}

QCoro::Task<RepositorySummary> GitService::initialise(std::string path, std::string name) {
    // The callback has no effect in this system; it marks where a caller
    // could act before the new repository is stored.
    GitRequest request = InitialiseRepository{std::move(path), std::move(name)};
    AskOptions<RepositorySummary> options;
    options.beforePersist = [](const RepositorySummary&) {};
    co_return co_await _ask<RepositorySummary>(std::move(request), std::move(options));
}

QCoro::Task<StagingArea> GitService::setStaged(std::string repository, std::string path,
                                               bool staged) {
    GitRequest request = SetStaged{std::move(repository), std::move(path), staged};
    co_return co_await _ask<StagingArea>(std::move(request));
}

QCoro::Task<CommitData> GitService::commitStaged(std::string repository, std::string message) {
    GitRequest request = CommitStaged{std::move(repository), std::move(message)};
    co_return co_await _ask<CommitData>(std::move(request));
}

QCoro::Task<std::optional<std::string>> GitService::ignore(std::string repository, std::string path,
                                                           bool directory, bool untrack) {
    GitRequest request = IgnorePath{std::move(repository), std::move(path), directory, untrack};
    co_return co_await _ask<std::optional<std::string>>(std::move(request));
}

QCoro::Task<std::vector<SettingValue>> GitService::settings(std::string repository,
                                                            std::vector<std::string> keys) {
    GitRequest request = LoadSettings{std::move(repository), std::move(keys)};
    co_return co_await _ask<std::vector<SettingValue>>(std::move(request));
}

QCoro::Task<std::vector<SettingValue>> GitService::writeSetting(std::string repository,
                                                                std::string key,
                                                                std::optional<std::string> value,
                                                                int scope) {
    GitRequest request =
        WriteSetting{std::move(repository), std::move(key), std::move(value), scope};
    co_return co_await _ask<std::vector<SettingValue>>(std::move(request));
}

}  // namespace veltrin
