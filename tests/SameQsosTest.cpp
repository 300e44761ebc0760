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
    std::int64_t line;
};

// `records` keys, one in ten an earlier record's again; record r starts on line 2r.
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
        if (!isFirst) expected.push_back({r, at->second, 2 * std::int64_t{r}});
    }
    return expected;
}

void expectRepeats(SameQsos& same, const std::vector<Expected>& expected) {
    const std::vector<SameQsos::Repeat> found = same.repeats();
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].place.record, expected[i].record) << i;
        EXPECT_EQ(found[i].first, expected[i].first) << i;
        EXPECT_EQ(found[i].place.line, expected[i].line) << i;
        EXPECT_EQ(found[i].place.column, 1u) << i;
    }
    EXPECT_TRUE(same.repeats().empty());  // forgotten
}

// From a handful of keys to more than one thread sorts.
TEST(SameQsosTest, FindsEveryRecordWhoseKeyCameBefore) {
    for (std::uint32_t records : {0u, 1u, 9u, 1000u, 150000u}) {
        SCOPED_TRACE(testing::Message() << records << " records");
        const std::vector<std::uint64_t> keys = keysFor(records);
        SameQsos same;
        for (std::uint32_t r = 1; r <= records; ++r) same.add(keys[r - 1], {2 * r, 1, r});
        expectRepeats(same, expectedFor(keys));
    }
}

// Places far apart, at the edges of what a short step holds and past them, come back whole.
TEST(SameQsosTest, PlacesFarApartComeBackWhole) {
    const std::vector<SameQsos::Place> places = {
        {1, 1, 1},
        {2, 65534, 2},
        {3, 65535, 3},
        {65538, 1, 4},
        {131073, 1, 5},
        {131074, 70000, 65540},
        {131075, 1, 131075},
        {std::int64_t{1} << 40, 9, 131076},
        {(std::int64_t{1} << 40) + 1, 4000000000u, 4000000000u}};
    SameQsos same;
    // Every record after the first repeats it.
    for (const SameQsos::Place& place : places) same.add(42, place);
    const std::vector<SameQsos::Repeat> found = same.repeats();
    ASSERT_EQ(found.size(), places.size() - 1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].place.line, places[i + 1].line) << i;
        EXPECT_EQ(found[i].place.column, places[i + 1].column) << i;
        EXPECT_EQ(found[i].place.record, places[i + 1].record) << i;
        EXPECT_EQ(found[i].first, 1u) << i;
    }
}

}  // namespace
}  // namespace splintra
