/*
 * Finds, saves and discards credentials for a URL by running `git credential` with fill, approve
 * or reject in a child process. An in-memory map keyed by credentialOriginKey(url) sits in front
 * of these calls. lookup answers from the map first, asks the helper only when the map has
 * nothing, and remembers what the helper returns. save and discard change the map before running
 * the helper, so the session sees the change even when the helper fails. runGit runs the child
 * process, and it returns nullopt, not an exception, when the scratch folder cannot be made, the
 * process does not start, or it does not exit normally.
 */
#include "transfer/credential_store.h"

#include <QProcess>
#include <QTemporaryDir>

#include "git/base/text.h"
#include "transfer/wake_on.h"

namespace veltrin {

std::optional<Credentials> CredentialStore::remembered(std::string_view url) const {
    const auto found = inMemory_.find(credentialOriginKey(url));
    if (found == inMemory_.end())
        return std::nullopt;
    return found->second;
}

void CredentialStore::rememberForSession(std::string_view url, const Credentials& credentials) {
    inMemory_[credentialOriginKey(url)] = credentials;
}

void CredentialStore::forget(std::string_view url) {
    inMemory_.erase(credentialOriginKey(url));
}

QCoro::Task<std::optional<CredentialStore::Run>> CredentialStore::runGit(
    std::vector<std::string> args, std::string input) {
    QStringList arguments;
    for (const auto& arg : args)
        arguments << QString::fromStdString(arg);
    QTemporaryDir emptyFolder;
    if (!emptyFolder.isValid())
        co_return std::nullopt;
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    // With these variables removed and an empty temporary folder as its working folder, the child
    // git is not tied to any repository named by the caller's environment or folder.
    // GIT_TERMINAL_PROMPT=0 stops git from prompting on a terminal.
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_COMMON_DIR", "GIT_INDEX_FILE",
                             "GIT_OBJECT_DIRECTORY", "GIT_CEILING_DIRECTORIES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QString::fromLatin1("GIT_TERMINAL_PROMPT"), QString::fromLatin1("0"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(emptyFolder.path());
    QObject anchor;
    process.start(QString::fromStdString(git_), arguments);
    // Waits until the process has either started or reported an error. Anything other than Running
    // afterwards counts as a failure to start.
    while (process.state() == QProcess::Starting)
        co_await WakeOn(&anchor)
            .signal(&process, &QProcess::started)
            .signal(&process, &QProcess::errorOccurred);
    if (process.state() != QProcess::Running)
        co_return std::nullopt;
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Closing the write channel gives git the end of its input after the credential lines.
    process.closeWriteChannel();
    while (process.state() != QProcess::NotRunning)
        co_await WakeOn(&anchor)
            .signal(&process, &QProcess::finished)
            .signal(&process, &QProcess::errorOccurred);
    // The error output is read and discarded. A crash gives nullopt, while a nonzero exit code is
    // returned for the caller to judge.
    process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit)
        co_return std::nullopt;
    co_return Run{process.exitCode(), process.readAllStandardOutput().toStdString()};
}

QCoro::Task<std::optional<std::map<std::string, std::string>>> CredentialStore::runHelper(
    std::string action, std::string url, std::optional<Credentials> credentials) {
    const auto input = credentialHelperInput(url, credentials);
    // No helper input can be built for this URL, so git is never run.
    if (!input)
        co_return std::nullopt;
    std::vector<std::string> args{"credential", action};
    const auto run = co_await runGit(std::move(args), *input);
    if (!run || run->exitCode != 0)
        co_return std::nullopt;
    co_return parseCredentialHelperOutput(run->output);
}

QCoro::Task<std::optional<Credentials>> CredentialStore::lookup(std::string url) {
    if (auto known = remembered(url))
        co_return known;
    const auto entries = co_await runHelper("fill", url, std::nullopt);
    // The helper's answer counts only when it has both a username and a password.
    if (!entries || !entries->contains("username") || !entries->contains("password"))
        co_return std::nullopt;
    Credentials credentials{entries->at("username"), entries->at("password")};
    rememberForSession(url, credentials);
    co_return credentials;
}

QCoro::Task<bool> CredentialStore::save(std::string url, Credentials credentials) {
    rememberForSession(url, credentials);
    // true only when the helper input could be built and `git credential approve` exited with 0.
    // The session map keeps the credentials either way.
    co_return (co_await runHelper("approve", url, credentials)).has_value();
}

QCoro::Task<> CredentialStore::discard(std::string url, Credentials credentials) {
    forget(url);
    co_await runHelper("reject", url, credentials);
}

QCoro::Task<bool> CredentialStore::canSave() {
    std::vector<std::string> args{"config", "--get", "credential.helper"};
    const auto run = co_await runGit(std::move(args), {});
    // true only when git exits with 0 and credential.helper holds a value that is not blank.
    co_return run && run->exitCode == 0 && !trim(run->output).empty();
}

}  // namespace veltrin
