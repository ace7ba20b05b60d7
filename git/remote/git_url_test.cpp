#include "git/remote/git_url.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(GitUrl, SplitsTheParts) {
    const auto url = GitUrl::parse("HTTPS://ann:p%40ss@Server.example:8443/a/b.git?x=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "ann");
    EXPECT_EQ(url->password, "p%40ss");
    EXPECT_EQ(url->host, "Server.example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b.git?x=1");
    EXPECT_EQ(url->withoutUserInfo(), "https://Server.example:8443/a/b.git?x=1");
    EXPECT_EQ(url->withoutPassword(), "https://ann@Server.example:8443/a/b.git?x=1");
    const auto v6 = GitUrl::parse("git://[::1]:9418/r");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->port, 9418);
    EXPECT_EQ(GitUrl::parse("http://h")->effectivePort(), 80);
    EXPECT_EQ(GitUrl::parse("https://h/")->effectivePort(), 443);
}

TEST(GitUrl, RefusesWhatIsNoUrl) {
    for (const char* text : {"/srv/repo", "C:\\work\\repo", "host:path", "https:///x",
                             "http://h:0/", "http://h:99999/", "http://h:12a/", "1http://h/"})
        EXPECT_FALSE(GitUrl::parse(text)) << text;
}

TEST(GitUrl, PercentDecodingAndDisplay) {
    EXPECT_EQ(percentDecode("a%40b%0A%zz%4"), "a@b\n%zz%4");
    EXPECT_EQ(displayUrl("https://ann:secret@h/r.git"), "https://ann@h/r.git");
    EXPECT_EQ(displayUrl("https://ann@h/r.git"), "https://ann@h/r.git");
    EXPECT_EQ(displayUrl("/local/path"), "/local/path");
}

}  // namespace
}  // namespace veltrin
