// Scalar labels of every kind, including numbers too long to write out.
#include "vardel/scalar_label.h"

#include <gtest/gtest.h>

#include "unicode/utf16.h"
#include "vardel/vardel_parser.h"

namespace veltrin::vardel {
namespace {

// Parses "v <value>" and returns the value of the first entry, so each case goes through the
// parser.
VValue valueOf(const std::u16string& valueText) {
    return parse(u"v " + valueText).body.entries.front().value;
}

struct LabelCase {
    std::u16string value;
    std::u16string label;
};

class Labels : public testing::TestWithParam<LabelCase> {};

// Compared as UTF-8 so a failure prints readable strings.
TEST_P(Labels, Of) {
    EXPECT_EQ(utf16ToUtf8(scalarLabel(valueOf(GetParam().value))), utf16ToUtf8(GetParam().label));
}

// Hash and bytes labels stop after eight bytes: forty hex digits are twenty bytes, shown as
// sixteen digits then "…", while exactly eight bytes get no ellipsis. Base64 bytes are relabelled
// in hex, and decimals keep trailing zeros. The last four cases straddle the 300-digit limit,
// where 1e299 is exactly 300 digits and stays written out.
INSTANTIATE_TEST_SUITE_P(
    Cases, Labels,
    testing::Values(
        LabelCase{u"\"a b\"", u"a b"}, LabelCase{u"2024-05-01 10:30Z", u"2024-05-01 10:30Z"},
        LabelCase{u"!later 3", u"!later"}, LabelCase{u"#sha1:00ff", u"#sha1:00ff"},
        LabelCase{u"#sha1:" + std::u16string(40, u'a'), u"#sha1:aaaaaaaaaaaaaaaa\u2026"},
        LabelCase{u"#md5:0102030405060708", u"#md5:0102030405060708"},
        LabelCase{u"-> @intro", u"-> @intro"}, LabelCase{u"@me", u"@me"}, LabelCase{u":on", u":on"},
        LabelCase{u"~b64:AQI=", u"~hex:0102"}, LabelCase{u"1.5f", u"1.5f"},
        LabelCase{u"1e21f", u"1e+21f"}, LabelCase{u"nan", u"NaNf"}, LabelCase{u"inf", u"Infinityf"},
        LabelCase{u"-inf", u"-Infinityf"}, LabelCase{u"-12.50", u"-12.50"},
        LabelCase{u"0.05", u"0.05"}, LabelCase{u"-0.05", u"-0.05"}, LabelCase{u"3e5", u"300000"},
        LabelCase{u"7e0", u"7"}, LabelCase{u"12e-1", u"1.2"}, LabelCase{u"-0", u"0"},
        LabelCase{u"123456789012345678901234567890", u"123456789012345678901234567890"},
        LabelCase{u"true", u"true"}, LabelCase{u"null", u"null"}, LabelCase{u"{a 1}", u""},
        LabelCase{u"deprecated 5", u"5"},
        // Past 300 digits, exponent form.
        LabelCase{u"1e999999999", u"1e+999999999"},
        LabelCase{u"-25e-999999999", u"-2.5e-999999998"},
        LabelCase{u"1234567890123456789" + std::u16string(400, u'0'), u"1.234567890123456e+418"},
        LabelCase{u"1e299", u"1" + std::u16string(299, u'0')}));

// fullNumberText is empty for a short decimal and returns the exact input for an abbreviated
// decimal and for a 401-digit integer.
TEST(Labels, FullNumberOnlyWhenAbbreviated) {
    EXPECT_FALSE(fullNumberText(valueOf(u"1.5")));
    EXPECT_EQ(fullNumberText(valueOf(u"-25e-999999999")), u"-25e-999999999");
    const std::u16string digits = u"9" + std::u16string(400, u'1');
    EXPECT_EQ(fullNumberText(valueOf(digits)), digits);
}

// One or two values from each role group.
TEST(Labels, Roles) {
    EXPECT_EQ(scalarRole(valueOf(u"2024-05")), ScalarRole::number);
    EXPECT_EQ(scalarRole(valueOf(u"x 1.5f")), ScalarRole::number);
    EXPECT_EQ(scalarRole(valueOf(u"-> @a")), ScalarRole::meta);
    EXPECT_EQ(scalarRole(valueOf(u"~hex:00")), ScalarRole::meta);
    EXPECT_EQ(scalarRole(valueOf(u"null")), ScalarRole::keyword);
    EXPECT_EQ(scalarRole(valueOf(u"\"s\"")), ScalarRole::string);
}

}  // namespace
}  // namespace veltrin::vardel
