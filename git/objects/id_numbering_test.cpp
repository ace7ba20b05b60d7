/*
 * Checks that IdNumbering numbers ids in insertion order and returns the same number on a repeated
 * insert. It also checks that numbers survive a reserve that forces a rehash. The sample ids are
 * blob hashes of the strings "0" to "4999". Every 50th has its first eight bytes zeroed, which is
 * all that slotHash reads, so those 100 ids share one hash and build long probe chains.
 */
#include "git/objects/id_numbering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "git/objects/git_object.h"

namespace veltrin {
namespace {

// 5000 ids, every 50th sharing its slot hash with the others so chosen.
std::vector<ObjectId> sampleIds() {
    std::vector<ObjectId> ids;
    for (int i = 0; i < 5000; ++i) {
        const auto hashed = hashObject(ObjectKind::blob, std::to_string(i));
        Bytes raw(reinterpret_cast<const char*>(hashed.bytes().data()), ObjectId::kSize);
        if (i % 50 == 0)
            std::fill(raw.begin(), raw.begin() + 8, '\0');
        ids.push_back(ObjectId::fromBytes(raw));
    }
    return ids;
}

TEST(IdNumbering, NumbersInFirstSeenOrder) {
    IdNumbering numbers;
    const auto ids = sampleIds();
    EXPECT_EQ(numbers.find(ids[0]), std::nullopt);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(numbers.insert(ids[i]), std::pair(std::uint32_t(i), true));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(numbers.insert(ids[i]), std::pair(std::uint32_t(i), false));
        EXPECT_EQ(numbers.find(ids[i]), std::uint32_t(i));
        EXPECT_EQ(numbers.idOf(std::uint32_t(i)), ids[i]);
    }
    EXPECT_EQ(numbers.size(), ids.size());
    EXPECT_EQ(numbers.find(hashObject(ObjectKind::blob, "absent")), std::nullopt);
}

TEST(IdNumbering, ReservingKeepsTheNumbers) {
    IdNumbering numbers;
    const auto ids = sampleIds();
    for (std::size_t i = 0; i < 100; ++i)
        numbers.insert(ids[i]);
    // Reserving 5000 after 100 inserts rehashes the table, and re-inserting the first 100 must
    // return their old numbers.
    numbers.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(numbers.insert(ids[i]).first, std::uint32_t(i));
    EXPECT_EQ(numbers.find(ids[42]), 42u);
}

}  // namespace
}  // namespace veltrin
