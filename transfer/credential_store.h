// CredentialStore: user names and passwords for HTTP remotes, remembered
// in memory per origin for the worker's life, and asked for, saved and
// rejected through "git credential" when git is installed.
//
// git runs in an empty temporary folder with no GIT_DIR, GIT_WORK_TREE or
// GIT_COMMON_DIR inherited, so no repository's own configuration can pick
// the helper program; terminal prompts are turned off. A helper failure
// never fails a transfer: it ends in no credentials or not saved.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "git/remote/credential_helper_text.h"

namespace veltrin {

class CredentialStore {
public:
    // `gitProgram` is the git to run ("git" from PATH by default).
    explicit CredentialStore(std::string gitProgram = "git") : git_(std::move(gitProgram)) {}

    std::optional<Credentials> remembered(std::string_view url) const;
    void rememberForSession(std::string_view url, const Credentials& credentials);
    void forget(std::string_view url);

    // Memory first, then "git credential fill".
    QCoro::Task<std::optional<Credentials>> lookup(std::string url);
    // Remembers, then "git credential approve"; true when the helper ran and
    // exited with 0.
    QCoro::Task<bool> save(std::string url, Credentials credentials);
    // Forgets, then "git credential reject".
    QCoro::Task<> discard(std::string url, Credentials credentials);
    // "git config --get credential.helper" answers a non-empty value.
    QCoro::Task<bool> canSave();

private:
    struct Run {
        int exitCode;
        std::string output;
    };
    // Runs git with `args` and `input`; nothing when it cannot start.
    QCoro::Task<std::optional<Run>> runGit(std::vector<std::string> args, std::string input);
    QCoro::Task<std::optional<std::map<std::string, std::string>>> runHelper(
        std::string action, std::string url, std::optional<Credentials> credentials);

    std::string git_;
    std::map<std::string, Credentials> inMemory_;
};

}  // namespace veltrin
