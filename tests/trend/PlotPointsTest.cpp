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
