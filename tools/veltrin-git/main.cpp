// veltrin-git [-C DIR] SUBCOMMAND [ARGS...]
#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>

#include "tools/veltrin-git/commands.h"

namespace {

using veltrin::tool::CommandContext;

struct Subcommand {
    std::string_view name;
    int (*run)(CommandContext&);
    std::string_view usage;
};

constexpr Subcommand kSubcommands[] = {
    {"hash-object", veltrin::tool::hashObjectCommand, "hash-object [-t KIND] FILE"},
};

int usage() {
    std::cerr << "usage: veltrin-git [-C DIR] <command> [<args>]\ncommands:\n";
    for (const auto& s : kSubcommands) std::cerr << "  " << s.usage << "\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    int i = 1;
    std::filesystem::path directory = std::filesystem::current_path();
    while (i < argc && std::strcmp(argv[i], "-C") == 0) {
        if (i + 1 >= argc) return usage();
        directory = directory / argv[i + 1];
        i += 2;
    }
    if (i >= argc) return usage();
    const std::string_view name = argv[i];
    for (const auto& s : kSubcommands) {
        if (s.name != name) continue;
        CommandContext context{directory, {argv + i + 1, argv + argc}, std::cin, std::cout,
                               std::cerr};
        try {
            const int status = s.run(context);
            std::cout.flush();
            return status;
        } catch (const veltrin::tool::UsageError& e) {
            std::cerr << "usage: veltrin-git " << s.usage << "\n";
            if (*e.what()) std::cerr << e.what() << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cout.flush();
            std::cerr << "fatal: " << e.what() << "\n";
            return 128;
        }
    }
    return usage();
}
