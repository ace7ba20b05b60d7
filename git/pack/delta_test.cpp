/*
 * Tests applyDelta and readDeltaHeader on hand-built deltas. Cases cover copies and inserts, and a
 * copy whose absent size bytes mean 65536. Malformed deltas must throw FormatError, with the
 * wording pinned where a message is given, and a result-size limit is checked.
 */
#include "git/pack/delta.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/pack/pack_test_util.h"

namespace veltrin {
namespace {

using packtest::deltaSize;

// Every delta starts with the base size and then the result size.
Bytes header(std::uint64_t base, std::uint64_t result) {
    return deltaSize(base) + deltaSize(result);
}

TEST(Delta, CopiesAndInserts) {
    const Bytes base = "0123456789";
    // copy 4 bytes from offset 2, insert "xy", copy 1 byte from offset 9.
    const Bytes delta = header(10, 7) + "\x91\x02\x04" + "\x02xy" + "\x91\x09\x01";
    EXPECT_EQ(applyDelta(base, delta), "2345xy9");
    EXPECT_EQ(readDeltaHeader(delta).resultSize, 7u);
}

TEST(Delta, CopyWithNoSizeBitsCopies65536Bytes) {
    Bytes base(70000, 'a');
    for (std::size_t i = 0; i < base.size(); ++i)
        base[i] = char(i * 7);
    // 0x81 is a copy with only its first offset byte present.
    const Bytes delta = header(70000, 65536) + "\x81\x05";  // offset 5, no size bytes
    EXPECT_EQ(applyDelta(base, delta), base.substr(5, 65536));
}

TEST(Delta, BadDeltasFail) {
    const Bytes base = "0123456789";
    struct Case {
        const char* name;
        Bytes delta;
        std::string message;  // empty: a range failure, wording not pinned
    };
    // Bytes with an explicit length keeps embedded zero bytes that a string literal would cut off.
    // In "cut-off copy", 0x93 promises two offset bytes and one length byte, but only one byte
    // follows. "overflowing size" gives ten continuation bytes and a final one, 77 bits, more than
    // 64.
    const Case cases[] = {
        {"short by one", header(10, 5) + Bytes("\x91\x00\x04", 3),
         "delta produced 4 bytes, its header promised 5"},
        {"wrong base size", header(9, 1) + "\x01x", "delta expects a base of 9 bytes, base is 10"},
        {"reserved", header(10, 1) + Bytes(1, '\0') + "\x01x", "delta instruction 0 is reserved"},
        {"copy past base", header(10, 4) + "\x91\x08\x04", ""},
        {"copy offset past base", header(10, 1) + "\x91\x0b\x01", ""},
        {"insert past delta",
         header(10, 5) + "\x05"
                         "ab",
         ""},
        {"output overrun", header(10, 2) + "\x03xyz", ""},
        {"copy overrun", header(10, 2) + Bytes("\x91\x00\x04", 3), ""},
        {"cut-off copy", header(10, 2) + "\x93\x00", ""},
        {"cut-off header", Bytes("\x8a", 1), ""},
        {"overflowing size", Bytes(10, '\xff') + "\x7f" + deltaSize(1), ""},
    };
    // Every case must throw; the message is compared only when one is pinned.
    for (const auto& c : cases) {
        try {
            applyDelta(base, c.delta);
            ADD_FAILURE() << c.name;
        } catch (const FormatError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
        }
    }
}

TEST(Delta, ResultLimitStopsHugeResults) {
    // A promised result of 2^40 bytes must be refused against a 1 MiB limit.
    const Bytes delta = header(1, std::uint64_t(1) << 40) + Bytes("\x91\x00\x01", 3);
    EXPECT_THROW(applyDelta("a", delta, 1 << 20), FormatError);
    // Without a limit the instructions are checked before any allocation.
    EXPECT_THROW(applyDelta("a", delta), FormatError);
}

}  // namespace
}  // namespace veltrin
