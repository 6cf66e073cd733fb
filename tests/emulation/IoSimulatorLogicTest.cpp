// The I/O simulator's logic over a plain table: the analog ranges and their texts, the output
// texts, what opening and each tick store, and the inputs' limiting.
#include "EmulationFixture.h"

#include "emulation/IoSimulatorLogic.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel::test {
namespace {

// The simulator and the emulator share one model, so a case can store a state through the
// simulator and then run the emulation over the same table.
struct IoSimulatorFixture : ::testing::Test, EmulationFixture {
    IoSimulatorLogic sim{model};

    // Analog input n's Type and Polarity.
    void kind(int n, std::int32_t type, std::int32_t polarity) { set({{32 + n, type}, {27 + n, polarity}}); }
    // Takes every tag's Value in table order, so one comparison shows that no tag other than the
    // expected ones changed.
    std::vector<std::int32_t> values() const
    {
        std::vector<std::int32_t> v;
        for (const ParamRecord& r : state.Params)
            v.push_back(r.Value);
        return v;
    }
};

// The four selections are unipolar 0..4095 when even and bipolar -2048..2047 when odd; 0 and 1 use
// mA with full scale 20, 2 and 3 use V with full scale 10. Any other selection returns an empty
// result.
TEST(IoSimulatorRanges, OneSettingPerSelAndNoneBeyond)
{
    struct Case {
        int sel;
        const char* unit;
        int fullScale;
        const char* labelMin;
        const char* labelMax;
        int min;
        int max;
    };
    const Case cases[] = {
        {0, "mA", 20, "0 mA", "20 mA", 0, 4095},
        {1, "mA", 20, "-20 mA", "+20 mA", -2048, 2047},
        {2, "V", 10, "0 V", "10 V", 0, 4095},
        {3, "V", 10, "-10 V", "+10 V", -2048, 2047},
    };
    for (const Case& c : cases) {
        const auto r = analogInputRangeFor(c.sel);
        ASSERT_TRUE(r) << c.sel;
        EXPECT_EQ(*r, (AnalogInputRange{QString::fromLatin1(c.unit), c.fullScale, QString::fromLatin1(c.labelMin),
                                        QString::fromLatin1(c.labelMax), c.min, c.max}))
            << c.sel;
    }
    for (int sel : {-1, 4, 5})
        EXPECT_FALSE(analogInputRangeFor(sel)) << sel;
}

// Input 1's Type 1 and Polarity 1 give the bipolar volts range, the one selection 3 gives. Every
// pair after that, each with a value outside 0..1, must leave that range as it was.
TEST_F(IoSimulatorFixture, AnInvalidTypeOrPolarityKeepsTheRangeAsItWas)
{
    kind(1, 1, 1);
    sim.SetAnalogInputRange(1);
    const AnalogInputRange voltsBipolar = sim.analogRange();
    ASSERT_EQ(voltsBipolar.min, -2048);
    // The pairs include the extreme 32-bit values as well as near neighbours of the valid ones.
    for (auto [type, polarity] : {std::pair{2, 0}, {1, 2}, {-1, 0}, {0, -1}, {kInt32Max, kInt32Max}, {kInt32Min, 0}}) {
        kind(2, type, polarity);
        sim.SetAnalogInputRange(2);
        EXPECT_EQ(sim.analogRange(), voltsBipolar) << type << " " << polarity;
    }
}

// Type 5 gives no valid range, so load keeps the starting range 0..4095 with an empty unit. The
// text is then the number followed by a space and no unit.
TEST_F(IoSimulatorFixture, BeforeAnyValidSettingTheRangeHasNoUnit)
{
    kind(1, 5, 0);
    const IoSimulatorStart start = sim.load();
    EXPECT_EQ(sim.analogRange().min, 0);
    EXPECT_EQ(sim.analogRange().max, 4095);
    EXPECT_EQ(start.analogStatus, QStringLiteral("0.00 "));
}

// The text is position divided by the range's end and multiplied by full scale, shown to two
// places. For example, 2048 / 4095 x 20 = 10.0024 gives "10.00 mA".
TEST_F(IoSimulatorFixture, AnalogStatusTextsRoundToTwoPlaces)
{
    struct Case {
        int type;
        int polarity;
        int position;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 2048, "10.00 mA"},   // 10.0024
        {0, 0, 4095, "20.00 mA"},
        {1, 0, 4095, "10.00 V"},
        {0, 1, -2048, "-20.01 mA"},  // beyond the end text: -2048 / 2047 x 20
        {1, 1, -1, "0.00 V"},        // -0.0049 rounds to zero and loses its sign
        {1, 1, -2, "-0.01 V"},
        {0, 0, 0, "0.00 mA"},
    };
    for (const Case& c : cases) {
        kind(1, c.type, c.polarity);
        sim.SetAnalogInputRange(1);
        EXPECT_EQ(sim.analogStatusText(c.position).toStdString(), c.text) << c.position;
    }
}

// Analog outputs at tags 168 and 169 read 4095 as 10 V, shown to one decimal place. So -205 is
// -0.5006, shown as "-0.5", and -1 shows "0.0" with no sign.
TEST_F(IoSimulatorFixture, OutputTexts)
{
    struct Case {
        std::int32_t analog;
        const char* text;
    };
    for (const Case& c : {Case{2048, "5.0 Volts"}, Case{-4095, "-10.0 Volts"}, Case{4095, "10.0 Volts"},
                          Case{-1, "0.0 Volts"}, Case{-205, "-0.5 Volts"}, Case{0, "0.0 Volts"}}) {
        set({{168, c.analog}, {169, c.analog}});
        const IoSimulatorOutputs out = sim.outputs();
        EXPECT_EQ(out.analog[0].toStdString(), c.text) << c.analog;
        EXPECT_EQ(out.analog[1].toStdString(), c.text) << c.analog;
    }

    struct Mode {
        std::int32_t mode;
        std::int32_t status;
        const char* text;
    };
    // Mode is at tag 90 and status at 170. Mode 0 prints the status in Hz. In the digital reading,
    // status -1 shows On, while 0 and 1 show Off.
    for (const Mode& m : {Mode{0, 1500, "Output = 1500 Hz"}, Mode{0, -1, "Output = -1 Hz"}, Mode{1, -1, "Output = On"},
                          Mode{1, 1, "Output = Off"}, Mode{1, 0, "Output = Off"},
                          // Every mode but 0 reads as digital here.
                          Mode{2, -1, "Output = On"}, Mode{-1, 0, "Output = Off"}}) {
        set({{90, m.mode}, {170, m.status}});
        EXPECT_EQ(sim.outputs().freqDig.toStdString(), m.text) << m.mode << " " << m.status;
    }

    set({{165, 0}, {166, 1}, {167, -7}});
    const IoSimulatorOutputs out = sim.outputs();
    EXPECT_EQ(out.relays[0], QStringLiteral("Output 1 = Off (De-energized)"));
    EXPECT_EQ(out.relays[1], QStringLiteral("Output 2 = On (Energized)"));
    EXPECT_EQ(out.relays[2], QStringLiteral("Output 3 = On (Energized)"));
}

TEST_F(IoSimulatorFixture, LoadStoresOnlyAnalogInputOneAndTheFrequencyInSteps)
{
    // Input 1 is bipolar volts. Tag 139 is its status, 164 the frequency, 132 digital input 1's
    // status, and 140 and 133 other inputs' statuses.
    kind(1, 1, 1);
    set({{139, 3000}, {164, 125}, {132, 1}, {140, 9999}, {133, 7}});
    std::vector<std::int32_t> expected = values();
    // Load limits 3000 to the bipolar top of 2047. For the frequency, 125 / 10 = 12.5 rounds to
    // the even 12, and 12 steps of 10 Hz are stored back as 120.
    expected[139] = 2047;
    expected[164] = 120;

    const IoSimulatorStart start = sim.load();
    // Tags 140 and 133 keep 9999 and 7, since load writes only analog input 1 and the frequency.
    EXPECT_EQ(values(), expected);
    EXPECT_EQ(start.digitalOption, 1);
    EXPECT_EQ(start.analogPosition, 2047);
    EXPECT_EQ(start.analogStatus, QStringLiteral("10.00 V"));
    EXPECT_EQ(start.frequencyPosition, 12);
    EXPECT_EQ(start.frequencyStatus, QStringLiteral("120 Hz"));
    EXPECT_EQ(sim.analogRange().labelMin, QStringLiteral("-10 V"));
    EXPECT_EQ(sim.analogRange().labelMax, QStringLiteral("+10 V"));
    // Nothing but Value: no flag, no title.
    EXPECT_FALSE(state.WritesPending);
    EXPECT_FALSE(state.FileChanged);
    EXPECT_EQ(at(139).WriteFlag, 0);
}

// 100 lies inside the default unipolar range, and 60000 is the top slider step of 6000 times 10,
// so load rewrites nothing.
TEST_F(IoSimulatorFixture, LoadWithValuesInRangeChangesNothing)
{
    set({{139, 100}, {164, 60000}});
    const std::vector<std::int32_t> before = values();
    sim.load();
    EXPECT_EQ(values(), before);
}

// The position is status / 10 rounded half to even, then limited to 0..6000. So 135 gives 14, 126
// gives 13, -15 gives -2 and then 0, and both 60004 and 60005 give 6000.
TEST_F(IoSimulatorFixture, FrequencyStartPositionRoundsToEvenAndIsLimited)
{
    struct Case {
        std::int32_t status;
        int position;
    };
    for (const Case& c : {Case{125, 12}, Case{135, 14}, Case{124, 12}, Case{126, 13}, Case{-5, 0}, Case{-15, 0},
                          Case{60004, 6000}, Case{60005, 6000}, Case{70000, 6000}, Case{kInt32Max, 6000},
                          Case{kInt32Min, 0}}) {
        set({{164, c.status}});
        EXPECT_EQ(sim.frequencyStartPosition(), c.position) << c.status;
    }
}

TEST_F(IoSimulatorFixture, AnalogStatusIsLimitedWhenSelectedAndOnEveryTick)
{
    // Load runs first so that each case's kind change is picked up by the tick and by the
    // selection.
    sim.load();
    struct Case {
        int type;
        int polarity;
        std::int32_t status;
        std::int32_t stored;
    };
    // The whole 32-bit status is limited, so -100000 on a bipolar input stores -2048, and 70000 on
    // a unipolar one stores 4095.
    for (const Case& c : {Case{1, 1, 3000, 2047}, Case{0, 0, -1, 0}, Case{0, 0, 5000, 4095}, Case{1, 1, -3000, -2048},
                          Case{0, 0, 70000, 4095},       // beyond 16 bits: the whole value is limited
                          Case{1, 1, -100000, -2048}, Case{0, 1, kInt32Max, 2047}, Case{1, 0, 1234, 1234}}) {
        kind(1, c.type, c.polarity);
        set({{139, c.status}});
        const IoSimulatorTick t = sim.tick();
        EXPECT_EQ(value(139), c.stored) << c.status;
        EXPECT_EQ(t.analogPosition, c.stored);

        set({{139, c.status}});
        EXPECT_EQ(sim.selectAnalogInput(1), c.stored);
    }
}

TEST_F(IoSimulatorFixture, SelectingAnotherAnalogInputKeepsThePreviousStatus)
{
    set({{139, 100}, {140, 200}});
    sim.load();
    const int position = sim.selectAnalogInput(2);
    // Feeding back the position that the selection returned rewrites tag 140 with its own value
    // and leaves tag 139 alone.
    sim.analogPositionChanged(position);
    EXPECT_EQ(value(139), 100);
    EXPECT_EQ(value(140), 200);
    sim.analogPositionChanged(300);
    EXPECT_EQ(value(140), 300);
    EXPECT_EQ(value(139), 100);
}

// Digital statuses sit at tag 132+n. selectDigitalInput returns the option to show, and it never
// changes the stored status.
TEST_F(IoSimulatorFixture, DigitalInputsShowAndStoreTheirState)
{
    set({{133, 1}, {134, 5}, {135, -1}});
    sim.load();
    EXPECT_EQ(sim.selectDigitalInput(2), 1);
    sim.chooseDigitalState(0);
    EXPECT_EQ(value(133), 0);

    // A status that is neither 0 nor 1 shows no option and stays until an option is chosen.
    EXPECT_EQ(sim.selectDigitalInput(3), std::nullopt);
    EXPECT_EQ(value(134), 5);
    EXPECT_EQ(sim.selectDigitalInput(4), std::nullopt);
    EXPECT_EQ(value(135), -1);
    // chooseDigitalState writes only the input selected last, here input 4 at tag 135, so tag 133
    // keeps the 0 chosen earlier.
    sim.chooseDigitalState(1);
    EXPECT_EQ(value(135), 1);
    EXPECT_EQ(value(133), 0);
}

TEST_F(IoSimulatorFixture, TheFrequencyStoresTenTimesThePosition)
{
    sim.load();
    // The frequency stores ten times the slider position: 6000 stores 60000.
    EXPECT_EQ(sim.frequencyPositionChanged(6000), QStringLiteral("60000 Hz"));
    EXPECT_EQ(value(164), 60000);
    EXPECT_EQ(sim.frequencyPositionChanged(0), QStringLiteral("0 Hz"));
    EXPECT_EQ(value(164), 0);
}

TEST_F(IoSimulatorFixture, InputsAreEnabledOnlyOffline)
{
    sim.load();
    EXPECT_TRUE(sim.tick().inputsEnabled);
    fakes.online.online = true;
    EXPECT_FALSE(sim.tick().inputsEnabled);
}

// The emulation reads the states the simulator stores: a chosen state reaches the input's
// destination at the next tick.
TEST_F(IoSimulatorFixture, AChosenStateReachesTheDestinationAtTheNextTick)
{
    set({{1, 200}, {15, 77}, {8, -3}, {200, 5}});
    sim.load();
    sim.chooseDigitalState(1);
    EXPECT_EQ(value(200), 5);
    emulator.runModels();
    EXPECT_EQ(value(200), 77);
    sim.chooseDigitalState(0);
    emulator.runModels();
    EXPECT_EQ(value(200), -3);
}

}  // namespace
}  // namespace vantrel::test
