// The same QSO twice, found from the records' keys: every record whose key came before, with the
// first record of that key, against a map kept record by record.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "SameQsos.h"

namespace splintra {
namespace {

struct Expected {
    std::uint32_t record;
    std::uint32_t first;
    std::int64_t offset;
};

// `records` keys, one in ten an earlier record's again; record r starts at offset 200r.
std::vector<std::uint64_t> keysFor(std::uint32_t records) {
    std::mt19937_64 random(records);
    std::vector<std::uint64_t> keys;
    for (std::uint32_t r = 0; r < records; ++r)
        keys.push_back(r > 0 && random() % 10 == 0 ? keys[random() % keys.size()] : random());
    return keys;
}

std::vector<Expected> expectedFor(const std::vector<std::uint64_t>& keys) {
    std::map<std::uint64_t, std::uint32_t> first;
    std::vector<Expected> expected;
    for (std::uint32_t r = 1; r <= keys.size(); ++r) {
        const auto [at, isFirst] = first.try_emplace(keys[r - 1], r);
        if (!isFirst) expected.push_back({r, at->second, 200 * std::int64_t{r}});
    }
    return expected;
}

void expectRepeats(SameQsos& same, const std::vector<Expected>& expected) {
    const std::vector<SameQsos::Repeat> found = same.repeats();
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].place.record, expected[i].record) << i;
        EXPECT_EQ(found[i].first, expected[i].first) << i;
        EXPECT_EQ(found[i].place.offset, expected[i].offset) << i;
    }
    EXPECT_TRUE(same.repeats().empty());  // forgotten
}

// From a handful of keys to more than one thread sorts.
TEST(SameQsosTest, FindsEveryRecordWhoseKeyCameBefore) {
    for (std::uint32_t records : {0u, 1u, 9u, 1000u, 150000u}) {
        SCOPED_TRACE(testing::Message() << records << " records");
        const std::vector<std::uint64_t> keys = keysFor(records);
        SameQsos same;
        for (std::uint32_t r = 1; r <= records; ++r)
            same.add(keys[r - 1], {200 * std::int64_t{r}, r});
        expectRepeats(same, expectedFor(keys));
    }
}

// Places far apart, at the edges of what a short step holds and past them, come back whole.
TEST(SameQsosTest, PlacesFarApartComeBackWhole) {
    // Steps of 65535 bytes, 2^32 - 1 and 2^32; of 65534 records, 65535 and more.
    const std::vector<SameQsos::Place> places = {{1, 1},
                                                 {65536, 2},
                                                 {65536 + 0xFFFFFFFF, 3},
                                                 {65536 + 0xFFFFFFFF + 0x100000000, 4},
                                                 {std::int64_t{1} << 40, 65538},
                                                 {(std::int64_t{1} << 40) + 1, 131073},
                                                 {(std::int64_t{1} << 40) + 2, 131074},
                                                 {(std::int64_t{1} << 40) + 3, 4000000000u}};
    SameQsos same;
    // Every record after the first repeats it.
    for (const SameQsos::Place& place : places) same.add(42, place);
    const std::vector<SameQsos::Repeat> found = same.repeats();
    ASSERT_EQ(found.size(), places.size() - 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].place.offset, places[i + 1].offset) << i;
        EXPECT_EQ(found[i].place.record, places[i + 1].record) << i;
        EXPECT_EQ(found[i].first, 1u) << i;
    }
}

}  // namespace
}  // namespace splintra
