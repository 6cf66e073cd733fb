// The loop and logic blocks: each computes its outputs from the present table in one step, with
// 64-bit sums that saturate when stored; min/max keeps its peaks in the table.
#include "EmulationFixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Tag 352 is 350 minus 351, worked out wide and clamped when stored. For example, INT32_MAX - (-1)
// stores INT32_MAX.
TEST(AuxPI, ErrorIsSetpointMinusFeedbackSaturated)
{
    struct Case {
        std::int32_t setpoint, feedback, error;
    };
    const Case cases[] = {{100, 30, 70}, {30, 100, -70}, {kInt32Max, -1, kInt32Max}, {kInt32Min, 1, kInt32Min},
                          {kInt32Min, kInt32Min, 0}};
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{350, c.setpoint}, {351, c.feedback}});
        f.emulator.EmulateAuxPI();
        EXPECT_EQ(f.value(352), c.error) << c.setpoint << " - " << c.feedback;
    }
}

// The rows match mode = 2 x MSB + LSB. Mode 0 takes the velocity output at tag 205, mode 1 the
// torque reference at 97, and modes 2, 3 and any other mode demand 0. The final demand is demand +
// aux, capped by the positive limit when the sum is positive and floored by the negative limit
// when it is negative, and 0 is left as it is. The error is the final demand minus the feedback.
TEST(CurrentLoop, DemandBySumLimitedBySignThenError)
{
    struct Case {
        const char* what;
        std::int32_t msb, lsb, torqueRef, velOutput, aux, posLimit, negLimit, feedback;
        std::int32_t demand, finalDemand, error;
    };
    const Case cases[] = {
        {"mode 0 takes the velocity loop", 0, 0, 300, 120, 0, 1000, -1000, 20, 120, 120, 100},
        {"mode 1 takes the torque reference", 0, 1, 300, 120, 0, 1000, -1000, 20, 300, 300, 280},
        {"mode 2 demands nothing", 1, 0, 300, 120, 0, 1000, -1000, 20, 0, 0, -20},
        {"mode 3 demands nothing", 1, 1, 300, 120, 5, 1000, -1000, 0, 0, 5, 5},
        {"mode 256 is no 8-bit mode", 128, 0, 300, 120, 0, 1000, -1000, 0, 0, 0, 0},
        {"mode -1 is no 8-bit mode", -1, 1, 300, 120, 0, 1000, -1000, 0, 0, 0, 0},
        {"mode 1 from MSB 1, LSB -1", 1, -1, 300, 120, 0, 1000, -1000, 0, 300, 300, 300},
        {"50 + 200 over limit 150", 0, 1, 200, 0, 50, 150, -150, 0, 200, 150, 150},
        {"-50 - 150 under limit -150", 0, 1, -150, 0, -50, 150, -150, 10, -150, -150, -160},
        {"0 stays 0 whatever the limits", 0, 1, 100, 0, -100, -5, 5, 0, 100, 0, 0},
        {"positive sum over a negative limit", 0, 1, 10, 0, 0, -5, -20, 0, 10, -5, -5},
        {"negative sum under a positive limit", 0, 1, -10, 0, 0, 50, 5, 0, -10, 5, 5},
        {"the negative limit is not negated", 0, 1, -100, 0, 0, 150, 150, 0, -100, 150, 150},
        {"sums beyond 32 bits", 0, 1, kInt32Max, 0, kInt32Max, kInt32Max, kInt32Min, kInt32Min, kInt32Max,
         kInt32Max, kInt32Max},
    };
    for (const Case& c : cases) {
        EmulationFixture f;
        // Tag 111 starts at 999, so a mode that demands nothing must write 0 over it.
        f.set({{109, c.msb}, {110, c.lsb}, {97, c.torqueRef}, {205, c.velOutput}, {98, c.aux}, {99, c.posLimit},
               {100, c.negLimit}, {102, c.feedback}, {111, 999}});
        f.emulator.EmulateCurrentLoop();
        EXPECT_EQ(f.value(111), c.demand) << c.what;
        EXPECT_EQ(f.value(101), c.finalDemand) << c.what;
        EXPECT_EQ(f.value(103), c.error) << c.what;
    }
}

// Tags 336 and 333 take the negated offsets, saturated. Tag 337 negates 336 again, so INT32_MIN
// gives INT32_MAX and then -INT32_MAX. The angle at 328 takes the setpoint only when enable is 1
// and open loop is 1; otherwise it is written 0 over its starting 55.
TEST(FieldLoop, FeedbacksFromTheOffsetsAndTheAngleOnlyInOpenLoop)
{
    struct Case {
        std::int32_t ifbOffset, vfbOffset, enable, openLoop, setpoint;
        std::int32_t iFeedback, iFiltered, vFeedback, vFiltered, angle;
    };
    const Case cases[] = {
        {25, 30, 1, 1, 400, -25, 25, -30, -30, 400},
        {25, 30, 1, 0, 400, -25, 25, -30, -30, 0},
        {-7, -8, 0, 1, 400, 7, -7, 8, 8, 0},
        {0, 0, 2, 1, 400, 0, 0, 0, 0, 0},
        {kInt32Min, kInt32Min, 1, 1, -1, kInt32Max, -kInt32Max, kInt32Max, kInt32Max, -1},
    };
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{342, c.ifbOffset}, {343, c.vfbOffset}, {331, c.enable}, {329, c.openLoop}, {330, c.setpoint},
               {328, 55}});
        f.emulator.EmulateFieldLoop();
        EXPECT_EQ(f.value(336), c.iFeedback) << c.ifbOffset;
        EXPECT_EQ(f.value(337), c.iFiltered) << c.ifbOffset;
        EXPECT_EQ(f.value(333), c.vFeedback) << c.vfbOffset;
        EXPECT_EQ(f.value(334), c.vFiltered) << c.vfbOffset;
        EXPECT_EQ(f.value(328), c.angle) << c.enable << "/" << c.openLoop;
    }
}

// Select 0 takes AFB, 1 takes TFB, and any other value takes EFB, each minus the offset at tag
// 130. The error is 5000 minus the feedback just stored, so the old 1 at tag 193 plays no part.
TEST(VelocityLoop, FeedbackBySelectThenErrorFromTheNewFeedback)
{
    struct Case {
        std::int32_t select, feedback, error;
    };
    // AFB 1000, TFB 2000, EFB 3000, offset 100, final demand 5000.
    const Case cases[] = {{0, 900, 4100}, {1, 1900, 3100}, {2, 2900, 2100}, {7, 2900, 2100}, {-1, 2900, 2100}};
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{197, c.select}, {194, 1000}, {195, 2000}, {196, 3000}, {130, 100}, {129, 5000}, {193, 1}});
        f.emulator.EmulateVelocityLoop();
        EXPECT_EQ(f.value(193), c.feedback) << c.select;
        EXPECT_EQ(f.value(192), c.error) << c.select;
    }
}

// Link k reads its source tag from 364 + 2k and its destination tag from 365 + 2k, and clamps the
// copy to the destination's Min and Max.
TEST(InternalLinks, CopyLimitedToTheDestination)
{
    struct Case {
        std::int32_t source;
        std::int32_t stored;
    };
    // Destination limits -50 to 80.
    const Case cases[] = {{81, 80}, {80, 80}, {-50, -50}, {-51, -50}, {0, 0}, {kInt32Max, 80}, {kInt32Min, -50}};
    for (int k = 1; k <= 20; ++k) {
        for (const Case& c : cases) {
            EmulationFixture f;
            ParamRecord& dest = f.at(301);
            dest.Min = -50;
            dest.Max = 80;
            f.set({{364 + 2 * k, 300}, {365 + 2 * k, 301}, {300, c.source}});
            f.emulator.EmulateInternalLinks();
            EXPECT_EQ(f.value(301), c.stored) << "link " << k << ", source " << c.source;
        }
    }
}

// The source link is at tag 412, Reset at 413, and max, min and difference at 414, 415 and 416.
// The first Reset replaces the starting 20, -20 and 1. After that, each tick widens the peaks from
// the values stored in the table.
TEST(MinMax, ResetZeroesThenPeaksFollowTheSource)
{
    struct MinMaxStep {
        std::int32_t reset, source;
        std::int32_t max, min, difference;
    };
    const MinMaxStep steps[] = {
        {1, 50, 0, 0, 0}, {1, -50, 0, 0, 0},  // zeroed on every tick while Reset is 1
        {0, -5, 0, -5, 5}, {0, 7, 7, -5, 12}, {0, 3, 7, -5, 12}, {0, -9, 7, -9, 16},
        {2, 8, 8, -9, 17},  // only 1 resets
        {1, 8, 0, 0, 0},
    };
    EmulationFixture f;
    f.set({{412, 300}, {414, 20}, {415, -20}, {416, 1}});
    for (const MinMaxStep& s : steps) {
        f.set({{413, s.reset}, {300, s.source}});
        f.emulator.EmulateMinMax();
        EXPECT_EQ(f.value(414), s.max) << s.source;
        EXPECT_EQ(f.value(415), s.min) << s.source;
        EXPECT_EQ(f.value(416), s.difference) << s.source;
    }
}

// The peaks are read from the table, so 5 keeps both extremes. Their difference, 2^32 - 1,
// saturates to INT32_MAX.
TEST(MinMax, PeaksStartFromTheTableAndTheDifferenceSaturates)
{
    EmulationFixture f;
    f.set({{412, 300}, {300, 5}, {414, kInt32Max}, {415, kInt32Min}});
    f.emulator.EmulateMinMax();
    EXPECT_EQ(f.value(414), kInt32Max);
    EXPECT_EQ(f.value(415), kInt32Min);
    EXPECT_EQ(f.value(416), kInt32Max);
}

TEST(MOP, OnlyResetOneWritesTheResetValue)
{
    struct Case {
        std::int32_t reset, output;
    };
    // Only Reset 1 writes the reset value at tag 323 into the output at tag 324. Any other Reset
    // leaves 17, even with the increase and decrease inputs set.
    const Case cases[] = {{0, 17}, {2, 17}, {-1, 17}, {1, 250}};
    for (const Case& c : cases) {
        EmulationFixture f;
        // Increase, Decrease and their times hold values that a ramp would use.
        f.set({{322, c.reset}, {323, 250}, {324, 17}, {316, 1}, {317, 1}, {318, 100}, {319, 100}, {320, 500},
               {321, -500}});
        f.emulator.EmulateMOP();
        EXPECT_EQ(f.value(324), c.output) << c.reset;
    }
}

}  // namespace
}  // namespace vantrel::test
