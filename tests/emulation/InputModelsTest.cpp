// The input blocks: analog inputs (scaled, limited, truncated), digital inputs (copied), and the
// frequency input (scaled, limited, rounded half to even).
#include "EmulationFixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Each row drives both the analog and the frequency suites. The rows show that c0 and c1 are the
// status readings taken as 0% and 100%: a unipolar input maps them to Bias and Gain, and a bipolar
// one maps -c1..c1 to -Gain..Gain. stored is what the destination must hold afterwards. The
// frequency rows leave polarity at 0.
struct ScaledInputCase {
    const char* what;
    std::int32_t polarity;  // analog inputs only
    std::int32_t c0, c1, bias, gain;
    std::int32_t status;
    std::int32_t invert;  // Invert, or Sign for the frequency input
    std::int32_t destMin, destMax;
    std::int32_t stored;
};

// gtest calls this to print a parameter, so a failing row is named by its what text instead of a
// dump of its fields.
void PrintTo(const ScaledInputCase& c, std::ostream* os) { *os << c.what; }

// No row expects 4242, so an instance that writes nothing shows up as a failure.
constexpr int kUntouched = 4242;  // what a destination holds before the model runs

class AnalogInputTest : public ::testing::TestWithParam<ScaledInputCase> {};

TEST_P(AnalogInputTest, EveryInstanceStoresTheLimitedTruncatedResult)
{
    // One row is applied to all five instances, each writing to its own destination, 301 to 305.
    const ScaledInputCase& c = GetParam();
    EmulationFixture f;
    for (int n = 1; n <= 5; ++n) {
        const int dest = 300 + n;
        // The plain table gives every tag -32768..32767, so the row's limits replace them on the
        // destination only.
        ParamRecord& d = f.at(dest);
        d.Min = c.destMin;
        d.Max = c.destMax;
        d.Value = kUntouched;
        // Each setting sits at a fixed offset from the instance number. Instance 2 takes its
        // destination link from tag 24, Polarity 29, c0 39, c1 44, Bias 49, Gain 54, status 140
        // and Invert 345.
        f.set({{22 + n, dest}, {27 + n, c.polarity}, {37 + n, c.c0}, {42 + n, c.c1}, {47 + n, c.bias},
               {52 + n, c.gain}, {138 + n, c.status}, {343 + n, c.invert}});
        // Runs one instance's formula directly rather than the whole tick.
        f.emulator.EmulateAnalogInput(n);
        EXPECT_EQ(f.value(dest), c.stored) << "input " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, AnalogInputTest,
    ::testing::Values(
        // Unipolar 0..4095, Bias 0, Gain 10000.
        ScaledInputCase{"2048 is 5001.22", 0, 0, 4095, 0, 10000, 2048, 0, kInt32Min, kInt32Max, 5001},
        ScaledInputCase{"below 0% gives Bias", 0, 0, 4095, 0, 10000, -5, 0, kInt32Min, kInt32Max, 0},
        ScaledInputCase{"above 100% gives Gain", 0, 0, 4095, 0, 10000, 5000, 0, kInt32Min, kInt32Max, 10000},
        ScaledInputCase{"inverted", 0, 0, 4095, 0, 10000, 2048, 1, kInt32Min, kInt32Max, -5001},
        ScaledInputCase{"inverted into Min 0", 0, 0, 4095, 0, 10000, 2048, 1, 0, 32767, 0},
        ScaledInputCase{"Invert 2 does not invert", 0, 0, 4095, 0, 10000, 2048, 2, kInt32Min, kInt32Max, 5001},
        ScaledInputCase{"Bias below 0% point", 0, 100, 4095, -700, 10000, 99, 0, kInt32Min, kInt32Max, -700},
        ScaledInputCase{"with Bias: (50/100)*(1000-200)+200", 0, 0, 100, 200, 1000, 50, 0, kInt32Min, kInt32Max,
                        600},
        // Bipolar, c0 0, c1 2047, Gain 10000: Bias plays no part.
        ScaledInputCase{"bipolar -2048 gives -Gain", 1, 0, 2047, 0, 10000, -2048, 0, kInt32Min, kInt32Max, -10000},
        ScaledInputCase{"bipolar 1000 is 4885.19", 1, 0, 2047, 0, 10000, 1000, 0, kInt32Min, kInt32Max, 4885},
        ScaledInputCase{"bipolar -1000 truncates toward zero", 1, 0, 2047, 0, 10000, -1000, 0, kInt32Min, kInt32Max,
                        -4885},
        ScaledInputCase{"bipolar ignores Bias", 1, 0, 2047, 3000, 10000, 1000, 0, kInt32Min, kInt32Max, 4885},
        ScaledInputCase{"bipolar at c1", 1, 0, 2047, 0, 10000, 2047, 0, kInt32Min, kInt32Max, 10000},
        ScaledInputCase{"Polarity 5 is bipolar", 5, 0, 2047, 0, 10000, -2047, 0, kInt32Min, kInt32Max, -10000},
        // Truncation of both signs: 12.9 and -12.9.
        ScaledInputCase{"12.9 stores 12", 1, 0, 10, 0, 129, 1, 0, kInt32Min, kInt32Max, 12},
        ScaledInputCase{"-12.9 stores -12", 1, 0, 10, 0, 129, -1, 0, kInt32Min, kInt32Max, -12},
        ScaledInputCase{"-12.9 inverted stores 12", 1, 0, 10, 0, 129, -1, 1, kInt32Min, kInt32Max, 12},
        // Limits are compared before converting and stored exactly.
        ScaledInputCase{"above Max stores Max", 0, 0, 4095, 0, 10000, 4095, 0, -7777, 7777, 7777},
        ScaledInputCase{"4.5 under Min 5 stores 5", 0, 0, 10, 0, 9, 5, 0, 5, 100, 5},
        ScaledInputCase{"-4.5 over Max -5 stores -5", 0, 0, 10, 0, 9, 5, 1, -100, -5, -5},
        ScaledInputCase{"Gain beyond 32 bits of difference", 0, 0, 10, kInt32Min, kInt32Max, 5, 0, kInt32Min,
                        kInt32Max, 0}));

// Input n copies tag n+14 when its status at 131+n is exactly 1, and tag n+7 for any other status.
// The stored values lie outside the destination's range and are still written as they are.
TEST(DigitalInput, StatusOneWritesClosedAnythingElseOpenUnlimited)
{
    struct Case {
        std::int32_t status;
        std::int32_t stored;
    };
    const Case cases[] = {{1, 70000}, {0, -60000}, {2, -60000}, {-1, -60000}};
    for (const Case& c : cases) {
        // A fresh fixture for each status keeps one status's writes out of the next.
        EmulationFixture f;
        for (int n = 1; n <= 7; ++n) {
            const int dest = 300 + n;  // a plain number: -32768 to 32767, and the values lie outside
            f.set({{n, dest}, {n + 7, -60000}, {n + 14, 70000}, {131 + n, c.status}});
            f.emulator.EmulateDigitalInput(n);
            EXPECT_EQ(f.value(dest), c.stored) << "input " << n << " status " << c.status;
        }
    }
}

class FreqInputTest : public ::testing::TestWithParam<ScaledInputCase> {};

// The frequency input has a single instance. Its settings sit at fixed tags: link 63, c0 64, c1
// 65, Bias 66, Gain 67, status 164 and Sign 349.
TEST_P(FreqInputTest, StoresTheLimitedResultRoundedHalfToEven)
{
    const ScaledInputCase& c = GetParam();
    EmulationFixture f;
    ParamRecord& d = f.at(300);
    d.Min = c.destMin;
    d.Max = c.destMax;
    d.Value = kUntouched;
    f.set({{63, 300}, {64, c.c0}, {65, c.c1}, {66, c.bias}, {67, c.gain}, {164, c.status}, {349, c.invert}});
    // Worked: status 5 of 10 with Gain 5 is 2.5, which rounds to the even 2. With Gain 7 it is
    // 3.5, which rounds to 4. Sign 1 gives -2 and -4, so the rounding is the same on both sides of
    // zero.
    f.emulator.EmulateFreqInput();
    EXPECT_EQ(f.value(300), c.stored);
}

// Status 60000 lies past c1 10000 and so gives Gain 10000. Under Max 9999 that becomes 9999. Only
// Sign 1 negates: Sign 2 leaves 3.5 to round to 4.
INSTANTIATE_TEST_SUITE_P(
    WorkedNumbers, FreqInputTest,
    ::testing::Values(
        ScaledInputCase{"2.5 stores 2", 0, 0, 10, 0, 5, 5, 0, kInt32Min, kInt32Max, 2},
        ScaledInputCase{"3.5 stores 4", 0, 0, 10, 0, 7, 5, 0, kInt32Min, kInt32Max, 4},
        ScaledInputCase{"Sign 1: -2.5 stores -2", 0, 0, 10, 0, 5, 5, 1, kInt32Min, kInt32Max, -2},
        ScaledInputCase{"Sign 1: -3.5 stores -4", 0, 0, 10, 0, 7, 5, 1, kInt32Min, kInt32Max, -4},
        ScaledInputCase{"2.6 stores 3", 0, 0, 10, 0, 13, 2, 0, kInt32Min, kInt32Max, 3},
        ScaledInputCase{"preset span, 5000 Hz", 0, 0, 10000, 0, 10000, 5000, 0, kInt32Min, kInt32Max, 5000},
        ScaledInputCase{"below 0% gives Bias", 0, 100, 10000, -300, 10000, 50, 0, kInt32Min, kInt32Max, -300},
        ScaledInputCase{"above 100% gives Gain", 0, 0, 10000, 0, 10000, 60000, 0, kInt32Min, kInt32Max, 10000},
        ScaledInputCase{"above Max stores Max", 0, 0, 10000, 0, 10000, 60000, 0, 0, 9999, 9999},
        ScaledInputCase{"4.5 under Min 5 stores 5", 0, 0, 10, 0, 9, 5, 0, 5, 100, 5},
        ScaledInputCase{"Sign 2 does not negate", 0, 0, 10, 0, 7, 5, 2, kInt32Min, kInt32Max, 4}));

}  // namespace
}  // namespace vantrel::test
