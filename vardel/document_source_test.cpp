/*
 * Checks three things: reading keeps the document on success and the error on failure; says()
 * gives "line L, column C: message"; the exception's own text reads "L:C: message", and this holds
 * for lexer errors too.
 */
#include "vardel/document_source.h"

#include <gtest/gtest.h>

namespace veltrin::vardel {
namespace {

TEST(DocumentSource, KeepsTheDocument) {
    const auto source = DocumentSource::read(u"a 1");
    ASSERT_TRUE(source.document());
    EXPECT_EQ(source.document()->body.entries.size(), 1u);
    EXPECT_FALSE(source.error());
    EXPECT_FALSE(source.says());
    EXPECT_EQ(source.text(), u"a 1");
}

TEST(DocumentSource, KeepsTheErrorAndSaysWhere) {
    // The text ends after the key, so the value is reported missing at column 3, one past the
    // trailing space.
    const auto source = DocumentSource::read(u"a ");
    EXPECT_FALSE(source.document());
    ASSERT_TRUE(source.error());
    EXPECT_EQ(source.says(), "line 1, column 3: expected a value");
    EXPECT_EQ(source.error()->toString(), "1:3: expected a value");
    EXPECT_STREQ(source.error()->what(), "1:3: expected a value");
    EXPECT_EQ(source.text(), u"a ");
}

TEST(DocumentSource, SaysLexerErrorsToo) {
    EXPECT_EQ(DocumentSource::read(u"a 1\nb \"x\\qy\"").says(),
              "line 2, column 5: unknown string escape \\q");
}

}  // namespace
}  // namespace veltrin::vardel
