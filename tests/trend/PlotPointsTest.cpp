#include "trend/PlotPoints.h"
#include "trend/TrendFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel::test {
namespace {

struct PlotPointsTest : TrendFixture, ::testing::Test {};

TEST_F(PlotPointsTest, ManySamplesBecomeTheExtremesOfEachSliceAndAGapBreaksTheLine)
{
    trend.addTrace(1);
    // 1000 samples over 10 s, a spike at sample 503 that a thinned line must not lose.
    for (int k = 0; k < 1000; ++k)
        sampleAt(k * 0.01, {{1, k == 503 ? 5000 : k % 7}});
    const trend::ViewRange all{0, 10};
    const auto points = trend::plotPoints(trend, 0, all, 10);
    EXPECT_LE(points.size(), 20u);
    double highest = 0;
    for (const auto& p : points)
        highest = std::max(highest, p.value);
    EXPECT_EQ(highest, 5000);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_LE(points[i - 1].time, points[i].time);

    // Few samples: every one, and the gap as a point that is not a number.
    trend::Trend small(model);
    small.addTrace(1);
    at(1).Value = 4;
    small.sample(1.0);
    small.addGap(1.5);
    small.sample(2.0);
    const auto few = trend::plotPoints(small, 0, {0, 10}, 10);
    ASSERT_EQ(few.size(), 3u);
    EXPECT_TRUE(std::isnan(few[1].value));
    EXPECT_EQ(few[2].value, 4);
}

// A noisy line spoils every other round: each sample stands between two gaps, with no line to
// draw, and is marked to be drawn as a point; a sample with a neighbour is not, thinned or not.
TEST_F(PlotPointsTest, ASampleBetweenTwoGapsIsAPointOfItsOwn)
{
    trend.addTrace(1);
    trend.addTrace(2);
    for (int k = 0; k < 10; ++k) {
        sampleAt(k * 1.0, {{1, 100 + k}, {2, 7}});
        trend.addGap(k * 1.0 + 0.5);
    }
    sampleAt(10.0, {{1, 200}, {2, 7}});
    sampleAt(11.0, {{1, 201}, {2, 7}});  // two in a row: a line, no points
    for (const int slices : {1000, 5}) {
        SCOPED_TRACE(slices);
        const auto points = trend::plotPoints(trend, 0, {0, 12}, slices);
        std::vector<double> alone;
        for (const auto& p : points) {
            if (p.alone)
                alone.push_back(p.value);
            EXPECT_FALSE(p.alone && std::isnan(p.value));
        }
        if (slices == 1000)
            EXPECT_EQ(alone, (std::vector<double>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
        else
            EXPECT_FALSE(alone.empty());
        EXPECT_FALSE(points.back().alone);
    }
    // The legend's Now: the newest sample standing alone after the last gap shows, as the plot
    // shows it; after a run of samples a gap means the link is down.
    trend::Trend noisy(model);
    noisy.addTrace(1);
    at(1).Value = 4321;
    noisy.addGap(0.5);
    noisy.sample(1.0);
    noisy.addGap(1.5);
    EXPECT_EQ(noisy.legend(0).now, noisy.valueText(0, 4321));
    at(1).Value = 4322;
    noisy.sample(2.0);
    noisy.sample(2.5);
    noisy.addGap(3.0);
    EXPECT_EQ(noisy.legend(0).now, QString()) << "no value now while the link is down";
}

TEST_F(PlotPointsTest, NormaliseScalesEachTraceToItsRangeInView)
{
    trend.addTrace(10);  // two decimals
    trend.addTrace(2);   // flat
    trend.setSpan(10);
    trend.setNormalise(true);
    sampleAt(1.0, {{10, -500}, {2, 7}});
    sampleAt(2.0, {{10, 1500}, {2, 7}});
    sampleAt(3.0, {{10, 500}, {2, 7}});
    const auto speed = trend::plotPoints(trend, 0, trend.view(), 100);
    ASSERT_EQ(speed.size(), 3u);
    EXPECT_DOUBLE_EQ(speed[0].value, 0.0);
    EXPECT_DOUBLE_EQ(speed[1].value, 1.0);
    EXPECT_DOUBLE_EQ(speed[2].value, 0.5);
    for (const auto& p : trend::plotPoints(trend, 1, trend.view(), 100))
        EXPECT_DOUBLE_EQ(p.value, 0.5) << "a flat trace sits in the middle";
}

}  // namespace
}  // namespace vantrel::test
