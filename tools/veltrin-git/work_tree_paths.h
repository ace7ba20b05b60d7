// Shared by the subcommands that take work-tree paths (add, check-ignore,
// check-attr, ls-files): finding the repository and turning command-line
// paths into "/"-separated paths relative to the top of the work tree.
#pragma once

#include <string>
#include <string_view>

#include "git/repository/repository.h"
#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

// The repository around the context's directory; std::runtime_error when
// there is none.
Repository openRepository(const CommandContext& context);
// Like openRepository, and also fails for a bare repository.
Repository openWorkTreeRepository(const CommandContext& context);

// `arg` (relative to the context's directory, or absolute) as a path
// relative to the work tree: "" for its top. A trailing "/" is dropped.
// std::runtime_error for a path outside the work tree.
std::string workTreePath(const Repository& repo, const CommandContext& context,
                         const std::string& arg);

// The context's directory relative to the work tree, "" at the top.
std::string currentPrefix(const Repository& repo, const CommandContext& context);

// A path as git prints it with core.quotePath on: inside double quotes with
// C escapes (octal for bytes from 0x80) when it holds a control character,
// a double quote, a backslash or a non-ASCII byte; unchanged otherwise.
std::string quotePath(std::string_view path);

}  // namespace veltrin::tool
