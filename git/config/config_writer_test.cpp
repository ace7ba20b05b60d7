// Editing one variable in a configuration file: what is kept, where new lines
// go, how values are quoted, which scope a value comes from, and the lock.
#include "git/config/config_writer.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class ConfigWriterTest : public ::testing::Test {
protected:
    // Each call builds a new writer over the same temporary tree, with HOME pointing inside it and
    // the system file either pinned to "etc/gitconfig" there or switched off.
    ConfigWriter writer(bool withSystem = true) const {
        std::vector<std::pair<std::string, std::string>> vars{{"HOME", (dir / "home").string()}};
        if (withSystem)
            vars.emplace_back("GIT_CONFIG_SYSTEM", (dir / "etc" / "gitconfig").string());
        else
            vars.emplace_back("GIT_CONFIG_NOSYSTEM", "1");
        // POSIX rules on every machine, so the expected paths do not depend on the host.
        return ConfigWriter(dir / "repo", ConfigEnvironment::fixed(vars, PathRules::posix));
    }
    // The local file the writer from `writer()` edits.
    fs::path local() const { return dir / "repo" / "config"; }

    TempDir dir;
};

struct EditCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;  // nullptr: unset
    const char* after;
};

TEST_F(ConfigWriterTest, EditsKeepTheRestOfTheFile) {
    // Each case gives the exact file text before and after one `set` or `unset`, so any change to
    // untouched lines fails it.
    const EditCase cases[] = {
        {"replace keeps indent, later duplicate stays",
         "# top\n[core]\n    editor = vi ; old\n\teditor = nano\n[core]\n\teditor = ed\n",
         "core.editor", "emacs",
         "# top\n[core]\n    editor = emacs\n\teditor = nano\n[core]\n\teditor = ed\n"},
        {"insert after the section's last line, before blanks",
         "[user]\n\tname = A\n\n\n[core]\n\tbare = false\n", "user.email", "a@b",
         "[user]\n\tname = A\n\temail = a@b\n\n\n[core]\n\tbare = false\n"},
        {"insert into the last matching section", "[user]\n\tname = A\n[core]\n\tx = 1\n[USER]\n\n",
         "user.email", "e", "[user]\n\tname = A\n[core]\n\tx = 1\n[USER]\n\temail = e\n\n"},
        {"new section after a blank line", "[core]\n\tbare = false", "user.name", "Ann",
         "[core]\n\tbare = false\n\n[user]\n\tname = Ann\n"},
        {"new section in an empty file", "", "user.name", "Ann", "[user]\n\tname = Ann\n"},
        {"old-style subsection never matches", "[branch main]\n\tremote = a\n",
         "branch.main.remote", "b",
         "[branch main]\n\tremote = a\n\n[branch \"main\"]\n\tremote = b\n"},
        {"quoted subsection matches case-sensitively",
         "[remote \"Origin\"]\n\turl = x\n[Remote \"origin\"]\n\turl = y\n", "remote.origin.url",
         "z", "[remote \"Origin\"]\n\turl = x\n[Remote \"origin\"]\n\turl = z\n"},
        {"name matches ignoring case, written as given", "[core]\n\tAutoCRLF = true\n",
         "core.autocrlf", "input", "[core]\n\tautocrlf = input\n"},
        {"line endings become line feeds", "[core]\r\n\tbare = false\r\n", "core.bare", "true",
         "[core]\n\tbare = true\n"},
        {"unset removes every occurrence, keeps headers",
         "[user]\n\tname = A\n\tname = B\n[core]\n\tname = C\n[user]\n  NAME=D\n", "user.name",
         nullptr, "[user]\n[core]\n\tname = C\n[user]\n"},
    };
    // Each case rewrites the local file from scratch, so the cases do not depend on one another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(local(), c.before);
        if (c.value)
            writer().set(c.key, c.value, ConfigScope::local);
        else
            writer().unset(c.key, ConfigScope::local);
        // Compared as text, so indentation, comments and blank lines must survive exactly; only
        // CRLF endings are expected to change.
        EXPECT_EQ(readFile(local()), c.after);
        // The lock must be gone once the edit is done.
        EXPECT_FALSE(fs::exists(local().string() + ".lock"));
    }
}

TEST_F(ConfigWriterTest, EscapesWhatTheReaderWouldChange) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"two words", "two words"},
        {"", ""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"a#b", "\"a#b\""},
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir\\", "\"C:\\\\dir\\\\\""},
        {"line\n[evil]\nkey = x", "\"line\\n[evil]\\nkey = x\""},
        {"a\tb", "\"a\\tb\""},
    };
    // Each pair maps a value to the exact text written after "name = ".
    for (const auto& [value, written] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(escapeConfigValue(value), written);
        // The reader gives the same value back.
        const auto config = GitConfig::parse(std::string("[s]\n\tk = ") + written + "\n");
        // Parsing the written text must return the original value.
        EXPECT_EQ(config.get("s.k"), value);
    }
    // A carriage return cannot be written at all.
    EXPECT_THROW(escapeConfigValue("a\rb"), ArgumentError);
}

TEST_F(ConfigWriterTest, ScopesAndOrigin) {
    // The local path is known before its file exists.
    EXPECT_EQ(writer().pathFor(ConfigScope::local), local());
    // No global file yet: the set creates ~/.gitconfig.
    EXPECT_EQ(writer().pathFor(ConfigScope::global), dir / "home" / ".gitconfig");
    // Neither global file exists, so the set creates "~/.gitconfig".
    writer().set("user.name", "Global", ConfigScope::global);
    EXPECT_EQ(readFile(dir / "home" / ".gitconfig"), "[user]\n\tname = Global\n");
    // An existing XDG-style file is chosen before ~/.gitconfig.
    writeFile(dir / "home" / ".config" / "git" / "config", "[core]\n");
    // Once it exists, the XDG-style file comes first among the global files.
    EXPECT_EQ(writer().pathFor(ConfigScope::global), dir / "home" / ".config" / "git" / "config");

    // GIT_CONFIG_SYSTEM names a file that does not exist yet, so system has no path.
    EXPECT_EQ(writer().pathFor(ConfigScope::system), std::nullopt);
    try {
        writer().set("user.name", "S", ConfigScope::system);
        FAIL();
    } catch (const StateError& error) {
        // StateError's text starts with "Bad state: ".
        EXPECT_STREQ(error.what(), "Bad state: there is no system config file");
    }
    // With no system file, unset returns without throwing.
    writer().unset("user.name", ConfigScope::system);  // nothing to do

    writeFile(dir / "etc" / "gitconfig", "[user]\n\tname = System\n\temail = s@x\n");
    writeFile(local(), "[user]\n\tname = Local\n");
    // The local value hides the system one.
    EXPECT_EQ(writer().origin("user.name"), (ConfigOrigin{ConfigScope::local, "Local"}));
    // Key lookup ignores the case of section and name; neither the local nor the XDG global file
    // sets an email, so it comes from system.
    EXPECT_EQ(writer().origin("USER.EMAIL"), (ConfigOrigin{ConfigScope::system, "s@x"}));
    EXPECT_EQ(writer().origin("user.signingkey"), std::nullopt);
    // The XDG file is the global file now, so ~/.gitconfig is not consulted.
    writer().unset("user.name", ConfigScope::local);
    // The local file now holds only its header, so the value falls through to system.
    EXPECT_EQ(writer().origin("user.name"), (ConfigOrigin{ConfigScope::system, "System"}));

    // Unsetting in a missing global file creates nothing.
    fs::remove_all(dir / "home");
    // HOME still names the removed folder, so the path is "~/.gitconfig", but it does not exist
    // and unset returns early.
    writer().unset("user.name", ConfigScope::global);
    EXPECT_FALSE(fs::exists(dir / "home"));

    // A key without any dot is rejected.
    EXPECT_THROW(writer().set("nodot", "x", ConfigScope::local), ArgumentError);
}

TEST_F(ConfigWriterTest, AHeldLockIsNeverTaken) {
    writeFile(local(), "[core]\n\tbare = false\n");
    // An existing lock file stands for another program writing the same file.
    writeFile(local().string() + ".lock", "someone else's\n");
    try {
        writer().set("core.bare", "true", ConfigScope::local);
        FAIL();
    } catch (const StateError& error) {
        // The error names the lock file.
        EXPECT_NE(std::string(error.what()).find("config.lock exists"), std::string::npos);
    }
    // Unset refuses the held lock the same way as set.
    EXPECT_THROW(writer().unset("core.bare", ConfigScope::local), StateError);
    // Neither the file nor the other program's lock is touched.
    EXPECT_EQ(readFile(local()), "[core]\n\tbare = false\n");
    EXPECT_EQ(readFile(local().string() + ".lock"), "someone else's\n");
}

}  // namespace
}  // namespace veltrin
