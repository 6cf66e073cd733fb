// The timer block: counting, reset, the output's comparison, nothing online; and the glue that
// switches the one-second timer, over a fake timer that counts every start.
#include "EmulationFixture.h"
#include "emulation/TimerBlock.h"
#include "emulation/TimerEmulation.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Tags of the timer block's records. The fixture gives Less Or Equal -1 and Greater Than 1 so the
// two results differ, and gives Output 9, which matches neither, so a refresh that leaves Output
// alone shows up.
constexpr int kReset = 311, kThreshold = 312, kLessOrEqual = 313, kGreaterThan = 314, kOutput = 315,
              kResetInvert = 365, kTimer = 428;

struct TimerBlockTest : ::testing::Test, EmulationFixture {
    TimerBlockTest() { set({{kThreshold, 100}, {kLessOrEqual, -1}, {kGreaterThan, 1}, {kOutput, 9}}); }
};

// With the fixture's records, onRefresh offline returns true, so the block runs. Each onSecond
// then adds 10 until the timer reaches 2400 at second 240, and it holds there for the last five
// seconds.
TEST_F(TimerBlockTest, CountsByTenEachSecondUpTo2400AndHolds)
{
    ASSERT_TRUE(TimerBlock::onRefresh(model, false));
    for (int second = 1; second <= 245; ++second) {
        TimerBlock::onSecond(model, false);
        ASSERT_EQ(value(kTimer), std::min(second * 10, 2400)) << second;
    }
}

TEST_F(TimerBlockTest, AValueSetByHandStepsOnceMoreFromBelow2400)
{
    struct Case {
        std::int32_t from, afterThreeSeconds;
    };
    // From 2395 the first second adds 10 to reach 2405, past the cap, and later seconds hold. From
    // -5 all three seconds add, giving 5, 15 and 25. A value at or above 2400 never moves.
    const Case cases[] = {{2395, 2405}, {2390, 2400}, {2400, 2400}, {2405, 2405}, {-5, 25}};
    for (const Case& c : cases) {
        set({{kTimer, c.from}});
        for (int second = 0; second < 3; ++second)
            TimerBlock::onSecond(model, false);
        EXPECT_EQ(value(kTimer), c.afterThreeSeconds) << c.from;
    }
}

TEST_F(TimerBlockTest, ResetHoldsAtZeroWhenResetAndInvertDiffer)
{
    struct Case {
        std::int32_t reset, invert;
        bool runs;
    };
    // The block runs when Reset equals Reset Invert as numbers, not as truth values: 2 and 0 hold,
    // 2 and 2 run. While held the timer is 0, which is not above Threshold 0, so Output takes Less
    // Or Equal.
    const Case cases[] = {{0, 0, true}, {1, 1, true}, {1, 0, false}, {0, 1, false}, {2, 0, false}, {2, 2, true}};
    for (const Case& c : cases) {
        set({{kReset, c.reset}, {kResetInvert, c.invert}, {kTimer, 550}, {kThreshold, 0}});
        EXPECT_EQ(TimerBlock::onRefresh(model, false), c.runs) << c.reset << "/" << c.invert;
        EXPECT_EQ(value(kTimer), c.runs ? 550 : 0);
        EXPECT_EQ(value(kOutput), c.runs ? 1 : -1) << "Less Than or Equal while held at 0 with Threshold 0";
    }
}

TEST_F(TimerBlockTest, OutputIsGreaterThanOnlyAboveTheThreshold)
{
    struct Case {
        std::int32_t timer;
        std::int32_t output;
    };
    // The comparison is strict: 100 against Threshold 100 still gives Less Or Equal.
    const Case cases[] = {{99, -1}, {100, -1}, {101, 1}, {110, 1}, {-200, -1}};
    for (const Case& c : cases) {
        set({{kTimer, c.timer}, {kOutput, 9}});
        TimerBlock::onRefresh(model, false);
        EXPECT_EQ(value(kOutput), c.output) << c.timer;
    }
}

TEST_F(TimerBlockTest, OnlineNothingChangesTheSecondIncluded)
{
    set({{kReset, 1}, {kTimer, 300}});
    // Online, onRefresh returns false whatever Reset holds, and neither it nor onSecond writes the
    // timer or Output.
    EXPECT_FALSE(TimerBlock::onRefresh(model, true));
    set({{kReset, 0}});
    EXPECT_FALSE(TimerBlock::onRefresh(model, true));
    TimerBlock::onSecond(model, true);
    EXPECT_EQ(value(kTimer), 300);
    EXPECT_EQ(value(kOutput), 9);
}

// A timer that only counts what it was asked.
class FakeSecondTimer : public RepeatingTimer {
public:
    // The log lives in the fixture, so the test can read it after the glue owns the fake. Its tick
    // field keeps the glue's handler, so the test can fire a second by hand.
    struct Log {
        int starts = 0;
        int stops = 0;
        bool active = false;
        std::function<void()> tick;
    };
    explicit FakeSecondTimer(Log& log) : log_(log) {}
    void start() override { ++log_.starts; log_.active = true; }
    void stop() override { ++log_.stops; log_.active = false; }
    bool isActive() const override { return log_.active; }
    void setTickHandler(std::function<void()> handler) override { log_.tick = std::move(handler); }

private:
    Log& log_;
};

struct TimerGlueTest : TimerBlockTest {
    FakeSecondTimer::Log timer;
    // timer is declared before glue, so it is constructed first and destroyed after the fake that
    // refers to it.
    TimerEmulation glue{model, std::make_unique<FakeSecondTimer>(timer)};
};

TEST_F(TimerGlueTest, CreatedOffAndStartedOnlyWhenNotRunning)
{
    EXPECT_FALSE(timer.active);
    EXPECT_EQ(timer.starts, 0);
    for (int refresh = 0; refresh < 4; ++refresh)
        glue.refresh(false);
    EXPECT_TRUE(timer.active);
    EXPECT_EQ(timer.starts, 1);  // a running second is never begun again

    // Each tick runs the handler the glue installed, adding 10 to the timer per call.
    timer.tick();
    timer.tick();
    EXPECT_EQ(value(kTimer), 20);
}

TEST_F(TimerGlueTest, OffUnderResetAndOnlineAndOnAgainAfter)
{
    struct Step {
        bool online;
        std::int32_t reset;
        bool active;
        int starts;
    };
    // Reset 1 or going online stops the timer without a start. Starts rise only when a refresh
    // finds the timer stopped and the block may run: on leaving reset and on going back offline.
    const Step steps[] = {
        {false, 0, true, 1}, {false, 1, false, 1}, {false, 1, false, 1}, {false, 0, true, 2},
        {true, 0, false, 2}, {true, 0, false, 2},  {false, 0, true, 3},
    };
    for (const Step& s : steps) {
        set({{kReset, s.reset}});
        glue.refresh(s.online);
        EXPECT_EQ(timer.active, s.active) << s.online << "/" << s.reset;
        EXPECT_EQ(timer.starts, s.starts) << s.online << "/" << s.reset;
    }
}

TEST_F(TimerGlueTest, ASecondAfterGoingOnlineCountsNothing)
{
    // The tick handler checks the online state itself when it fires. A second delivered before the
    // next refresh has stopped the timer therefore still counts nothing.
    glue.refresh(false);
    set({{kTimer, 40}});
    fakes.online.online = true;  // online before the next refresh switches the timer off
    timer.tick();
    EXPECT_EQ(value(kTimer), 40);
    fakes.online.online = false;
    timer.tick();
    EXPECT_EQ(value(kTimer), 50);
}

}  // namespace
}  // namespace vantrel::test
