// The trend fed by the program's recorder on the link engine's test bench: rounds at the line's
// pace once the link has proven them, a gap when the link falls, and the rounds again when it is
// back; on a noisy line only the drive's values.
#include "link/LinkFixture.h"
#include "model/ValueText.h"
#include "trend/Trend.h"
#include "trend/TrendFiles.h"
#include "trend/TrendSampler.h"

#include <string>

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
// replies after it: each costs the recorder a read again, never a value the drive did not send.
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
    EXPECT_EQ(gaps, 0u) << "a fault costs a retry, not a round";
    EXPECT_EQ(offlineCalls, 0);
    EXPECT_TRUE(messages().empty());
}

// Two faults on the line again and again that can cancel out in the count of bytes (a surplus
// byte after every 97th reply and a short reply every 89th), then a surplus after every 13th, and
// six tags whose values' two bytes XOR to the start byte, so that every reply read one byte late
// passes its check: each cell of the CSV export is the drive's value or empty, and samples come.
TEST_F(TrendOnlineTest, UnderTwoFaultsAgainAndAgainTheExportHoldsOnlyTheDrivesValues)
{
    const std::vector<int> tags{2, 3, 4, 5, 6, 7};
    const std::vector<std::int32_t> values{769, 512, 1030, -513, 2, 0x7F7D};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        drive->model().setValue(tags[i], values[i]);
        trend.addTrace(tags[i]);
    }
    drive->setPerByte(true);
    sampler->tracesChanged();
    sampler->tick(true);

    // A surplus byte arrives on its own, once the reply before it has been handed over.
    struct Line {
        const char* what;
        std::vector<DriveFaults::Extra> faults;
    };
    const Line lines[] = {
        {"a surplus after every 97th reply, a short reply every 89th",
         {{ReplySpoil::ExtraByte, 97, 0, -1, 0x00, 500}, {ReplySpoil::MissingByte, 89}}},
        {"a surplus start byte after every 97th reply, a short reply every 89th",
         {{ReplySpoil::ExtraByte, 97, 0, -1, LinkStx, 500}, {ReplySpoil::MissingByte, 89}}},
        {"a surplus after every 13th reply", {{ReplySpoil::ExtraByte, 13, 0, -1, 0x00, 500}}},
    };
    auto samples = [&] {
        std::size_t count = 0;
        for (std::size_t i = 0; i < trend.store().size(); ++i)
            count += trend.store().at(i).gap ? 0 : 1;
        return count;
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        drive->model().faults().extra = line.faults;
        const int repliesBefore = drive->model().repliesSent();
        const std::size_t until = samples() + 500;
        // The limit only stops a run that no longer records.
        ASSERT_TRUE(clock.advanceUntil([&] { return samples() >= until; }, 600'000)) << samples() << " samples";
        EXPECT_GT(drive->model().repliesSent() - repliesBefore, 3 * 97) << "the faults came again and again";
    }
    drive->model().faults().extra.clear();

    const QList<QByteArray> rows = trend::trendCsv(trend, model).split('\n');
    std::size_t cells = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (rows[i].isEmpty())
            continue;
        const QList<QByteArray> row = rows[i].split(',');
        ASSERT_EQ(row.size(), static_cast<qsizetype>(tags.size() + 3)) << rows[i].toStdString();
        for (std::size_t slot = 0; slot < tags.size(); ++slot) {
            const QByteArray& cell = row[static_cast<qsizetype>(slot + 1)];
            if (cell.isEmpty())
                continue;
            ++cells;
            const std::uint32_t attributes = model.state().Params[static_cast<std::size_t>(tags[slot])].Attributes;
            ASSERT_EQ(EntryTextToRaw(QString::fromLatin1(cell), attributes), values[slot])
                << "row " << i << " of tag " << tags[slot] << ": " << rows[i].toStdString();
        }
    }
    EXPECT_GE(cells, 1500 * tags.size());
    EXPECT_EQ(offlineCalls, 0);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
}  // namespace vantrel::test
