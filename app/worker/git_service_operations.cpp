// The GitService operations of the browsing and change requests: each builds
// its request record and returns ask's task for the typed reply. None is a
// coroutine: GCC 12 mishandles aggregate temporaries and by-value aggregate
// parameters of coroutines (destroying them twice), and a plain function
// that moves its arguments into the record has neither.
#include "app/worker/folder_name.h"
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<RepositorySummary> GitService::open(std::string path, std::string name) {
    // The name is passed as given; an empty name is refused by the worker, not here.
    return ask(OpenRepository{std::move(path), std::move(name)});
}

QCoro::Task<RepositorySummary> GitService::inspect(std::string path) {
    // The name is taken before the record is built, while path still holds its value:
    // "/home/u/proj/../code/" normalizes to "/home/u/code/", is stripped to "/home/u/code" and
    // names the folder "code".
    auto name = lastPathComponent(path);
    return ask(OpenRepository{std::move(path), std::move(name)});
}

QCoro::Task<void> GitService::refresh(std::string repository) {
    // Refresh has a void reply, so replyAs requires the worker's reply value to be empty.
    return ask(Refresh{std::move(repository)});
}

QCoro::Task<std::vector<EntryData>> GitService::directory(std::string repository, Revision revision,
                                                          std::string directory) {
    // The revision is passed through untouched; the worker lists `directory` as it stands at that
    // revision.
    return ask(LoadDirectory{std::move(repository), std::move(revision), std::move(directory)});
}

QCoro::Task<FileContent> GitService::file(std::string repository, Revision revision,
                                          std::string path) {
    // Same revision handling as directory(); the worker answers the content at that revision.
    return ask(LoadFile{std::move(repository), std::move(revision), std::move(path)});
}

QCoro::Task<StagingArea> GitService::staging(std::string repository) {
    return ask(LoadStaging{std::move(repository)});
}

QCoro::Task<int> GitService::trackedCount(std::string repository, std::string path) {
    return ask(CountTracked{std::move(repository), std::move(path)});
}

QCoro::Task<EntryData> GitService::writeFile(
    std::string repository, std::string path, std::string text,
    std::optional<std::int64_t> expectedSize,
    std::optional<std::chrono::system_clock::time_point> expectedModified) {
    // The two expectations guard against overwriting an edit made on disk after the file was read;
    // the worker compares modification time in whole milliseconds only.
    return ask(WriteFile{std::move(repository), std::move(path), std::move(text), expectedSize,
                         expectedModified});
}

QCoro::Task<EntryData> GitService::createEntry(std::string repository, std::string path,
                                               EntryKind kind) {
    // The kind decides whether the worker makes an empty file or a folder; missing parent folders
    // are created as well.
    return ask(CreateEntry{std::move(repository), std::move(path), kind});
}

QCoro::Task<RepositorySummary> GitService::initialise(std::string path, std::string name) {
    return ask(InitialiseRepository{std::move(path), std::move(name)});
}

QCoro::Task<StagingArea> GitService::setStaged(std::string repository, std::string path,
                                               bool staged) {
    // `staged` true stages the path and false unstages it; either way the reply is the whole
    // staging area afterwards, not just this path.
    return ask(SetStaged{std::move(repository), std::move(path), staged});
}

QCoro::Task<CommitData> GitService::commitStaged(std::string repository, std::string message) {
    return ask(CommitStaged{std::move(repository), std::move(message)});
}

QCoro::Task<std::optional<std::string>> GitService::ignore(std::string repository, std::string path,
                                                           bool directory, bool untrack) {
    // `untrack` drops the path from the index before the rule is added; a reply of none means the
    // rule already existed.
    return ask(IgnorePath{std::move(repository), std::move(path), directory, untrack});
}

QCoro::Task<std::vector<SettingValue>> GitService::settings(std::string repository,
                                                            std::vector<std::string> keys) {
    // The reply gives each key its effective value and the scope it came from; a key set nowhere
    // has neither.
    return ask(LoadSettings{std::move(repository), std::move(keys)});
}

QCoro::Task<std::vector<SettingValue>> GitService::writeSetting(std::string repository,
                                                                std::string key,
                                                                std::optional<std::string> value,
                                                                int scope) {
    // Scope 0, 1 and 2 pick the system, global and repository file; a value of none or "" removes
    // the key there.
    return ask(WriteSetting{std::move(repository), std::move(key), std::move(value), scope});
}

}  // namespace veltrin
