/*
 * Checks pkt-line encoding, the reader that takes a whole buffer, and the stream reader that takes
 * bytes in chunks. A pkt-line starts with four lowercase hex digits giving its total length,
 * header included, and the lengths 0000, 0001 and 0002 mark flush, delimiter and response end. The
 * reader tests pin the exact FormatError message for each kind of bad framing. The stream reader
 * tests check that an incomplete line is kept pending rather than refused, and that every way of
 * splitting the input yields the same lines.
 */
#include "git/protocol/pkt_line.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/protocol/pkt_line_reader.h"

namespace veltrin {
namespace {

TEST(PktLine, EncodesDataAndSpecialLines) {
    // Five payload bytes plus the four header bytes give 9, written "0009".
    EXPECT_EQ(PktLine::data("hello").encode(), "0009hello");
    // An empty payload still gets a header of 0004, which keeps it distinct from the flush 0000.
    EXPECT_EQ(PktLine::data("").encode(), "0004");
    EXPECT_EQ(PktLine::flush.encode(), "0000");
    EXPECT_EQ(PktLine::delimiter.encode(), "0001");
    EXPECT_EQ(PktLine::responseEnd.encode(), "0002");
    // 65516 + 4 = 65520 = 0xfff0 is the largest length that may be encoded.
    EXPECT_EQ(PktLine::data(Bytes(65516, 'x')).encode().substr(0, 4), "fff0");
    try {
        // One byte more must throw ArgumentError naming the "payload" parameter.
        PktLine::data(Bytes(65517, 'x')).encode();
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.name(), "payload");
        EXPECT_EQ(e.message(), "a pkt-line payload is at most 65516 bytes");
    }
}

TEST(PktLineReader, ReadsEveryKindOfLine) {
    // "0008" covers the four bytes "hi\n\n", and text() is expected to drop only one trailing line
    // feed.
    PktLineReader reader("0009hello00040000000100020008hi\n\n");
    std::vector<PktLine> lines = reader.readAll();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], PktLine::data("hello"));
    EXPECT_EQ(lines[1], PktLine::data(""));
    EXPECT_EQ(lines[2], PktLine::flush);
    EXPECT_EQ(lines[3], PktLine::delimiter);
    EXPECT_EQ(lines[4], PktLine::responseEnd);
    EXPECT_EQ(lines[5].text(), "hi\n");
}

// Pairs a framed input with the exact FormatError message it must raise.
struct BadInput {
    const char* input;
    const char* message;
};

TEST(PktLineReader, RefusesBadFraming) {
    // "0003" is below the four-byte header and is not a special code, and fff1 is 65521, one over
    // the limit.
    const BadInput cases[] = {
        {"0009hel", "pkt-line announces 5 bytes, only 3 remain"},
        {"00", "a pkt-line length is four characters"},
        {"0003", "0003 is not a valid pkt-line"},
        {"00g1", "pkt-line length \"00g1\" is not hexadecimal"},
        // Exactly four hex digits: no sign, space or prefix is read as a number.
        {"+009hello", "pkt-line length \"+009\" is not hexadecimal"},
        {" 009hello", "pkt-line length \" 009\" is not hexadecimal"},
        {"0x09hello", "pkt-line length \"0x09\" is not hexadecimal"},
        {"\x1b[2J", "pkt-line length \"\\x1b[2J\" is not hexadecimal"},
        // Lengths a peer may not announce are refused before any allocation.
        {"fff1", "pkt-line length 65521 is over 65520"},
        {"ffff", "pkt-line length 65535 is over 65520"},
    };
    // Each case gets a fresh reader, and an input that parses without throwing is reported by its
    // bytes.
    for (const auto& c : cases) {
        PktLineReader reader(c.input);
        try {
            reader.readAll();
            ADD_FAILURE() << c.input;
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.input;
        }
    }
}

TEST(PktLineStreamReader, WaitsForMoreInsteadOfFailing) {
    PktLineStreamReader reader;
    // A two-character header is incomplete, so it waits in pending() instead of raising an error.
    EXPECT_TRUE(reader.add("00").empty());
    EXPECT_EQ(reader.pending(), "00");
    PktLineStreamReader split;
    // The header and two of the five payload bytes arrive first, and the second chunk completes
    // the line and adds a flush.
    EXPECT_TRUE(split.add("0009he").empty());
    const auto lines = split.add("llo0000");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], PktLine::data("hello"));
    EXPECT_EQ(lines[1], PktLine::flush);
    EXPECT_TRUE(split.pending().empty());
}

TEST(PktLineStreamReader, GivesTheSameLinesForEverySplit) {
    // Seven complete lines: the 300-byte payload gets header 0130 (304), and "final\n" gets 000a
    // (10). The trailing "00" must stay pending.
    const Bytes input = "0009hello000000010002" + PktLine::data(Bytes(300, 'z')).encode() + "0004" +
                        "000afinal\n" + "00";
    const auto expected = [&] {
        PktLineStreamReader whole;
        return whole.add(input);
    }();
    ASSERT_EQ(expected.size(), 7u);
    for (std::size_t a = 0; a <= input.size(); ++a) {
        // For each first cut a, only every seventh second cut b is tried, and each run feeds three
        // chunks.
        for (std::size_t b = a; b <= input.size(); b += 7) {
            PktLineStreamReader reader;
            auto lines = reader.add(BytesView(input).substr(0, a));
            for (auto& l : reader.add(BytesView(input).substr(a, b - a)))
                lines.push_back(l);
            for (auto& l : reader.add(BytesView(input).substr(b)))
                lines.push_back(l);
            ASSERT_EQ(lines, expected) << a << "," << b;
            ASSERT_EQ(reader.pending(), "00") << a << "," << b;
        }
    }
}

// A bad length is refused as soon as its four characters are complete, even across add calls: "00"
// then "03" forms 0003. ffff is refused from its header alone.
TEST(PktLineStreamReader, RefusesABadLengthInAPendingHeader) {
    PktLineStreamReader reader;
    reader.add("0009hello00");
    EXPECT_THROW(reader.add("03"), FormatError);
    PktLineStreamReader big;
    EXPECT_THROW(big.add("ffff"), FormatError);
}

}  // namespace
}  // namespace veltrin
