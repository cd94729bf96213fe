// The counts behind the list of active formatting elements: an open-addressed
// table whose deletions move later keys back, checked against a map.
#include "join/engine/formattinglist.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace folioweld::engine;

// Keys that share their low bits crowd into one run of slots, wrap around
// the table's end and are taken out from its middle: every case of the
// deletion's move-back.
TEST(KeyCounts, AgreesWithAMapThroughCollidingAddsAndRemovals)
{
    std::mt19937 draw(12);
    KeyCounts counts;
    std::map<std::uint64_t, std::uint32_t> expected;
    for (int step = 0; step < 20000; ++step) {
        const std::uint64_t key = (std::uint64_t(draw() % 40) << 20) | (draw() % 3 == 0 ? 15 : 0);
        const bool remove = expected[key] > 0 && draw() % 2 == 0;
        counts.add(key, remove ? -1 : +1);
        expected[key] += remove ? -1 : +1;
        ASSERT_EQ(counts.count(key), expected[key]) << "step " << step;
    }
    for (const auto &[key, count] : expected) {
        EXPECT_EQ(counts.count(key), count) << key;
    }
}
