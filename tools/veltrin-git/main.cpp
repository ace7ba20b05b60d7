// veltrin-git [-C DIR] SUBCOMMAND [ARGS...]
#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>

#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/pack_commands.h"

namespace {

using veltrin::tool::CommandContext;

struct Subcommand {
    std::string_view name;
    int (*run)(CommandContext&);
    std::string_view usage;
};

constexpr Subcommand kSubcommands[] = {
    {"hash-object", veltrin::tool::hashObjectCommand, "hash-object [-t KIND] FILE"},
    {"cat-file", veltrin::tool::catFileCommand,
     "cat-file (--batch | --batch-check) [--batch-all-objects] [--buffer]"},
    {"highlight", veltrin::tool::highlightCommand, "highlight [--stats] FILE"},
    {"rev-parse", veltrin::tool::revParseCommand,
     "rev-parse [--verify] [-q] (--git-dir | --show-toplevel | EXPR)..."},
    {"show", veltrin::tool::showCommand, "show REV:PATH"},
    {"status", veltrin::tool::statusCommand, "status --porcelain [--no-renames]"},
    {"submodule", veltrin::tool::submoduleCommand, "submodule status [REV]"},
    {"checkout", veltrin::tool::checkoutCommand, "checkout [--force] [--detach] REV"},
    {"merge", veltrin::tool::mergeCommand, "merge REV"},
    {"merge-base", veltrin::tool::mergeBaseCommand, "merge-base [--all] A B"},
    {"show-ref", veltrin::tool::showRefCommand, "show-ref"},
    {"symbolic-ref", veltrin::tool::symbolicRefCommand, "symbolic-ref NAME"},
    {"config", veltrin::tool::configCommand, "config (--get KEY | --list [--show-scope])"},
    {"init", veltrin::tool::initCommand, "init [--initial-branch=NAME] [DIR]"},
    {"vardel", veltrin::tool::vardelCommand, "vardel [--shape] FILE"},
    {"check-ignore", veltrin::tool::checkIgnoreCommand, "check-ignore PATH..."},
    {"check-attr", veltrin::tool::checkAttrCommand, "check-attr ATTR... -- PATH..."},
    {"ls-files", veltrin::tool::lsFilesCommand, "ls-files -s"},
    {"add", veltrin::tool::addCommand, "add PATH..."},
    {"write-tree", veltrin::tool::writeTreeCommand, "write-tree"},
    {"commit", veltrin::tool::commitCommand, "commit -m MESSAGE"},
    {"diff-blobs", veltrin::tool::diffBlobsCommand, "diff-blobs OLD NEW"},
    {"diff-tree", veltrin::tool::diffTreeCommand, "diff-tree -r -M --name-status A B"},
    {"log", veltrin::tool::logCommand, "log --format=%H%x09%s [-n N]"},
    {"rev-list", veltrin::tool::revListCommand, "rev-list [--left-right] --count REV|A...B"},
    {"blame", veltrin::tool::blameCommand, "blame --porcelain-lite REV PATH"},
    {"commit-graph-check", veltrin::tool::commitGraphCheckCommand, "commit-graph-check"},
    {"ls-remote", veltrin::tool::lsRemoteCommand, "ls-remote [--protocol-version=0|2] URL"},
    {"remote", veltrin::tool::remoteCommand,
     "remote [-v] | remote add NAME URL | remote remove NAME"},
    {"branch", veltrin::tool::branchCommand, "branch (-m OLD NEW | -d NAME)"},
    {"fetch", veltrin::tool::fetchCommand, "fetch [REMOTE]"},
    {"push", veltrin::tool::pushCommand, "push [REMOTE] [--force]"},
    {"pull", veltrin::tool::pullCommand, "pull [REMOTE]"},
    {"clone", veltrin::tool::cloneCommand, "clone URL DIR"},
    {"index-pack", veltrin::tool::indexPackCommand, "index-pack FILE.pack"},
    {"pack-objects", veltrin::tool::packObjectsCommand, "pack-objects --stdout REV..."},
};

int usage() {
    std::cerr << "usage: veltrin-git [-C DIR] <command> [<args>]\ncommands:\n";
    for (const auto& s : kSubcommands)
        std::cerr << "  " << s.usage << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    int i = 1;
    std::filesystem::path directory = std::filesystem::current_path();
    while (i < argc && std::strcmp(argv[i], "-C") == 0) {
        if (i + 1 >= argc)
            return usage();
        directory = directory / argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        return usage();
    const std::string_view name = argv[i];
    for (const auto& s : kSubcommands) {
        if (s.name != name)
            continue;
        CommandContext context{
            directory, {argv + i + 1, argv + argc}, std::cin, std::cout, std::cerr};
        try {
            const int status = s.run(context);
            std::cout.flush();
            return status;
        } catch (const veltrin::tool::UsageError& e) {
            std::cerr << "usage: veltrin-git " << s.usage << "\n";
            if (*e.what())
                std::cerr << e.what() << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cout.flush();
            std::cerr << "fatal: " << e.what() << "\n";
            return 128;
        }
    }
    return usage();
}
