// Section edits of a configuration file: exact subsection matching, quoted
// names that read back unchanged (by us and by git), values replaced rather
// than repeated, and the lock.
#include "git/config/config_file_edit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "git/base/errors.h"
#include "git/config/git_config.h"
#include "git/config/section_header.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::readFile;
using testing::TempDir;
namespace fs = std::filesystem;
using testing::writeFile;

// Each header is checked through keyPrefix. Section names are lowered, and a quoted subsection
// keeps its case with its backslash escapes undone. The dotted form "[branch.Main]" lowers the
// whole name, and text after the closing bracket is ignored.
TEST(SectionHeader, ParsesEveryForm) {
    struct Case {
        const char* line;
        const char* prefix;
    };
    const Case cases[] = {
        {"[core]", "core"},
        {"[Remote \"Origin\"]", "remote.Origin"},
        {"[branch \"a\\\"b\\\\c]d\"]", "branch.a\"b\\c]d"},
        {"[branch.Main]", "branch.main"},
        {"[section] key = value", "section"},
    };
    for (const auto& c : cases) {
        const auto header = parseSectionHeader(c.line);
        ASSERT_TRUE(header) << c.line;
        EXPECT_EQ(header->keyPrefix(), c.prefix) << c.line;
    }
    // An unclosed header is no header at all, an unclosed quote is a FormatError, and a subsection
    // name holding a line feed cannot be formatted.
    EXPECT_FALSE(parseSectionHeader("[core"));
    EXPECT_THROW(parseSectionHeader("[branch \"open]"), FormatError);
    EXPECT_THROW(formatSectionHeader("branch", "a\nb"), ArgumentError);
}

TEST(ConfigFileEdit, QuotedSubsectionNamesReadBackUnchanged) {
    TempDir dir;
    const auto file = dir / "config";
    // This name holds a line feed, so formatting throws ArgumentError before any lock or file is
    // created, and the text after it never becomes a header.
    const std::string name = "we\"ird\\name]\"]\n[core]";
    EXPECT_THROW(appendConfigSection(file, "branch", name, {{"remote", "origin"}}), ArgumentError);
    // Quotes, a backslash, a space and a closing bracket must all survive escaping. The name must
    // read back the same through GitConfig and through git, with values listed in the order
    // written.
    const std::string tricky = "we\"ird\\ name]";
    appendConfigSection(file, "branch", tricky, {{"remote", "origin"}, {"merge", "refs/heads/x"}});
    const auto config = GitConfig::readFile(file);
    EXPECT_EQ(config->get("branch." + tricky + ".remote"), "origin");
    EXPECT_EQ(config->subsections("branch"), std::vector<std::string>{tricky});
    EXPECT_EQ(testing::gitLine(dir.path(), {"config", "-f", file.string(), "--get",
                                            "branch." + tricky + ".merge"}),
              "refs/heads/x");
    EXPECT_EQ(testing::git(dir.path(), {"config", "-f", file.string(), "--list"}),
              "branch." + tricky + ".remote=origin\nbranch." + tricky + ".merge=refs/heads/x\n");
}

TEST(ConfigFileEdit, RemovesOnlyTheExactSubsection) {
    TempDir dir;
    const auto file = dir / "config";
    // The three remote sections differ only in case. Section names match regardless of case, so
    // "[REMOTE \"origin\"]" is removed too, while "Origin" is kept because subsection names
    // compare exactly.
    writeFile(
        file,
        "[core]\n\tbare = false\n[remote \"origin\"]\n\turl = a\n[remote \"Origin\"]\n"
        "\turl = b\n[REMOTE \"origin\"]\n\tfetch = x\n[branch \"main\"]\n\tremote = origin\n");
    EXPECT_TRUE(removeConfigSections(file, "remote", "origin"));
    EXPECT_EQ(readFile(file),
              "[core]\n\tbare = false\n[remote \"Origin\"]\n\turl = b\n[branch \"main\"]\n"
              "\tremote = origin\n");
    // A second removal finds nothing, and a missing file is not created; both calls return false.
    EXPECT_FALSE(removeConfigSections(file, "remote", "origin"));
    EXPECT_FALSE(removeConfigSections(dir / "missing", "remote", "origin"));
}

TEST(ConfigFileEdit, RenamesEveryMatchingSection) {
    TempDir dir;
    const auto file = dir / "config";
    // Subsection "ab" shares a prefix with "a" and must stay as it is. Both "a" sections are
    // renamed, and the new name is written with its quote escaped.
    writeFile(file,
              "[branch \"a\"]\n\tremote = o\n[branch \"ab\"]\n\tx = 1\n[branch \"a\"]\n\ty = 2\n");
    EXPECT_TRUE(renameConfigSections(file, "branch", "a", "q\"z"));
    EXPECT_EQ(readFile(file),
              "[branch \"q\\\"z\"]\n\tremote = o\n[branch \"ab\"]\n\tx = 1\n[branch \"q\\\"z\"]\n"
              "\ty = 2\n");
}

TEST(ConfigFileEdit, ReplacedValuesAreNotRepeated) {
    TempDir dir;
    const auto file = dir / "config";
    // Two "main" sections both set merge. After the edit, git sees one value per name, and the
    // untouched rebase line survives.
    writeFile(file,
              "[branch \"main\"]\n\tremote = old\n\tmerge = refs/heads/a\n\trebase = true\n"
              "[core]\n\tx = 1\n[branch \"main\"]\n\tmerge = refs/heads/b\n");
    replaceConfigValues(file, "branch", "main",
                        {{"remote", "origin"}, {"merge", "refs/heads/main"}});
    EXPECT_EQ(
        testing::git(dir.path(), {"config", "-f", file.string(), "--get-all", "branch.main.merge"}),
        "refs/heads/main\n");
    EXPECT_EQ(testing::git(dir.path(),
                           {"config", "-f", file.string(), "--get-all", "branch.main.remote"}),
              "origin\n");
    EXPECT_EQ(GitConfig::readFile(file)->get("branch.main.rebase"), "true");
    // With no "new" section present, one is appended holding the value.
    replaceConfigValues(file, "branch", "new", {{"remote", "r"}});
    EXPECT_EQ(GitConfig::readFile(file)->get("branch.new.remote"), "r");
}

TEST(ConfigFileEdit, ALockHeldByAnotherProgramRefusesTheEdit) {
    TempDir dir;
    const auto file = dir / "config";
    writeFile(file, "[remote \"origin\"]\n\turl = a\n");
    // An empty lock file is enough to refuse the edit, and the config keeps its text.
    writeFile(dir / "config.lock", "");
    EXPECT_THROW(removeConfigSections(file, "remote", "origin"), StateError);
    EXPECT_EQ(readFile(file), "[remote \"origin\"]\n\turl = a\n");
}

TEST(ConfigFileEdit, ALinkIsFollowedAndStaysALink) {
    TempDir dir;
    fs::create_directories(dir / "dotfiles");
    writeFile(dir / "dotfiles/gitconfig", "[user]\n\tname = A\n");
    // The link is relative, so it is resolved from the link's folder. Afterwards the link still
    // exists, the target holds the new value, and no lock is left behind.
    fs::create_symlink("dotfiles/gitconfig", dir / "config");
    replaceConfigValues(dir / "config", "user", std::nullopt, {{"name", "B"}});
    EXPECT_TRUE(fs::is_symlink(dir / "config"));
    EXPECT_EQ(GitConfig::readFile(dir / "dotfiles/gitconfig")->get("user.name"), "B");
    EXPECT_FALSE(fs::exists(dir / "config.lock"));
}

TEST(ConfigFileEdit, ATargetThatIsNotARegularFileIsRefused) {
    TempDir dir;
    fs::create_directories(dir / "folder");
    // A FIFO, a folder, a link to the FIFO and a link to itself are each refused with StateError.
    // The checks after the loop confirm that the FIFO and the folder were left as they were.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", dir / "link-to-pipe");
    fs::create_symlink("loop", dir / "loop");
    for (const auto* name : {"folder", "pipe", "link-to-pipe", "loop"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(replaceConfigValues(dir / name, "user", std::nullopt, {{"name", "B"}}),
                     StateError);
    }
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
}  // namespace veltrin
