/*
 * Checks SshTarget parsing of both address forms, field by field and back through toString. It
 * also covers the addresses that parse refuses, the argument lists built for ssh, and how
 * splitCommand splits words.
 */
#include "git/remote/ssh_target.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

// One expected parse: the input address, each field, and the text toString must give back.
struct TargetCase {
    const char* address;
    std::optional<std::string> user;
    std::string host;
    std::optional<int> port;
    std::string path;
    std::string text;
};

TEST(SshTarget, ParsesBothForms) {
    // A relative scp path comes back as a URL with an added "/". A bracketed IPv6 host loses its
    // brackets in host and gets them back in the text.
    const TargetCase cases[] = {
        {"git@server:team/repo.git",
         "git",
         "server",
         {},
         "team/repo.git",
         "ssh://git@server/team/repo.git"},
        // The ssh:// form asks for the absolute path as written...
        {"ssh://server:2222/srv/repo.git",
         {},
         "server",
         2222,
         "/srv/repo.git",
         "ssh://server:2222/srv/repo.git"},
        // ...and a "~" path relative to that home.
        {"ssh://me@server/~/x.git", "me", "server", {}, "~/x.git", "ssh://me@server/~/x.git"},
        {"ssh://server/~ann/x.git", {}, "server", {}, "~ann/x.git", "ssh://server/~ann/x.git"},
        {"server:/abs/x", {}, "server", {}, "/abs/x", "ssh://server/abs/x"},
        {"ssh://[::1]:22/r", {}, "::1", 22, "/r", "ssh://[::1]:22/r"},
    };
    for (const auto& c : cases) {
        const auto target = SshTarget::parse(c.address);
        ASSERT_TRUE(target) << c.address;
        EXPECT_EQ(target->user, c.user) << c.address;
        EXPECT_EQ(target->host, c.host) << c.address;
        EXPECT_EQ(target->port, c.port) << c.address;
        EXPECT_EQ(target->path, c.path) << c.address;
        EXPECT_EQ(target->toString(), c.text) << c.address;
    }
}

TEST(SshTarget, RefusesOtherAddressesAndOptionLikeNames) {
    for (const char* text :
         {"C:\\work\\repo", "C:/work/repo", "https://server/repo.git", "git://server/r",
          "/local/path", "./dir:x", "-oProxyCommand=evil:repo", "ssh://-oProxyCommand=x/r",
          "-l@host:path", "ssh://-user@host/r", "ssh:///r", ":path"})
        EXPECT_FALSE(SshTarget::parse(text)) << text;
}

// The port puts "-p 2222" ahead of the options, and the path's quote is written '\'' inside the
// remote command. The scp target has no port, so no "-p"; the space in its path stays inside the
// single quotes.
TEST(SshTarget, BuildsTheSshArguments) {
    const auto target = SshTarget::parse("ssh://server:2222/srv/it's.git");
    EXPECT_EQ(target->sshArguments("git-upload-pack"),
              (std::vector<std::string>{"-p", "2222", "-o", "SendEnv=GIT_PROTOCOL", "server",
                                        "git-upload-pack '/srv/it'\\''s.git'"}));
    const auto scp = SshTarget::parse("git@server:a b/r.git");
    EXPECT_EQ(scp->sshArguments("git-upload-pack"),
              (std::vector<std::string>{"-o", "SendEnv=GIT_PROTOCOL", "git@server",
                                        "git-upload-pack 'a b/r.git'"}));
}

// Covers leading, trailing and repeated blanks, quoted text with spaces, quotes joined to
// neighbouring text, and empty quotes that give no word. Also covers a double quote kept inside
// single quotes and an empty line that gives no words.
TEST(SplitCommand, SplitsWordsAndQuotes) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"ssh", {"ssh"}},
        {"  ssh\t-i  key ", {"ssh", "-i", "key"}},
        {"ssh -i \"/my keys/id\" -o 'A=b c'", {"ssh", "-i", "/my keys/id", "-o", "A=b c"}},
        {"ssh a\"b c\"d", {"ssh", "ab cd"}},
        {"ssh '' \"\"", {"ssh"}},
        {"ssh 'it\"s'", {"ssh", "it\"s"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommand(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace veltrin
