#include "trend/TrendSampler.h"
#include "trend/TrendFixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// The drive's rounds as the recording core hands them over.
struct ScriptedRounds : trend::OnlineRounds {
    std::vector<int> tags;
    void setTags(const std::vector<int>& t) override { tags = t; }
    void deliver(double time, std::vector<std::int32_t> values) { roundRead(time, values); }
    void lose(double time) { roundsLost(time); }
};

struct TrendSamplerTest : TrendFixture, ::testing::Test {
    double now = 0;
    ScriptedRounds rounds;
    trend::TrendSampler sampler{trend, rounds, [this] { return now; }};

    // What the store holds: each round's first value, "|" for a gap.
    std::string picture() const
    {
        std::string text;
        for (std::size_t i = 0; i < trend.store().size(); ++i) {
            const trend::Round& r = trend.store().at(i);
            text += r.gap ? "|" : std::to_string(r.raw[0]) + " ";
        }
        return text;
    }
};

TEST_F(TrendSamplerTest, OfflineTicksSampleTheTableOnlineTheDrivesRoundsAndEachChangeIsAGap)
{
    trend.addTrace(10);
    sampler.tracesChanged();
    EXPECT_EQ(rounds.tags, std::vector<int>{10});

    at(10).Value = 1;
    sampler.tick(false);
    now = 0.5;
    at(10).Value = 2;
    sampler.tick(false);

    // The link comes up: the emulated values end, the drive's begin.
    now = 1.0;
    sampler.tick(true);
    rounds.deliver(1.01, {100});
    rounds.deliver(1.02, {101});
    now = 1.5;
    sampler.tick(true);  // online a tick samples nothing itself
    rounds.deliver(1.6, {102});

    // The link falls: the traces stop with a gap, the samples are kept; offline goes on.
    now = 2.0;
    sampler.onlineChanged(false);
    rounds.deliver(2.01, {999});  // a round in flight when the link fell
    at(10).Value = 3;
    sampler.tick(false);
    // Back online.
    now = 3.0;
    sampler.tick(true);
    rounds.deliver(3.1, {103});
    rounds.lose(3.2);  // a read failed
    rounds.deliver(3.3, {104});

    EXPECT_EQ(picture(), "1 2 |100 101 102 |3 |103 |104 ");
}

}  // namespace
}  // namespace vantrel::test
