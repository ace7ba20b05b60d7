// veltrin-git [-C DIR] SUBCOMMAND [ARGS...]. The subcommands that talk to a
// remote run in veltrin-git-transfer, which this program becomes (same
// process, arguments, streams and exit status), so that the others start
// without loading Qt, ICU and Kerberos.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/pack_commands.h"
#include "tools/veltrin-git/remote_commands.h"
#include "tools/veltrin-git/subcommand_dispatch.h"

namespace {

using namespace veltrin::tool;

// Each entry pairs a subcommand name with its handler and usage text. ls-remote, fetch, push, pull
// and clone have no handler here, only usage text from remote_commands.h. runTransferProgram is
// also handed to dispatchSubcommand.
constexpr Subcommand kSubcommands[] = {
    {"hash-object", hashObjectCommand, "hash-object [-t KIND] FILE"},
    {"cat-file", catFileCommand,
     "cat-file (--batch | --batch-check) [--batch-all-objects] [--buffer]"},
    {"highlight", highlightCommand, "highlight [--stats] FILE"},
    {"rev-parse", revParseCommand,
     "rev-parse [--verify] [-q] (--git-dir | --show-toplevel | EXPR)..."},
    {"show", showCommand, "show REV:PATH"},
    {"status", statusCommand, "status --porcelain [--no-renames]"},
    {"submodule", submoduleCommand, "submodule status [REV]"},
    {"checkout", checkoutCommand, "checkout [--force] [--detach] REV"},
    {"merge", mergeCommand, "merge REV"},
    {"merge-base", mergeBaseCommand, "merge-base [--all] A B"},
    {"show-ref", showRefCommand, "show-ref"},
    {"symbolic-ref", symbolicRefCommand, "symbolic-ref NAME"},
    {"config", configCommand, "config (--get KEY | --list [--show-scope])"},
    {"init", initCommand, "init [--initial-branch=NAME] [DIR]"},
    {"vardel", vardelCommand, "vardel [--shape] FILE"},
    {"check-ignore", checkIgnoreCommand, "check-ignore PATH..."},
    {"check-attr", checkAttrCommand, "check-attr ATTR... -- PATH..."},
    {"ls-files", lsFilesCommand, "ls-files -s"},
    {"add", addCommand, "add PATH..."},
    {"write-tree", writeTreeCommand, "write-tree"},
    {"commit", commitCommand, "commit -m MESSAGE"},
    {"diff-blobs", diffBlobsCommand, "diff-blobs OLD NEW"},
    {"diff-tree", diffTreeCommand, "diff-tree -r -M --name-status A B"},
    {"log", logCommand, "log --format=%H%x09%s [-n N]"},
    {"rev-list", revListCommand, "rev-list [--left-right] --count REV|A...B"},
    {"blame", blameCommand, "blame --porcelain-lite REV PATH"},
    {"commit-graph-check", commitGraphCheckCommand, "commit-graph-check"},
    {"ls-remote", nullptr, kLsRemoteUsage},
    {"remote", remoteCommand, "remote [-v] | remote add NAME URL | remote remove NAME"},
    {"branch", branchCommand, "branch (-m OLD NEW | -d NAME)"},
    {"fetch", nullptr, kFetchUsage},
    {"push", nullptr, kPushUsage},
    {"pull", nullptr, kPullUsage},
    {"clone", nullptr, kCloneUsage},
    {"index-pack", indexPackCommand, "index-pack FILE.pack"},
    {"pack-objects", packObjectsCommand, "pack-objects --stdout REV..."},
};

// Replaces this process with the transfer program found beside it.
int runTransferProgram(char** argv) {
    // /proc/self/exe names the running binary even when it was started through a symlink or a PATH
    // search. When it cannot be read, the folder of argv[0] is used instead.
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // execv takes this path as given, with no PATH search, so a bare argv[0] leaves only the
    // transfer program's name, relative to the current folder.
    const auto program =
        (error ? std::filesystem::path(argv[0]) : self).parent_path() / kTransferProgramName;
    // argv goes on unchanged, so the transfer program sees the same subcommand and arguments. On
    // success the process image is replaced and execv does not return.
    execv(program.c_str(), argv);
    // errno is saved before anything is written, since the stream output could change it.
    const int failure = errno;
    std::cerr << "fatal: cannot run " << program.string() << ": " << std::strerror(failure) << "\n";
    // The failure is reported like other fatal errors, with status 128.
    return 128;
}

}  // namespace

// The subcommand table and the transfer fallback are handed to dispatchSubcommand, whose result is
// the exit status.
int main(int argc, char** argv) {
    return dispatchSubcommand(argc, argv, kSubcommands, runTransferProgram);
}
