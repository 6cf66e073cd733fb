// The trend fed by the program's recorder on the link engine's test bench: rounds at the line's
// pace, a gap when the link falls, and the rounds again when it is back.
#include "link/LinkFixture.h"
#include "trend/Trend.h"
#include "trend/TrendSampler.h"

namespace vantrel::test {
namespace {

class TrendOnlineTest : public LinkFixture {
protected:
    void SetUp() override
    {
        begin(plainTable(20));
        drive->model().setValue(7, 70);
        drive->model().setValue(3, 30);
        rounds = std::make_unique<trend::RecordedRounds>(*link, [this] { return seconds(); });
        sampler = std::make_unique<trend::TrendSampler>(trend, *rounds, [this] { return seconds(); });
    }
    void TearDown() override
    {
        sampler.reset();
        rounds.reset();
    }
    double seconds() const { return static_cast<double>(clock.now()) / 1000.0; }

    trend::Trend trend{model};
    std::unique_ptr<trend::RecordedRounds> rounds;  // on the link, which begin() makes
    std::unique_ptr<trend::TrendSampler> sampler;
};

TEST_F(TrendOnlineTest, TheRecorderFeedsTheTracesAndALostLinkIsAGap)
{
    trend.addTrace(7);
    trend.addTrace(3);
    sampler->tracesChanged();
    sampler->tick(true);
    clock.advance(200);
    // The fake drive answers in 2 ms: a round of two tags every 4 ms or so, far above the tick.
    const std::size_t first = trend.store().size();
    EXPECT_GT(first, 30u);
    EXPECT_EQ(trend.valueAt(0, seconds()), 70);
    EXPECT_EQ(trend.valueAt(1, seconds()), 30);
    drive->model().setValue(3, 31);
    clock.advance(50);
    EXPECT_EQ(trend.valueAt(1, seconds()), 31);

    drive->model().faults().silent = true;
    ASSERT_TRUE(clock.advanceUntil([&] { return offlineCalls == 1; }, 3000));
    sampler->tick(false);
    const std::size_t atLoss = trend.store().size();
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < atLoss; ++i)
        gaps += trend.store().at(i).gap ? 1 : 0;
    EXPECT_GE(gaps, 1u);

    drive->model().faults().silent = false;
    goOnline();
    sampler->tick(true);
    clock.advance(ScanIntervalMs + 200);
    EXPECT_GT(trend.store().size(), atLoss + 20);
    EXPECT_EQ(trend.valueAt(1, seconds()), 31) << "recording goes on once the link is back";
}

}  // namespace
}  // namespace vantrel::test
