/*
 * Reads the leading -C options, finds the subcommand row whose name matches the next argument, and
 * runs it with a CommandContext holding the directory, the remaining arguments and the standard
 * streams. A UsageError becomes status 2 with the row's usage, and any other std::exception
 * becomes 128 with "fatal: ". An unknown or missing name prints the whole table's usage.
 */
#include "tools/veltrin-git/subcommand_dispatch.h"

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>

namespace veltrin::tool {

namespace {

int usage(std::span<const Subcommand> table) {
    std::cerr << "usage: veltrin-git [-C DIR] <command> [<args>]\ncommands:\n";
    for (const auto& s : table)
        std::cerr << "  " << s.usage << "\n";
    return 2;
}

int run(const Subcommand& subcommand, CommandContext& context) {
    try {
        const int status = subcommand.run(context);
        // Output is flushed before the status goes back.
        std::cout.flush();
        return status;
    } catch (const UsageError& e) {
        std::cerr << "usage: veltrin-git " << subcommand.usage << "\n";
        // UsageError("") prints only the usage line.
        if (*e.what())
            std::cerr << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // Flushing first puts anything already written ahead of the fatal line when both streams
        // share a terminal.
        std::cout.flush();
        std::cerr << "fatal: " << e.what() << "\n";
        return 128;
    }
}

}  // namespace

int dispatchSubcommand(int argc, char** argv, std::span<const Subcommand> table,
                       int (*runElsewhere)(char** argv)) {
    std::ios::sync_with_stdio(false);
    int i = 1;
    std::filesystem::path directory = std::filesystem::current_path();
    // Several -C options add up: "-C a -C b" runs in <cwd>/a/b, and an absolute DIR replaces what
    // came before.
    while (i < argc && std::strcmp(argv[i], "-C") == 0) {
        if (i + 1 >= argc)
            return usage(table);
        directory = directory / argv[i + 1];
        i += 2;
    }
    if (i >= argc)
        return usage(table);
    const std::string_view name = argv[i];
    for (const auto& s : table) {
        if (s.name != name)
            continue;
        // Such a row gets the untouched argv, -C options included.
        if (!s.run)
            return runElsewhere ? runElsewhere(argv) : usage(table);
        CommandContext context{
            directory, {argv + i + 1, argv + argc}, std::cin, std::cout, std::cerr};
        return run(s, context);
    }
    return usage(table);
}

}  // namespace veltrin::tool
