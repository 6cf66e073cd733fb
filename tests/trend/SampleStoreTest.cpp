#include "trend/SampleStore.h"

#include <gtest/gtest.h>

namespace vantrel::trend {
namespace {

Round roundAt(double time, std::int32_t value)
{
    Round r;
    r.time = time;
    r.raw[0] = value;
    r.present = 1;
    return r;
}

TEST(SampleStoreTest, TheBudgetHoldsHalfAnHourOfEightTracesAtTheLinesFullRate)
{
    // 38400 baud reads about 585 single tags a second: eight tags make 73 rounds, one tag 585.
    const SampleStore store;
    EXPECT_LE(store.capacity() * sizeof(Round), kStoreBudgetBytes);
    EXPECT_GE(store.capacity(), std::size_t{30 * 60 * 585});
}

TEST(SampleStoreTest, AFullStoreDropsTheOldestAndKeepsItsMemory)
{
    // Room for two blocks of rounds with their summaries.
    const std::size_t budget = 2 * (BlockSummary::kRounds * sizeof(Round) + sizeof(BlockSummary));
    SampleStore store(budget);
    ASSERT_EQ(store.capacity(), 128u);
    for (int k = 0; k < 1000; ++k)
        store.append(roundAt(k * 0.5, k));
    EXPECT_EQ(store.size(), 128u);
    EXPECT_EQ(store.firstTime(), 436.0);
    EXPECT_EQ(store.at(0).raw[0], 872);
    EXPECT_EQ(store.newest()->raw[0], 999);
    EXPECT_LE(store.bytesInUse(), budget);
    // Still in time order across the ring's seam.
    for (std::size_t i = 1; i < store.size(); ++i)
        EXPECT_LT(store.at(i - 1).time, store.at(i).time);
    EXPECT_EQ(store.lowerBound(461.0), 50u);
    EXPECT_EQ(store.lowerBound(461.2), 51u);
    EXPECT_EQ(store.lowerBound(0.0), 0u);
    EXPECT_EQ(store.lowerBound(1e9), 128u);
    // The summaries: one block lies whole at the ring's seam, its extremes and where they are.
    std::size_t blocks = 0;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (const BlockSummary* block = store.blockAt(i, store.size())) {
            ++blocks;
            EXPECT_EQ(block->low[0], store.at(i).raw[0]);
            EXPECT_EQ(block->high[0], store.at(i + 63).raw[0]);
            EXPECT_EQ(block->highAt[0], 63);
            EXPECT_EQ(block->allPresent, 1);
        }
    }
    EXPECT_EQ(blocks, 1u) << "the newest block is being filled, the oldest partly overwritten";
}

TEST(SampleStoreTest, GapsAreMarkedOnceAndOldRoundsAreRefused)
{
    SampleStore store;
    store.appendGap(1.0);  // nothing to break yet
    store.append(roundAt(2.0, 1));
    store.appendGap(2.5);
    store.appendGap(3.0);
    store.append(roundAt(1.0, 9));  // from before the newest: dropped
    store.append(roundAt(4.0, 2));
    ASSERT_EQ(store.size(), 3u);
    EXPECT_TRUE(store.at(1).gap);
    EXPECT_FALSE(store.at(1).has(0));
    EXPECT_TRUE(store.at(2).has(0));
    store.forgetSlot(0);
    EXPECT_FALSE(store.at(2).has(0));
}

}  // namespace
}  // namespace vantrel::trend
