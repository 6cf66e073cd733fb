// The output blocks: analog outputs, the frequency/digital output in both modes, the relays and
// the two thresholds, the last three over several ticks since they remember their state.
#include "EmulationFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::test {
namespace {

// Output n is linked through tag 80+n to tag 300, and its status 167+n is preset to 1234, so a
// case that writes nothing would show as 1234. The cases show full scale as 4095 for source and
// gain 10000: 5000 gives 2047.5, stored as 2048, and 3000 gives 1228.5, stored as 1228, each going
// to the even neighbour. Bias 10000 alone gives 4095, and results stay within ±4095.
TEST(AnalogOutput, WorkedNumbersRoundHalfToEvenWithinFullScale)
{
    struct Case {
        const char* what;
        std::int32_t source, gain, bias, absolute;
        std::int32_t status;
    };
    const Case cases[] = {
        {"full scale", 10000, 10000, 0, 0, 4095},
        {"2047.5 stores 2048", 5000, 10000, 0, 0, 2048},
        {"-2047.5 stores -2048", -5000, 10000, 0, 0, -2048},
        {"1228.5 stores 1228", 3000, 10000, 0, 0, 1228},
        {"-1228.5 stores -1228", -3000, 10000, 0, 0, -1228},
        {"Absolute Value: -5000 gives 2048", -5000, 10000, 0, 1, 2048},
        {"three times full scale stores 4095", 30000, 10000, 0, 0, 4095},
        {"minus three times full scale stores -4095", -30000, 10000, 0, 0, -4095},
        {"Bias alone", 0, 0, 10000, 0, 4095},
        {"half gain, quarter bias", 10000, 5000, 2500, 0, 3071},  // 3071.25
        {"extreme source and gain", kInt32Max, kInt32Max, kInt32Max, 0, 4095},
        {"extreme negative with Absolute Value", kInt32Min, kInt32Max, 0, 1, 4095},
    };
    for (const Case& c : cases) {
        for (int n = 1; n <= 2; ++n) {
            EmulationFixture f;
            // For output 2, the Gain, Bias, Absolute Value and status are at 84, 86, 88 and 169. A
            // fresh fixture for each output keeps one run from affecting the next.
            f.set({{80 + n, 300}, {300, c.source}, {82 + n, c.gain}, {84 + n, c.bias}, {86 + n, c.absolute},
                   {167 + n, 1234}});
            f.emulator.EmulateAnalogOutput(n);
            EXPECT_EQ(f.value(167 + n), c.status) << c.what << ", output " << n;
        }
    }
}

// Here full scale is 2000 for source and gain 10000, and the result is not cut to 16 bits: 32767
// at gain 200000 gives 131068, and Bias 10000 adds 2000, which makes 133068. Modes 0 and 2 both
// take this path, and status 170 starts at 77 so a missing write shows.
TEST(FreqDigitalOutput, FrequencyModeUsesTheMagnitudeRoundsAndSaturates)
{
    struct Case {
        const char* what;
        std::int32_t mode, source, gain, bias, absolute;
        std::int32_t status;
    };
    const Case cases[] = {
        {"full scale", 0, 10000, 10000, 0, 0, 2000},
        {"magnitude whatever Absolute Value holds", 0, -10000, 10000, 0, 0, 2000},
        {"Mode 2 is frequency", 2, -10000, 10000, 0, 1, 2000},
        {"Bias", 0, 0, 10000, 5000, 0, 1000},
        {"0.4 Hz stores 0", 0, 2, 10000, 0, 0, 0},
        {"0.6 Hz stores 1", 0, 3, 10000, 0, 0, 1},
        {"not limited to 16 bits", 0, 32767, 200000, 10000, 0, 133068},
        {"beyond 32 bits saturates high", 0, kInt32Max, kInt32Max, 0, 0, kInt32Max},
        {"beyond 32 bits saturates low", 0, kInt32Max, kInt32Min, 0, 0, kInt32Min},
    };
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{89, 300}, {300, c.source}, {90, c.mode}, {91, c.absolute}, {95, c.gain}, {96, c.bias}, {170, 77}});
        f.emulator.EmulateFreqDigitalOutput();
        EXPECT_EQ(f.value(170), c.status) << c.what;
    }
}

// One run of a stateful output: the source value of each tick and the status after it.
struct Step {
    std::int32_t source;
    std::int32_t status;
};

// One case list serves both the digital mode and the relays. statusBefore is written to the status
// tag before the first tick, so a case can start ON, OFF or at a value set by hand.
struct SequenceCase {
    const char* what;
    std::int32_t onValue, offValue, invert, absolute;
    std::int32_t statusBefore;
    std::vector<Step> steps;
};

// Mode 1 stores -1 for ON and 0 for OFF. With On 1000 and Off 500, 1200 turns it ON, 700 keeps it
// ON, 400 turns it OFF, 700 keeps it OFF and 1000 turns it ON again. Invert 1 swaps the stored
// values, while Invert 2 behaves as Invert 0.
TEST(FreqDigitalOutput, DigitalModeKeepsItsStateBetweenTheLevels)
{
    const SequenceCase cases[] = {
        {"On above Off", 1000, 500, 0, 0, 0, {{1200, -1}, {700, -1}, {700, -1}, {400, 0}, {700, 0}, {1000, -1}}},
        {"Invert 1 stores the inverted state", 1000, 500, 1, 0, -1,
         {{1200, 0}, {700, 0}, {700, 0}, {400, -1}, {700, -1}, {500, -1}, {1000, 0}}},
        {"On below Off: the sense reverses", 500, 1000, 0, 0, 0, {{400, -1}, {700, -1}, {1000, 0}, {700, 0}}},
        {"equal levels: at or above is OFF", 500, 500, 0, 0, -1, {{500, 0}, {499, -1}, {500, 0}}},
        {"Absolute Value turns -1200 ON", 1000, 500, 0, 1, 0, {{-1200, -1}, {-400, 0}}},
        {"without Absolute Value -1200 is OFF", 1000, 500, 0, 0, -1, {{-1200, 0}}},
        {"a non-zero status reads as ON", 1000, 500, 0, 0, 5, {{700, -1}}},
        {"Invert 2 does not invert", 1000, 500, 2, 0, 0, {{1200, -1}, {400, 0}}},
    };
    for (const SequenceCase& c : cases) {
        EmulationFixture f;
        f.set({{89, 300}, {90, 1}, {91, c.absolute}, {92, c.onValue}, {93, c.offValue}, {94, c.invert},
               {170, c.statusBefore}});
        for (const Step& step : c.steps) {
            f.set({{300, step.source}});
            f.emulator.EmulateFreqDigitalOutput();
            EXPECT_EQ(f.value(170), step.status) << c.what << ", source " << step.source;
        }
    }
}

// A relay writes only when a level is reached. With On 1000 and Off 500, 1000 writes 1 and 500
// writes 0, while 600 or 999 writes nothing, so a status of 7 set by hand stays 7 until the source
// reaches 1000.
TEST(RelayOutput, EnergizesAtOnDeEnergizesAtOffAndWritesNothingBetween)
{
    const SequenceCase cases[] = {
        {"On above Off", 1000, 500, 0, 0, 0, {{1000, 1}, {600, 1}, {500, 0}, {600, 0}, {999, 0}, {5000, 1}}},
        {"On below Off", 500, 1000, 0, 0, 0, {{400, 1}, {700, 1}, {1000, 0}, {700, 0}, {500, 1}}},
        {"between the levels a hand-set status stays", 1000, 500, 0, 0, 7, {{700, 7}, {1000, 1}}},
        {"Absolute Value", 1000, 500, 0, 1, 0, {{-1000, 1}, {-600, 1}, {-500, 0}}},
        {"without Absolute Value", 1000, 500, 0, 0, 1, {{-1000, 0}}},
    };
    for (const SequenceCase& c : cases) {
        for (int n = 1; n <= 3; ++n) {
            EmulationFixture f;
            // Relay n uses link 68+n, Absolute Value 71+n, On 74+n, Off 77+n and status 164+n.
            f.set({{68 + n, 300}, {71 + n, c.absolute}, {74 + n, c.onValue}, {77 + n, c.offValue},
                   {164 + n, c.statusBefore}});
            for (const Step& step : c.steps) {
                f.set({{300, step.source}});
                f.emulator.EmulateRelayOutput(n);
                EXPECT_EQ(f.value(164 + n), step.status) << c.what << ", relay " << n << ", source " << step.source;
            }
        }
    }
}

TEST(Threshold, WritesTheOutputOnlyAtAChangeOfState)
{
    struct ThresholdStep {
        std::int32_t input;
        std::int32_t greaterThan;
        std::int32_t output;
        bool on;
    };
    // T 100, H 10; Less Than or Equal 111; the output starts at 42.
    const ThresholdStep steps[] = {
        {110, 555, 42, false},   // not above 110: stays OFF, nothing written
        {111, 555, 555, true},   // turns ON
        {111, 777, 555, true},   // an edited Greater Than waits for the next change
        {91, 777, 555, true},    // above 90: stays ON
        {90, 777, 111, false},   // turns OFF
        {-111, 777, 777, true},  // the magnitude counts
        {-90, 777, 111, false},
    };
    // Threshold 1 uses tags 177 to 182 and threshold 2 uses 183 to 188, in this order: input, T,
    // H, the Less Than or Equal value, the Greater Than value and the output.
    for (int n = 1; n <= 2; ++n) {
        EmulationFixture f;
        const int b = n == 1 ? 177 : 183;
        const int other = n == 1 ? 183 : 177;
        // The other threshold turns ON at the first tick and stays ON: each keeps its own state.
        f.set({{b + 1, 100}, {b + 2, 10}, {b + 3, 111}, {b + 5, 42}, {other, 5000}, {other + 4, 9}});
        for (const ThresholdStep& s : steps) {
            f.set({{b, s.input}, {b + 4, s.greaterThan}});
            // Both thresholds run at every step, so any state shared between them would show in
            // the other one's flag or output.
            f.emulator.EmulateThreshold(1);
            f.emulator.EmulateThreshold(2);
            EXPECT_EQ(f.value(b + 5), s.output) << "threshold " << n << ", input " << s.input;
            EXPECT_EQ(f.emulator.thresholdState()[static_cast<std::size_t>(n - 1)], s.on);
            EXPECT_TRUE(f.emulator.thresholdState()[n == 1 ? 1 : 0]);
            EXPECT_EQ(f.value(other + 5), 9);
        }
    }
}

// With H 0 both levels are 100. An input of 100 is not above T, so tag 182 stays at 0. 101 turns
// it ON and writes 1 from tag 181. 100 is then at T - H, so it turns OFF and writes -1 from tag
// 180.
TEST(Threshold, ZeroHysteresisSwitchesAtTheLevel)
{
    EmulationFixture f;
    f.set({{178, 100}, {179, 0}, {180, -1}, {181, 1}});
    const Step steps[] = {{100, 0}, {101, 1}, {101, 1}, {100, -1}, {101, 1}};
    for (const Step& s : steps) {
        f.set({{177, s.source}});
        f.emulator.EmulateThreshold(1);
        EXPECT_EQ(f.value(182), s.status) << s.source;
    }
}

}  // namespace
}  // namespace vantrel::test
