// The trend fed by the program's recorder on the link engine's test bench: rounds at the line's
// pace once the link has proven them, a gap when the link falls, and the rounds again when it is
// back; on a noisy line only the drive's values.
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
    // The fake drive answers in 2 ms: a round of two tags every 4 ms or so, far above the tick.
    // They come proven, at the latest some SpareReadsPerProofMax reads after they were read.
    const std::int64_t proofMs = 2 * SpareReadsPerProofMax + SettleMs + 10;
    ASSERT_TRUE(clock.advanceUntil([&] { return trend.store().size() > 200u; }, ScanIntervalMs + proofMs));
    EXPECT_EQ(trend.valueAt(0, seconds()), 70);
    EXPECT_EQ(trend.valueAt(1, seconds()), 30);
    drive->model().setValue(3, 31);
    EXPECT_TRUE(clock.advanceUntil([&] { return trend.valueAt(1, seconds()) == 31; }, proofMs));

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
    EXPECT_TRUE(clock.advanceUntil([&] { return trend.store().size() > atLoss + 20; }, ScanIntervalMs + proofMs));
    EXPECT_EQ(trend.valueAt(1, seconds()), 31) << "recording goes on once the link is back";
}

// Values whose two bytes XOR to 2 (769, 512, 1030) still pass their check when read one byte off. A
// surplus byte after every 13th reply, arriving once the next request has gone out, shifts the
// replies after it: the trend shows gaps there, never a value the drive did not send.
TEST_F(TrendOnlineTest, ASurplusByteOnTheLineCostsAGapNeverAWrongSample)
{
    const std::vector<int> tags{7, 3, 12};
    const std::vector<std::int32_t> values{769, 512, 1030};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        drive->model().setValue(tags[i], values[i]);
        trend.addTrace(tags[i]);
    }
    drive->setPerByte(true);
    DriveFaults& f = drive->model().faults();
    f.spoil = ReplySpoil::ExtraByte;
    f.spoilEvery = 13;
    f.lateUs = 500;
    sampler->tracesChanged();
    sampler->tick(true);
    clock.advance(4000);

    std::size_t samples = 0;
    std::size_t gaps = 0;
    for (std::size_t i = 0; i < trend.store().size(); ++i) {
        const trend::Round& r = trend.store().at(i);
        if (r.gap) {
            ++gaps;
            continue;
        }
        ++samples;
        for (std::size_t slot = 0; slot < tags.size(); ++slot)
            ASSERT_EQ(r.raw[slot], values[slot]) << "sample " << i << " of tag " << tags[slot];
    }
    EXPECT_GT(samples, 50u);
    EXPECT_GE(gaps, 2u);
    EXPECT_EQ(offlineCalls, 0);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace vantrel::test
