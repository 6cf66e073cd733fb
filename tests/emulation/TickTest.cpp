// The whole tick: the models' order decides how far a change travels in one tick, and the models
// change nothing but Value.
#include "AssignedLinks.h"
#include "EmulationFixture.h"
#include "support/presets_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace vantrel::test {
namespace {

struct TickOrder : ::testing::Test, EmulationFixture {
    TickOrder()
    {
        PresetTableBuilder b = plainTable();
        for (int tag : {300, 301, 302, 303})
            wideRow(b, tag);
        start(b.build());
    }
};

TEST_F(TickOrder, AnInputIsCurrentForEveryLaterStepOfTheSameTick)
{
    // Analog input 1 at full scale writes 10000 into 300, which every later step reads.
    set({{23, 300}, {28, 0}, {38, 0}, {43, 4095}, {48, 0}, {53, 10000}, {139, 4095}});
    set({{81, 300}, {83, 10000}});                 // analog output 1
    set({{69, 300}, {75, 1000}, {78, 500}});       // relay 1
    set({{366, 300}, {367, 301}});                 // internal link 1
    set({{412, 300}});                             // min/max
    // Digital input 1 writes threshold A's Input, a value rather than a link.
    set({{1, 177}, {15, 500}, {132, 1}, {178, 100}, {179, 10}, {181, 77}});

    emulator.runModels();

    EXPECT_EQ(value(300), 10000);
    EXPECT_EQ(value(168), 4095);
    EXPECT_EQ(value(165), 1);
    EXPECT_EQ(value(301), 10000);
    EXPECT_EQ(value(414), 10000);
    EXPECT_EQ(value(416), 10000);
    EXPECT_EQ(value(177), 500);
    EXPECT_EQ(value(182), 77);
}

TEST_F(TickOrder, AReadAgainstTheOrderLagsOneTick)
{
    // The frequency input (step 7) writes 302; the frequency/digital output (step 6) reads it.
    set({{63, 302}, {64, 0}, {65, 10000}, {66, 0}, {67, 10000}, {164, 5000}});
    set({{89, 302}, {90, 0}, {95, 10000}, {96, 0}});
    // The velocity loop (step 14) writes Vel Feedback, which analog output 2 (step 11) reads.
    set({{197, 0}, {194, 1000}, {130, 0}, {82, 193}, {84, 10000}});

    emulator.runModels();
    EXPECT_EQ(value(302), 5000);
    EXPECT_EQ(value(170), 0);
    EXPECT_EQ(value(193), 1000);
    EXPECT_EQ(value(169), 0);

    emulator.runModels();
    EXPECT_EQ(value(170), 1000);
    EXPECT_EQ(value(169), 410);  // 409.5 to even

    // A change of the input shows at the output one tick later again.
    set({{164, 10000}});
    emulator.runModels();
    EXPECT_EQ(value(302), 10000);
    EXPECT_EQ(value(170), 1000);
    emulator.runModels();
    EXPECT_EQ(value(170), 2000);
}

TEST_F(TickOrder, InternalLinksChainForwardInOneTickAndBackwardInTheNext)
{
    set({{366, 300}, {367, 301}, {368, 301}, {369, 302}, {374, 303}, {375, 300}});  // links 1, 2 and 5
    set({{300, 11}, {303, 99}});
    emulator.runModels();
    EXPECT_EQ(value(301), 11);
    EXPECT_EQ(value(302), 11);
    EXPECT_EQ(value(300), 99);  // link 5 writes what link 1 read earlier in the tick
    emulator.runModels();
    EXPECT_EQ(value(302), 99);
}

TEST_F(TickOrder, EveryStepRunsInOneTick)
{
    set({{350, 40}, {351, 15}});                       // auxiliary PI
    set({{109, 0}, {110, 1}, {97, 60}, {99, 1000}});   // current loop
    set({{342, 25}});                                  // field loop
    set({{322, 1}, {323, 321}});                       // MOP
    set({{197, 1}, {195, 700}, {129, 1000}});          // velocity loop
    set({{3, 303}, {17, 8}, {134, 1}});                // digital input 3
    set({{25, 300}, {30, 1}, {40, 0}, {45, 2047}, {55, 10000}, {141, -2048}});  // analog input 3
    set({{71, 303}, {77, 5}, {80, 1}, {183, 3}, {185, 0}, {187, 66}});         // relay 3, threshold B
    emulator.runModels();
    EXPECT_EQ(value(352), 25);
    EXPECT_EQ(value(101), 60);
    EXPECT_EQ(value(337), 25);
    EXPECT_EQ(value(324), 321);
    EXPECT_EQ(value(192), 300);
    EXPECT_EQ(value(303), 8);
    EXPECT_EQ(value(300), -10000);
    EXPECT_EQ(value(167), 1);
    EXPECT_EQ(value(188), 66);
}

// Everything of the model state but the Values.
struct Snapshot {
    std::vector<ParamRecord> params;
    std::vector<ParamRecord> presets;
    std::int16_t presetsUB, paramsUB;
    bool writesPending, fileChanged, driveChanged;
    QString fileName, notes;
    std::array<VirtualSetting, VirtualSettingCount> channels;

    explicit Snapshot(const ModelState& s)
        : params(s.Params), presets(s.Presets), presetsUB(s.PresetsUB), paramsUB(s.ParamsUB),
          writesPending(s.WritesPending), fileChanged(s.FileChanged), driveChanged(s.DriveChanged),
          fileName(s.FileName), notes(s.Notes), channels(s.VirtualSettings)
    {
    }
};

// Fails when a model changed anything but the Value of an existing record; returns how many
// Values changed.
int expectOnlyValuesChanged(const Snapshot& before, const ModelState& after)
{
    EXPECT_EQ(after.Params.size(), before.params.size());
    int changedValues = 0;
    for (std::size_t tag = 0; tag < std::min(after.Params.size(), before.params.size()); ++tag) {
        const ParamRecord& a = after.Params[tag];
        const ParamRecord& b = before.params[tag];
        EXPECT_EQ(a.Min, b.Min) << tag;
        EXPECT_EQ(a.Max, b.Max) << tag;
        EXPECT_EQ(a.Attributes, b.Attributes) << tag;
        EXPECT_EQ(a.Preset, b.Preset) << tag;
        EXPECT_EQ(a.Name, b.Name) << tag;
        EXPECT_EQ(a.ReadFlag, b.ReadFlag) << tag;
        EXPECT_EQ(a.WriteFlag, b.WriteFlag) << tag;
        changedValues += a.Value != b.Value;
    }
    EXPECT_EQ(after.Presets.size(), before.presets.size());
    for (std::size_t tag = 0; tag < std::min(after.Presets.size(), before.presets.size()); ++tag)
        EXPECT_EQ(after.Presets[tag].Value, before.presets[tag].Value) << tag;
    EXPECT_EQ(after.PresetsUB, before.presetsUB);
    EXPECT_EQ(after.ParamsUB, before.paramsUB);
    EXPECT_EQ(after.WritesPending, before.writesPending);
    EXPECT_EQ(after.FileChanged, before.fileChanged);
    EXPECT_EQ(after.DriveChanged, before.driveChanged);
    EXPECT_EQ(after.FileName, before.fileName);
    EXPECT_EQ(after.Notes, before.notes);
    EXPECT_TRUE(after.VirtualSettings == before.channels);
    return changedValues;
}

TEST(TickConventions, OverTheShippedTableWithEveryLinkAssignedOnlyValuesChange)
{
    ModelFixture f;
    f.start(shippedPresets());
    assignEveryLink(f.state);
    // Some records polled and queued, and the file flags set, as a session leaves them.
    for (int tag : {23, 139, 168, 193, 352, 414})
        f.state.Params[static_cast<std::size_t>(tag)].ReadFlag = 2;
    for (int tag : {98, 201, 412})
        f.state.Params[static_cast<std::size_t>(tag)].WriteFlag = WriteFlagQueued;
    f.state.WritesPending = true;
    f.state.FileChanged = true;
    const Snapshot before(f.state);
    const std::size_t titles = f.fakes.title.titles.size();

    Emulator emulator(f.model);
    std::mt19937 random(21);
    std::uniform_int_distribution<int> analog(-2048, 4095);
    std::uniform_int_distribution<int> frequency(0, 60000);
    std::uniform_int_distribution<int> bit(0, 1);
    int changed = 0;
    for (int tick = 0; tick < 40; ++tick) {
        for (int tag = 139; tag <= 143; ++tag)
            f.state.Params[static_cast<std::size_t>(tag)].Value = analog(random);
        for (int tag = 132; tag <= 138; ++tag)
            f.state.Params[static_cast<std::size_t>(tag)].Value = bit(random);
        f.state.Params[164].Value = frequency(random);
        const Snapshot inputsSet(f.state);
        emulator.runModels();
        changed += expectOnlyValuesChanged(inputsSet, f.state);
    }
    expectOnlyValuesChanged(before, f.state);
    EXPECT_GT(changed, 100);  // the models did run
    EXPECT_EQ(f.fakes.title.titles.size(), titles);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

}  // namespace
}  // namespace vantrel::test
