#include "git/remote/credentials.h"

#include <gtest/gtest.h>

#include "git/remote/credential_helper_text.h"

namespace veltrin {
namespace {

TEST(Credentials, SplitsUserInformationOutOfTheUrl) {
    auto [credentials, url] = splitCredentials("https://ann%20b:p%40ss:w@server/r.git");
    ASSERT_TRUE(credentials);
    EXPECT_EQ(credentials->username, "ann b");
    EXPECT_EQ(credentials->password, "p@ss:w");
    EXPECT_EQ(url, "https://server/r.git");
    auto [userOnly, plain] = splitCredentials("https://ann@server/r.git");
    EXPECT_EQ(userOnly, (Credentials{"ann", ""}));
    EXPECT_EQ(plain, "https://server/r.git");
    auto [none, same] = splitCredentials("https://server/r.git");
    EXPECT_FALSE(none);
    EXPECT_EQ(same, "https://server/r.git");
}

TEST(Credentials, HeaderAndTextNeverShowThePassword) {
    const Credentials credentials{"Aladdin", "open sesame"};
    EXPECT_EQ(credentials.authorizationHeader(), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    EXPECT_EQ(credentials.toString(), "Credentials(Aladdin, …)");
    EXPECT_EQ(base64Encode(""), "");
    EXPECT_EQ(base64Encode("f"), "Zg==");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    EXPECT_EQ(base64Encode("foo"), "Zm9v");
}

TEST(AuthenticationRequired, NamesTheUrlWithoutUserInformation) {
    EXPECT_EQ(std::string(AuthenticationRequired("https://ann:secret@h/r.git/", false).what()),
              "https://h/r.git needs a username and password");
    const AuthenticationRequired refused("https://h/r.git", true);
    EXPECT_EQ(std::string(refused.what()), "the credentials for https://h/r.git were refused");
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.url(), "https://h/r.git");
}

TEST(CredentialHelperText, OriginKeys) {
    EXPECT_EQ(credentialOriginKey("https://server/a/b.git"), "https://server:443");
    EXPECT_EQ(credentialOriginKey("http://Server:8080/a"), "http://server:8080");
    EXPECT_EQ(credentialOriginKey("/srv/repo"), "/srv/repo");
}

TEST(CredentialHelperText, BuildsTheHelperInput) {
    EXPECT_EQ(credentialHelperInput("https://server:8443/a/b.git", std::nullopt),
              "protocol=https\nhost=server:8443\npath=a/b.git\n\n");
    EXPECT_EQ(credentialHelperInput("http://server/", Credentials{"ann", "pw"}),
              "protocol=http\nhost=server\nusername=ann\npassword=pw\n\n");
    EXPECT_FALSE(credentialHelperInput("ssh://server/r", std::nullopt));
    EXPECT_FALSE(credentialHelperInput("/srv/r", std::nullopt));
}

TEST(CredentialHelperText, NeverWritesALineBreakFromTheUrl) {
    for (const char* url :
         {"https://evil%0ahost=victim.example/r", "https://h/r%0d%0ax", "https://h/a%00b"})
        EXPECT_FALSE(credentialHelperInput(url, std::nullopt)) << url;
    EXPECT_FALSE(credentialHelperInput("https://h/r", Credentials{"ann\nhost=x", "pw"}));
    EXPECT_FALSE(credentialHelperInput("https://h/r", Credentials{"ann", "p\rw"}));
}

TEST(CredentialHelperText, ReadsTheHelperAnswer) {
    const auto entries = parseCredentialHelperOutput(
        "username=ann\npassword=a=b\n=skipped\nnoequals\nusername=bo\n");
    EXPECT_EQ(entries.at("username"), "bo");
    EXPECT_EQ(entries.at("password"), "a=b");
    EXPECT_EQ(entries.size(), 2u);
}

}  // namespace
}  // namespace veltrin
