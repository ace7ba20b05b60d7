// The treatment chosen for values of each kind, at the boundaries that
// decide it: 80 characters, the breakdown's rules, nesting depth and width,
// table keys and their order.
#include "vardel/treatment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "unicode/utf16.h"
#include "vardel/vardel_parser.h"

namespace veltrin::vardel {
namespace {

// The value of the pair "v <valueText>".
VValue valueOf(const std::u16string& valueText) {
    // Parses a one-pair document and returns that pair's value, so each case is written as the
    // text after the key.
    return parse(u"v " + valueText).body.entries.front().value;
}

// A quoted text of exactly length units; quoted(80) is the shortest text read as prose.
std::u16string quoted(std::size_t length) {
    return u"\"" + std::u16string(length, u'x') + u"\"";
}

// One input text and the treatment it must get.
struct TreatmentCase {
    std::u16string value;
    Treatment treatment;
};

class Treatments : public testing::TestWithParam<TreatmentCase> {};

// Compares names rather than enum values, so a failure prints readable words followed by the input
// in UTF-8.
TEST_P(Treatments, Of) {
    EXPECT_EQ(treatmentName(treatmentOf(valueOf(GetParam().value))),
              treatmentName(GetParam().treatment))
        << utf16ToUtf8(GetParam().value);
}

// This map counts as level 1, so the chain through a reaches level 3.
const std::u16string kDeep = u"{a {b {c 1}}, d {e 1}}";  // depth 3, widest 2

// The width cases differ by one: five top-level maps give width 5 and entries, while four keep
// width 4 and outline. A five-entry inner map also gives entries. Reordered keys and an empty
// first row rule out a table. Number sets with no positive value, a negative value or a NaN fall
// back to settings.
INSTANTIATE_TEST_SUITE_P(
    Cases, Treatments,
    testing::Values(
        TreatmentCase{quoted(79), Treatment::scalar}, TreatmentCase{quoted(80), Treatment::prose},
        TreatmentCase{u"note " + quoted(80), Treatment::prose},
        TreatmentCase{u"12", Treatment::scalar}, TreatmentCase{u"-> @x", Treatment::scalar},
        TreatmentCase{u"!ext 1", Treatment::scalar}, TreatmentCase{u"{}", Treatment::fields},
        TreatmentCase{u"{a {b 1}}", Treatment::fields}, TreatmentCase{u"[]", Treatment::chips},
        TreatmentCase{u"[1, :a, \"b\"]", Treatment::chips},
        TreatmentCase{u"[1, [2]]", Treatment::fields},
        TreatmentCase{u"[1, " + quoted(80) + u"]", Treatment::fields},
        TreatmentCase{u"[{name 1, age 2}, {name 3, age 4}]", Treatment::table},
        TreatmentCase{u"[| name age\n| 1 2\n| 3 4\n]", Treatment::table},
        TreatmentCase{u"[{name 1, age 2}, {age 3, name 4}]", Treatment::fields},
        TreatmentCase{u"[{name 1}]", Treatment::fields},
        TreatmentCase{u"[{}, {}]", Treatment::fields},
        TreatmentCase{u"{a \"x\", b \"y\", c \"z\"}", Treatment::settings},
        TreatmentCase{u"{a \"x\", b \"y\", c " + quoted(80) + u"}", Treatment::glossary},
        TreatmentCase{u"{a 0, b 0.5, c 2f}", Treatment::breakdown},
        TreatmentCase{u"{a 0, b 0, c 0}", Treatment::settings},
        TreatmentCase{u"{a 1, b -1, c 2}", Treatment::settings},
        TreatmentCase{u"{a 1, b 2}", Treatment::settings},
        TreatmentCase{u"{a 1, b nan, c 2}", Treatment::settings},
        TreatmentCase{u"{a 1, b 1e999999999, c 2}", Treatment::breakdown},
        TreatmentCase{u"{a 1, b x @y 2, c 3}", Treatment::breakdown},
        TreatmentCase{u"{a 1, b :x, c true}", Treatment::settings},
        TreatmentCase{u"{a 1, b [1]}", Treatment::fields},
        TreatmentCase{u"{a {x 1}, b {y 2}}", Treatment::entries},
        TreatmentCase{u"{a {x 1}, b {}}", Treatment::fields},
        TreatmentCase{kDeep, Treatment::outline},
        TreatmentCase{u"{a {b {c 1, d 2, e 3, f 4, g 5}}, h {i 1}}", Treatment::entries},
        TreatmentCase{u"{a {b {c 1}}, d {e 1}, f {g 1}, h {i 1}, j {k 1}}", Treatment::entries},
        TreatmentCase{u"{a {b {c 1}}, d {e 1}, f {g 1}, h {i 1}}", Treatment::outline}));

// Exercises the conversions at their cut-offs: exponents far past kDoubleDigits give signed
// infinity or zero, a 501-digit integer gives HUGE_VAL, and a non-number gives none.
TEST(Treatments, NumbersAndInlineValues) {
    EXPECT_TRUE(isNumber(valueOf(u"x 1.5")));
    EXPECT_TRUE(isNumber(valueOf(u"-inf")));
    EXPECT_FALSE(isNumber(valueOf(u"\"1\"")));
    EXPECT_TRUE(isInline(valueOf(quoted(79))));
    EXPECT_FALSE(isInline(valueOf(quoted(80))));
    EXPECT_FALSE(isInline(valueOf(u"!later 1")));
    EXPECT_FALSE(isInline(valueOf(u"{}")));
    EXPECT_TRUE(isInline(valueOf(u"#sha1:00")));
    EXPECT_EQ(numberValue(valueOf(u"-12.50")), -12.5);
    EXPECT_EQ(numberValue(valueOf(u"1e-999999999")), 0.0);
    EXPECT_EQ(numberValue(valueOf(u"-1e999999999")), -HUGE_VAL);
    EXPECT_EQ(numberValue(valueOf(u"1" + std::u16string(500, u'0'))), HUGE_VAL);
    EXPECT_FALSE(numberValue(valueOf(u"true")));
}

}  // namespace
}  // namespace veltrin::vardel
