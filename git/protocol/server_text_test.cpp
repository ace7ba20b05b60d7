/*
 * Checks which characters printableServerText escapes, how printableServerLines splits and joins
 * lines, and the StateError that throwIfServerError raises.
 */
#include "git/protocol/server_text.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

// Tab is kept. CR, LF, NUL, DEL and escape bytes are escaped, the two bytes of U+009B become one
// \x9b escape, valid multibyte letters stay, and 0xff becomes the bytes of U+FFFD.
TEST(ServerText, EscapesControlCharactersButTab) {
    const struct {
        std::string input;
        std::string shown;
    } cases[] = {
        {"Counting objects: 5\tdone", "Counting objects: 5\tdone"},
        {"fake\rremote: all is well", "fake\\x0dremote: all is well"},
        {"\x1b[2K\x1b[1Aline", "\\x1b[2K\\x1b[1Aline"},
        {"new\nline", "new\\x0aline"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"csi\xc2\x9b"
         "31m",
         "csi\\x9b31m"},                                           // C1 control U+009B
        {"caf\xc3\xa9 \xe2\x9c\x93", "caf\xc3\xa9 \xe2\x9c\x93"},  // letters and symbols stay
        {"bad \xff", "bad \xef\xbf\xbd"},                          // malformed UTF-8 replaced
    };
    for (const auto& c : cases)
        EXPECT_EQ(printableServerText(c.input), c.shown) << c.input;
}

TEST(ServerText, LinesKeepTheirBreaksButNoCarriageReturn) {
    // CRLF and a lone CR each end a line, and lines are joined by LF. The final LF adds no empty
    // line, and the trailing escape byte is escaped.
    EXPECT_EQ(printableServerLines("Permission denied.\r\nfake\rline\x1b\n"),
              "Permission denied.\nfake\nline\\x1b");
}

TEST(ServerText, ErrLineBecomesAStateError) {
    // A payload not starting with "ERR " throws nothing.
    EXPECT_NO_THROW(throwIfServerError("0000000000000000000000000000000000000000 HEAD"));
    try {
        throwIfServerError("ERR access denied\x1b[2J\n");
        FAIL();
    } catch (const StateError& e) {
        // The message is trimmed, so the trailing LF is dropped, escaped, and prefixed by what()
        // with "Bad state: ".
        EXPECT_EQ(std::string(e.what()), "Bad state: the server reported: access denied\\x1b[2J");
    }
}

}  // namespace
}  // namespace veltrin
