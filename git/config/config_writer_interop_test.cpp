// Files we edit stay readable by git and give the values we set: a table of
// existing files, each set and unset, checked with `git config`.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "git/config/config_writer.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::runProcess;
using testing::TempDir;
using testing::writeFile;

// Covers an empty file, comment-only text, odd spacing with a trailing comment, quoted and dotted
// subsection headers, duplicated variables and sections, and CRLF line endings.
const char* const kFiles[] = {
    "",
    "# only a comment\n; and another\n",
    "[core]\n\trepositoryformatversion = 0\n\tfilemode = true\n\tbare = false\n",
    "  [user]   \n    name   =   Someone   # trailing comment\n\n\n[core]\n\teditor=vi\n",
    "[remote \"origin\"]\n\turl = https://example.com/r.git\n\tfetch = "
    "+refs/heads/*:refs/remotes/origin/*\n[branch.Main]\n\tremote = origin\n",
    "[user]\n\tname = One\n\tname = Two\n[user]\n\tname = Three\n\temail = e@x\n",
    "[core]\r\n\tautocrlf = true\r\n[user]\r\n\tname = \"Quoted ; value\"\r\n",
};

// Values that trigger quoting: double quotes, backslashes, "#", ";", spaces at either end, a tab,
// line feeds, a value that would read as a new section if written unquoted, an empty value and
// non-ASCII bytes.
const char* const kValues[] = {
    "plain",           "with spaces inside", "say \"hi\"",          "C:\\Program Files\\x\\",
    "a # not comment", "a ; semi",           "  leading",           "trailing  ",
    "tab\there",       "two\nlines",         "\n[evil]\n\tkey = x", "",
    "caf\xC3\xA9",
};

// Includes keys whose sections are absent from every file, and one whose subsection holds a dot
// and capitals.
const char* const kKeys[] = {"user.name",          "core.editor",         "remote.origin.url",
                             "branch.Main.remote", "new.sub.Section.Key", "brandnew.key"};

// git's values for `key` in `file`, NUL-separated; nothing when it has none.
std::optional<std::vector<std::string>> gitValues(const fs::path& file, const std::string& key) {
    // "-z" ends each value with a NUL, so values holding line feeds come back intact.
    const auto result = runProcess(file.parent_path(), "git",
                                   {"config", "-f", file.string(), "-z", "--get-all", key});
    // `git config` exits with 1 when the key has no value; any other non-zero status fails the
    // test.
    if (result.status == 1)
        return std::nullopt;
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> values;
    std::size_t start = 0;
    // Every value ends with a NUL, so the loop stops after the last one with nothing left over.
    for (std::size_t end; (end = result.out.find('\0', start)) != std::string::npos;
         start = end + 1)
        values.push_back(result.out.substr(start, end - start));
    return values;
}

// Every key and value of `file` as git lists them; fails the test when git
// cannot read the file.
std::vector<std::pair<std::string, std::string>> gitList(const fs::path& file) {
    const auto result =
        runProcess(file.parent_path(), "git", {"config", "-f", file.string(), "-z", "--list"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t start = 0;
    for (std::size_t end; (end = result.out.find('\0', start)) != std::string::npos;
         start = end + 1) {
        const auto entry = result.out.substr(start, end - start);
        // With "--list -z" each entry is the key, a line feed, then the value; an entry without a
        // line feed is a key with no value, taken as "".
        const auto newline = entry.find('\n');
        entries.emplace_back(entry.substr(0, newline),
                             newline == std::string::npos ? "" : entry.substr(newline + 1));
    }
    return entries;
}

class ConfigWriterInterop : public ::testing::Test {
protected:
    TempDir dir;
    // The system file is switched off and HOME is unset, so only the repository's own file is ever
    // edited.
    ConfigWriter writer{dir.path(),
                        ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}}, PathRules::posix)};
    fs::path file = dir / "config";
};

TEST_F(ConfigWriterInterop, EverySetIsReadBackByGit) {
    for (std::size_t f = 0; f < std::size(kFiles); ++f) {
        for (std::size_t k = 0; k < std::size(kKeys); ++k) {
            const std::string key = kKeys[k];
            // (f * 5 + k) mod 13 gives each file a different run of values: file 1, key 0 takes
            // index 5, "a ; semi".
            const std::string value = kValues[(f * 5 + k) % std::size(kValues)];
            SCOPED_TRACE(::testing::Message()
                         << "file " << f << " key " << key << " value «" << value << "»");
            writeFile(file, kFiles[f]);
            writer.set(key, value, ConfigScope::local);
            const auto values = gitValues(file, key);
            ASSERT_TRUE(values.has_value());
            // The first occurrence in a matching section is replaced, later
            // ones stay; git and our reader agree on the whole list.
            EXPECT_NE(std::find(values->begin(), values->end(), value), values->end());
            EXPECT_EQ(GitConfig::readFile(file)->all(key), *values);
        }
    }
}

TEST_F(ConfigWriterInterop, ValuesRoundTripExactly) {
    for (std::size_t f = 0; f < std::size(kFiles); ++f) {
        SCOPED_TRACE(::testing::Message() << "file " << f);
        writeFile(file, kFiles[f]);
        for (std::size_t v = 0; v < std::size(kValues); ++v)
            writer.set("roundtrip.Value" + std::to_string(v), kValues[v], ConfigScope::local);
        // Written last, after the new section, to check replacement in files that already hold
        // several "user.name" values.
        writer.set("user.name", "last", ConfigScope::local);
        std::map<std::string, std::string> listed;
        for (auto& [key, value] : gitList(file))
            listed[key] = value;  // the last value wins
        const auto ours = GitConfig::readFile(file);
        for (std::size_t v = 0; v < std::size(kValues); ++v) {
            const auto key = "roundtrip.value" + std::to_string(v);
            EXPECT_EQ(listed[key], kValues[v]) << key;
            EXPECT_EQ(ours->get(key), kValues[v]) << key;
        }
        // The whole list for a duplicated key must agree between the two readers.
        EXPECT_EQ(ours->all("user.name"), gitValues(file, "user.name"));
    }
}

TEST_F(ConfigWriterInterop, UnsetLeavesGitNothing) {
    for (std::size_t f = 0; f < std::size(kFiles); ++f) {
        // "core.autocrlf" appears only in the CRLF file, where it is removed along with its line
        // ending.
        for (const auto* key : {"user.name", "core.editor", "remote.origin.url", "core.autocrlf"}) {
            SCOPED_TRACE(::testing::Message() << "file " << f << " key " << key);
            writeFile(file, kFiles[f]);
            writer.unset(key, ConfigScope::local);
            // Git finding no value at all shows every occurrence was removed.
            EXPECT_EQ(gitValues(file, key), std::nullopt);
        }
    }
}

}  // namespace
}  // namespace veltrin
