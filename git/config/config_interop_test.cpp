// Our reading of configuration files agrees with git's on fixtures spread
// over the system, global, repository and worktree files.
#include <gtest/gtest.h>

#include <sstream>

#include "git/config/git_config.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::writeFile;

// Every fixture sets multi.value, so listing shows one value per file in scope order, and get
// returns the worktree file's value, which comes last.
const char* const kSystem =
    "# system file\n"
    "[core]\n"
    "\tautocrlf = input\n"
    "[user]\n"
    "\tname = System User\n"
    "[multi]\n"
    "\tvalue = from-system\n";

// Mixes case in section, subsection and variable names, puts a semicolon comment after a value,
// and uses the dotted subsection form.
const char* const kXdg =
    "[Remote \"Origin\"]\n"
    "\tURL = https://example.com/repo.git ; comment\n"
    "[branch.Main]\n"
    "\tmerge = refs/heads/main\n"
    "[multi]\n"
    "\tvalue = from-xdg\n";

// Uses CRLF line endings and a quoted value followed by spaces and a hash comment.
const char* const kHome =
    "[user]\r\n"
    "\tname = Global User\r\n"
    "\temail = \"global@example.com\"   # trailing comment\r\n"
    "[branch \"feature/X\"]\r\n"
    "\tremote = origin\r\n"
    "[multi]\r\n"
    "\tvalue = from-home\r\n";

// Appended to the config that git init wrote; worktreeConfig makes git read config.worktree as
// well. Its values cover quoting, escapes inside and outside quotes, comment markers inside
// quotes, empty values, surrounding spaces, UTF-8, boolean spellings and subsection case.
const char* const kLocal =
    "[extensions]\n"
    "\tworktreeConfig = true\n"
    "[USER]\n"
    "\tNAME = Local User\n"
    "; semicolon comment\n"
    "[quote]\n"
    "\tspaced = \"  keep  inner  spaces  \"\n"
    "\tescapes = \"tab\\there\\\\back\\\"quote\\nnewline\"\n"
    "\tunquotedEscape = a\\\\b\\tc\n"
    "\thash = \"not # a comment\"\n"
    "\tcomment = value # a comment\n"
    "\tempty =\n"
    "\tspaces   =    around   \n"
    "\tunicode = caf\xC3\xA9 \xE2\x9C\x93\n"
    "[bools]\n"
    "\tyes = yes\n"
    "\toff = OFF\n"
    "\tone = 1\n"
    "[section \"Sub.With.Dots\"]\n"
    "\tkey = dotted\n"
    "[Section \"MiXeD\"]\n"
    "\tKey = mixed\n"
    "[multi]\n"
    "\tvalue = from-local\n";

const char* const kWorktree =
    "[user]\n"
    "\tname = Worktree User\n"
    "[multi]\n"
    "\tvalue = from-worktree\n";

class ConfigInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // The repository is initialized first so that the local fixture lands after git init's own
        // lines, which both readers then see.
        testing::gitInit(repo);
        writeFile(temp / "system/gitconfig", kSystem);
        writeFile(temp / "xdg/git/config", kXdg);
        writeFile(temp / "home/.gitconfig", kHome);
        writeFile(repo / ".git/config", testing::readFile(repo / ".git/config") + kLocal);
        writeFile(repo / ".git/config.worktree", kWorktree);
    }

    // The variables both we and git are given.
    std::vector<std::pair<std::string, std::string>> variables() const {
        // The system file is named directly and the global files are found through HOME and
        // XDG_CONFIG_HOME, so neither reader touches the host's configuration.
        return {{"GIT_CONFIG_SYSTEM", (temp / "system/gitconfig").string()},
                {"HOME", (temp / "home").string()},
                {"XDG_CONFIG_HOME", (temp / "xdg").string()}};
    }

    std::string gitWithEnvironment(const std::vector<std::string>& args, int* status = nullptr) {
        // env -u clears any GIT_CONFIG_GLOBAL or GIT_CONFIG_NOSYSTEM inherited by the test, so git
        // sees only the variables that our reader is given.
        std::vector<std::string> command = {"-u", "GIT_CONFIG_GLOBAL", "-u", "GIT_CONFIG_NOSYSTEM"};
        for (const auto& [name, value] : variables())
            command.push_back(name + "=" + value);
        command.push_back("git");
        command.insert(command.end(), args.begin(), args.end());
        const auto result = testing::runProcess(repo, "env", command);
        if (status)
            *status = result.status;
        return result.out;
    }

    std::vector<std::pair<ConfigFile, GitConfig>> ours() const {
        // ConfigEnvironment::fixed answers only from the listed variables, never from the process
        // environment.
        return GitConfig::filesForRepository(repo / ".git", repo / ".git",
                                             ConfigEnvironment::fixed(variables()));
    }

    testing::TempDir temp;
    fs::path repo = temp / "repo";
};

TEST_F(ConfigInterop, ListWithScopesMatchesGit) {
    // Rebuilds git's --show-scope format (scope, tab, key=value) file by file in the order
    // filesForRepository returns. Any difference in order, scope or value therefore fails the
    // comparison.
    std::string listed;
    for (const auto& [file, config] : ours()) {
        for (const auto& [key, values] : config.entries()) {
            for (const auto& value : values)
                listed += file.scope + "\t" + key + "=" + value + "\n";
        }
    }
    EXPECT_EQ(listed, gitWithEnvironment({"config", "--list", "--show-scope"}));
}

TEST_F(ConfigInterop, GetMatchesGitForEveryKey) {
    const auto merged = GitConfig::forRepository(repo / ".git", repo / ".git",
                                                 ConfigEnvironment::fixed(variables()));
    // More than 20 entries guards against a parse that silently drops most of the fixtures.
    ASSERT_GT(merged.entries().size(), 20u);
    for (const auto& [key, values] : merged.entries()) {
        // value() throws if a listed key has no value, and a line feed is appended to match git's
        // output line.
        EXPECT_EQ(merged.get(key).value() + "\n", gitWithEnvironment({"config", "--get", key}))
            << key;
    }
    // Lookups with other spellings of the case-insensitive parts.
    for (const char* key : {"USER.Name", "remote.Origin.URL", "Section.MiXeD.KEY",
                            "branch.feature/X.REMOTE", "remote.origin.url", "section.mixed.key"}) {
        int status = 0;
        const auto theirs = gitWithEnvironment({"config", "--get", key}, &status);
        const auto mine = merged.get(key);
        EXPECT_EQ(mine.has_value(), status == 0) << key;
        if (mine) {
            EXPECT_EQ(*mine + "\n", theirs) << key;
        }
    }
    // The spellings yes, OFF and 1 must convert the same way git --bool converts them.
    for (const char* key : {"bools.yes", "bools.off", "bools.one"}) {
        EXPECT_EQ(std::string(merged.boolean(key).value() ? "true" : "false") + "\n",
                  gitWithEnvironment({"config", "--bool", "--get", key}))
            << key;
    }
    // Subsections are listed in order of first appearance: main, lowered from the XDG file's
    // "[branch.Main]", comes before feature/X from the home file.
    EXPECT_EQ(merged.subsections("branch"), (std::vector<std::string>{"main", "feature/X"}));
}

TEST_F(ConfigInterop, NoSystemAndNoXdg) {
    // Drops GIT_CONFIG_SYSTEM, which is the first entry, and sets GIT_CONFIG_NOSYSTEM instead. It
    // also removes XDG_CONFIG_HOME and moves the XDG file under HOME, so the file must be found as
    // ~/.config/git/config.
    auto vars = variables();
    vars.erase(vars.begin());
    vars.emplace_back("GIT_CONFIG_NOSYSTEM", "1");
    vars.erase(std::find_if(vars.begin(), vars.end(),
                            [](const auto& v) { return v.first == "XDG_CONFIG_HOME"; }));
    fs::create_directories(temp / "home/.config/git");
    fs::rename(temp / "xdg/git/config", temp / "home/.config/git/config");
    const auto files =
        GitConfig::filesForRepository(repo / ".git", repo / ".git", ConfigEnvironment::fixed(vars));
    std::vector<std::string> scopes;
    for (const auto& [file, config] : files)
        scopes.push_back(file.scope + " " + file.path.string());
    // Expects no system file, then two global files with the .config one before .gitconfig, then
    // local, then worktree.
    EXPECT_EQ(scopes,
              (std::vector<std::string>{"global " + (temp / "home/.config/git/config").string(),
                                        "global " + (temp / "home/.gitconfig").string(),
                                        "local " + (repo / ".git/config").string(),
                                        "worktree " + (repo / ".git/config.worktree").string()}));
}

// Syntax outside what we read: include directives are not followed,
// continuation lines are not joined, a variable without "=" is listed with
// an empty value, an empty value reads as true, and double quotes inside an
// unquoted value are kept.
TEST_F(ConfigInterop, DeliberateDifferencesFromGit) {
    writeFile(temp / "included", "[inc]\n\tvalue = from-include\n");
    // This replaces the whole local config, including git init's lines, so only these lines are
    // read.
    writeFile(
        repo / ".git/config",
        "[include]\n\tpath = " + (temp / "included").string() +
            "\n[diff]\n\tempty =\n\tcontinued = one \\\n two\n\tflag\n\tquoted = say \"hi\" now\n");
    const auto config = *GitConfig::readFile(repo / ".git/config");
    EXPECT_EQ(config.get("inc.value"), std::nullopt);
    EXPECT_EQ(git(repo, {"config", "--get", "inc.value"}), "from-include\n");
    // Our value stops at the backslash, keeping the space before it, while git joins the next line
    // into "one  two".
    EXPECT_EQ(config.get("diff.continued"), "one \\");
    EXPECT_EQ(git(repo, {"config", "--get", "diff.continued"}), "one  two\n");
    EXPECT_EQ(config.get("diff.flag"), "");
    EXPECT_EQ(config.boolean("diff.empty"), true);
    EXPECT_EQ(git(repo, {"config", "--bool", "--get", "diff.empty"}), "false\n");
    EXPECT_EQ(git(repo, {"config", "--list", "--local"}).find("diff.flag\n") != std::string::npos,
              true);
    EXPECT_EQ(config.get("diff.quoted"), "say \"hi\" now");
    EXPECT_EQ(git(repo, {"config", "--get", "diff.quoted"}), "say hi now\n");
}

}  // namespace
}  // namespace veltrin
