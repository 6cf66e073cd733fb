// Table content the models must survive: links that name no row, zero calibration spans, levels
// that overlap, and random tables with extreme values. Built with the float-cast-overflow check
// in the sanitizer build, so a double converted outside the integer's range fails here.
#include "EmulationFixture.h"
#include "emulation/SwitchRules.h"
#include "emulation/TimerBlock.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace vantrel::test {
namespace {

// Whole records compared, so a stray write to any field shows.
void expectSameParams(const std::vector<ParamRecord>& expected, const std::vector<ParamRecord>& actual,
                      const std::string& what)
{
    // An ASSERT inside a void helper returns only from the helper, so the caller's loops go on
    // after a size mismatch.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t tag = 0; tag < expected.size(); ++tag) {
        const ParamRecord& a = actual[tag];
        const ParamRecord& e = expected[tag];
        // Every field is compared, not just Value, so a write to the wrong field or row shows. The
        // message gives the tag and its Value before and after.
        EXPECT_TRUE(a.Value == e.Value && a.Min == e.Min && a.Max == e.Max && a.Attributes == e.Attributes &&
                    a.Preset == e.Preset && a.ReadFlag == e.ReadFlag && a.WriteFlag == e.WriteFlag &&
                    a.Name == e.Name)
            << what << ": tag " << tag << " changed (Value " << e.Value << " -> " << a.Value << ")";
    }
}

// One model instance under test: the tag that holds its link, and a call that runs only that
// instance.
struct LinkedInstance {
    const char* name;
    int linkTag;
    std::function<void(Emulator&)> run;
};

TEST(LinkOutsideTheTable, TheInstanceWritesNothing)
{
    // The link tags are 22+n for analog input n, n for digital input n, 63 for the frequency
    // input, 80+n for analog output n, 89 for the frequency/digital output and 68+n for relay n.
    const std::vector<LinkedInstance> instances = {
        {"analog input 2", 24, [](Emulator& e) { e.EmulateAnalogInput(2); }},
        {"digital input 7", 7, [](Emulator& e) { e.EmulateDigitalInput(7); }},
        {"frequency input", 63, [](Emulator& e) { e.EmulateFreqInput(); }},
        {"analog output 1", 81, [](Emulator& e) { e.EmulateAnalogOutput(1); }},
        {"frequency/digital output", 89, [](Emulator& e) { e.EmulateFreqDigitalOutput(); }},
        {"relay 3", 71, [](Emulator& e) { e.EmulateRelayOutput(3); }},
        {"internal link 4 source", 372, [](Emulator& e) { e.EmulateInternalLinks(); }},
        {"internal link 4 destination", 373, [](Emulator& e) { e.EmulateInternalLinks(); }},
    };
    // 65836 is 300 in 16 bits: not taken as 300.
    const std::int32_t outside[] = {-1, 434, 435, 65536 + 300, kInt32Min, kInt32Max};
    // Each instance meets each outside link in a fresh fixture, and the whole table must equal the
    // copy taken before the run.
    for (const LinkedInstance& instance : instances) {
        for (std::int32_t link : outside) {
            EmulationFixture f;
            // Inputs that would write a non-zero value, outputs that would change state.
            f.set({{139 + 1, 4095}, {54, 10000}, {44, 4095}, {21, 5}, {138, 1}, {164, 5000}, {65, 10000}, {67, 10000},
                   {300, 20000}, {83, 10000}, {90, 0}, {95, 10000}, {77, 5}, {80, 1}});
            // Internal link 4 first gets the valid tags 300 and 301, so that only the end replaced
            // by the outside value can stop it.
            f.set({{372, 300}, {373, 301}});
            f.set({{instance.linkTag, link}});
            const std::vector<ParamRecord> before = f.state.Params;
            instance.run(f.emulator);
            expectSameParams(before, f.state.Params, std::string(instance.name) + " -> " + std::to_string(link));
        }
    }
}

// With link 412 at -7 no tracked value is read, yet the block still works on its own rows. With
// Reset 0 it keeps max 30 and min -4 and writes 30 - (-4) = 34 to 416. With Reset 1 it clears all
// three to 0.
TEST(LinkOutsideTheTable, MinMaxStillResetsAndWritesTheDifference)
{
    struct Case {
        std::int32_t reset;
        std::int32_t max, min, difference;
    };
    const Case cases[] = {{0, 30, -4, 34}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{412, -7}, {413, c.reset}, {414, 30}, {415, -4}, {416, 0}});
        f.emulator.EmulateMinMax();
        EXPECT_EQ(f.value(414), c.max);
        EXPECT_EQ(f.value(415), c.min);
        EXPECT_EQ(f.value(416), c.difference);
    }
}

// Link 0 names a real row. Digital input 1 linked to 0 writes -3, the value set at tag 8, into tag
// 0. Analog output 1 takes 5000 from tag 0 at full gain and stores 2048 at tag 168, which is
// 2047.5 rounded.
TEST(LinkValueZero, NamesTheRowOfTagZero)
{
    EmulationFixture f;
    f.set({{0, 5000}, {1, 0}, {8, -3}, {132, 0}});
    f.emulator.EmulateDigitalInput(1);
    EXPECT_EQ(f.value(0), -3);

    f.set({{0, 5000}, {81, 0}, {83, 10000}});
    f.emulator.EmulateAnalogOutput(1);
    EXPECT_EQ(f.value(168), 2048);

    // Every link left at 0, as the virtual operator leaves the inputs: all seven digital inputs
    // write tag 0 in turn, the last one wins, and the zero spans keep the other inputs out.
    EmulationFixture zero;
    zero.set({{0, 7}, {132, 1}, {15, 9}, {14, 33}});
    zero.emulator.runModels();
    EXPECT_EQ(zero.value(0), 33);
}

// Analog input 1 uses link 23, polarity 28, c0 38, c1 43, Bias 48 and Gain 53, with status 139 and
// destination 300 preset to 4242. Unipolar with c0 = c1 = 100: status 99 gives Bias -50, 101 gives
// Gain 900, and exactly 100 writes nothing.
TEST(ZeroCalibrationSpan, WritesNothingWhereTheFormulaWouldDivideByIt)
{
    struct Case {
        const char* what;
        std::int32_t polarity, c0, c1, status;
        std::int32_t stored;  // 4242: nothing written
    };
    const Case cases[] = {
        {"unipolar s = c0 = c1", 0, 100, 100, 100, 4242},
        {"unipolar below a zero span gives Bias", 0, 100, 100, 99, -50},
        {"unipolar above a zero span gives Gain", 0, 100, 100, 101, 900},
        {"bipolar c0 = c1 inside the band", 1, 100, 100, 0, 4242},
        {"bipolar c0 = c1, s at c1 gives Gain", 1, 100, 100, 100, 900},
        {"bipolar c0 = c1 = 0 gives Gain", 1, 0, 0, 0, 900},
        {"bipolar, negative c1: always a bound", 1, -5, -5, 3, 900},
        {"unipolar c0 above c1: below c0 gives Bias", 0, 200, 100, 150, -50},
        {"unipolar c0 above c1: from c0 on gives Gain", 0, 200, 100, 200, 900},
    };
    for (const Case& c : cases) {
        EmulationFixture f;
        f.set({{23, 300}, {28, c.polarity}, {38, c.c0}, {43, c.c1}, {48, -50}, {53, 900}, {139, c.status},
               {300, 4242}});
        f.emulator.EmulateAnalogInput(1);
        EXPECT_EQ(f.value(300), c.stored) << c.what;
    }
    // The frequency input with both calibrations at 7 and status 7 meets the same zero span, and
    // tag 300 keeps 4242.
    EmulationFixture f;
    f.set({{63, 300}, {64, 7}, {65, 7}, {67, 900}, {164, 7}, {300, 4242}});
    f.emulator.EmulateFreqInput();
    EXPECT_EQ(f.value(300), 4242);
}

// The comparison is done in 64 bits. With H 0, |INT32_MIN| is 2^31, which is above INT32_MAX. With
// H 1, T + H is exactly 2^31, which the input does not exceed. For INT32_MIN + 5 with H 10, T - H
// lies below INT32_MIN, so magnitude 0 stays above it and the flag stays ON.
TEST(ThresholdComparator, OneTransitionAtMostAndSixtyFourBitLevels)
{
    struct Case {
        const char* what;
        bool onBefore;
        std::int32_t input, threshold, hysteresis;
        ComparatorChange change;
    };
    const Case cases[] = {
        {"above T + H", false, 111, 100, 10, ComparatorChange::TurnedOn},
        {"at T + H", false, 110, 100, 10, ComparatorChange::None},
        {"at T - H", true, 90, 100, 10, ComparatorChange::TurnedOff},
        {"above T - H", true, 91, 100, 10, ComparatorChange::None},
        {"H above T: ON stays ON at 0", true, 0, 10, 20, ComparatorChange::None},
        {"H above T: OFF turns ON above T + H", false, 31, 10, 20, ComparatorChange::TurnedOn},
        {"negative H: OFF tests only T + H", false, 100, 100, -20, ComparatorChange::TurnedOn},
        {"negative H: ON tests only T - H", true, 100, 100, -20, ComparatorChange::TurnedOff},
        {"|INT32_MIN| above INT32_MAX", false, kInt32Min, kInt32Max, 0, ComparatorChange::TurnedOn},
        {"T + H beyond 32 bits", false, kInt32Min, kInt32Max, 1, ComparatorChange::None},
        {"T - H beyond 32 bits", true, kInt32Max, kInt32Min, 1, ComparatorChange::None},
        {"T - H below -2^31", true, 0, kInt32Min + 5, 10, ComparatorChange::None},
    };
    for (const Case& c : cases) {
        bool on = c.onBefore;
        EXPECT_EQ(thresholdComparatorStep(on, c.input, c.threshold, c.hysteresis), c.change) << c.what;
        // The flag must flip exactly when a change is reported, and stay as it was otherwise.
        EXPECT_EQ(on, c.change == ComparatorChange::None ? c.onBefore : !c.onBefore) << c.what;
    }
}

// With T 10 and H 20, T - H is -10, which no magnitude reaches. After 31 turns it ON, input 0
// keeps it ON over three ticks. Setting H to 5 moves T - H to 5, so 0 is at or below it, and tag
// 182 takes -1 from tag 180.
TEST(ThresholdComparator, HysteresisAboveThresholdTurnsOffOnceTheLevelsChange)
{
    EmulationFixture f;
    f.set({{177, 31}, {178, 10}, {179, 20}, {180, -1}, {181, 1}});
    f.emulator.EmulateThreshold(1);
    EXPECT_EQ(f.value(182), 1);
    f.set({{177, 0}});
    for (int tick = 0; tick < 3; ++tick)
        f.emulator.EmulateThreshold(1);
    EXPECT_EQ(f.value(182), 1);
    f.set({{179, 5}});
    f.emulator.EmulateThreshold(1);
    EXPECT_EQ(f.value(182), -1);
}

// Values a table may hold, weighted toward the edges of every range the models touch.
std::int32_t edgyValue(std::mt19937& random)
{
    static constexpr std::int32_t edges[] = {kInt32Min, kInt32Min + 1, -65536, -32768, -4096, -4095, -2048, -1,
                                             0, 1, 2, 10, 2047, 4095, 10000, 32767, 65535, kInt32Max - 1,
                                             kInt32Max};
    // Draws 0 and 1 give an edge or any 32-bit value. Draws 2 and 3 both fall to the default, so
    // half of all values lie within ±20000.
    std::uniform_int_distribution<int> pick(0, 3);
    switch (pick(random)) {
    case 0: return edges[std::uniform_int_distribution<std::size_t>(0, std::size(edges) - 1)(random)];
    case 1: return std::uniform_int_distribution<std::int32_t>(kInt32Min, kInt32Max)(random);
    default: return std::uniform_int_distribution<std::int32_t>(-20000, 20000)(random);
    }
}

// A link value: mostly a tag of the table, else something outside it.
std::int32_t linkValue(std::mt19937& random, int size)
{
    static constexpr std::int32_t outside[] = {-1, -32768, 434, 435, 65536, 65536 + 177, kInt32Min, kInt32Max};
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
        return outside[std::uniform_int_distribution<std::size_t>(0, std::size(outside) - 1)(random)];
    // One draw in four falls outside the table. For size 0, std::max keeps the range valid and
    // gives 0, which names no row of the empty table.
    return std::uniform_int_distribution<std::int32_t>(0, std::max(size - 1, 0))(random);
}

TEST(RandomTables, NoCrashNoUndefinedBehaviourNoWriteOutsideValue)
{
    // A fixed seed makes every round, and the round number a failure reports, repeatable.
    std::mt19937 random(20261214);
    // Sizes cycle by round: full 434-row tables in six rounds of every thirteen, and short tables,
    // the empty one included, where fixed tag numbers and links point past the end.
    const int sizes[] = {434, 434, 434, 434, 434, 434, 0, 1, 100, 178, 300, 413, 429};
    for (int round = 0; round < 2000; ++round) {
        const int size = sizes[static_cast<std::size_t>(round) % std::size(sizes)];
        PresetTableBuilder b;
        for (int tag = 0; tag < size; ++tag) {
            const auto attributes = static_cast<std::uint32_t>(random());
            const std::int32_t min = edgyValue(random);
            const std::int32_t max = edgyValue(random);
            const std::int32_t preset = edgyValue(random);
            b.row(tag, QStringLiteral("P%1").arg(tag), attributes, min, max, preset);
        }
        ModelFixture f;
        f.start(b.build());
        for (ParamRecord& r : f.state.Params) {
            r.ReadFlag = static_cast<std::uint8_t>(random());
            // WriteFlag is drawn only from 0, 1 and 2.
            r.WriteFlag = static_cast<std::uint8_t>(random() % 3);
        }
        auto set = [&f](int tag, std::int32_t value) {
            // writableRecord gives null for a tag that a short table lacks, so such tags are left
            // unset.
            if (ParamRecord* r = f.model.writableRecord(tag))
                r->Value = value;
        };
        // These are the links of the digital and analog inputs, the frequency input, the relays,
        // the analog outputs, the frequency/digital output and the min/max block. Tags 366 to 405,
        // which include internal link 4 at 372 and 373, get link values as well.
        for (int tag : {1, 2, 3, 4, 5, 6, 7, 23, 24, 25, 26, 27, 63, 69, 70, 71, 81, 82, 89, 412})
            set(tag, linkValue(random, size));
        for (int tag = 366; tag <= 405; ++tag)
            set(tag, linkValue(random, size));
        // Zero spans where the calibrations meet the status.
        if (round % 3 == 0) {
            // c0 and c1 are both set to the status of each analog input (138+n) and, below, of the
            // frequency input (164). This makes the calibration span zero exactly where the status
            // sits, so the zero-span paths run every third round.
            for (int n = 1; n <= 5; ++n) {
                set(37 + n, f.model.record(138 + n).Value);
                set(42 + n, f.model.record(138 + n).Value);
            }
            set(64, f.model.record(164).Value);
            set(65, f.model.record(164).Value);
        }
        // Small mode and selector values, so that every branch is taken.
        for (int tag : {90, 91, 94, 109, 110, 197, 322, 329, 331, 349, 413})
            if (round % 2 == 0)
                set(tag, static_cast<std::int32_t>(random() % 4) - 1);

        // The snapshot is taken after all setup, so only what the three ticks of models and timer
        // callbacks do is checked against it.
        const std::vector<ParamRecord> before = f.state.Params;
        Emulator emulator(f.model);
        for (int tick = 0; tick < 3; ++tick) {
            emulator.runModels();
            TimerBlock::onRefresh(f.model, false);
            TimerBlock::onSecond(f.model, false);
        }
        ASSERT_EQ(f.state.Params.size(), before.size());
        for (std::size_t tag = 0; tag < before.size(); ++tag) {
            ParamRecord expected = before[tag];
            expected.Value = f.state.Params[tag].Value;
            const ParamRecord& a = f.state.Params[tag];
            ASSERT_TRUE(a.Min == expected.Min && a.Max == expected.Max && a.Attributes == expected.Attributes &&
                        a.Preset == expected.Preset && a.ReadFlag == expected.ReadFlag &&
                        a.WriteFlag == expected.WriteFlag && a.Name == expected.Name)
                << "round " << round << ", tag " << tag;
        }
        // The ticks may change Value in memory, but none of the write, file or drive flags may be
        // set.
        ASSERT_FALSE(f.state.WritesPending || f.state.FileChanged || f.state.DriveChanged) << round;
    }
}

}  // namespace
}  // namespace vantrel::test
