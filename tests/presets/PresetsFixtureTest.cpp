// The fixture every test starts from: the shipped table, installed as reading Presets.fil
// leaves a fresh model state.
#include "support/presets_fixture.h"

#include "presets/PresetTable.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(PresetsFixture, InstallLeavesStateAsLoadingThePresetsFile)
{
    ModelState state;
    state.VirtualSettings[3].Destination = 99;
    state.VirtualSettings[11].Status = -1;
    installPresets(state, shippedPresets());

    EXPECT_EQ(state.PresetsUB, PresetTableLastNamedTag);
    ASSERT_EQ(state.Presets.size(), static_cast<std::size_t>(PresetTableLastNamedTag) + 1);
    EXPECT_EQ(state.Notes, QStringLiteral(" "));
    for (const VirtualSetting& channel : state.VirtualSettings)
        EXPECT_EQ(channel, VirtualSetting{});
    for (std::size_t tag = 0; tag < state.Presets.size(); ++tag) {
        const ParamRecord& r = state.Presets[tag];
        EXPECT_EQ(r.Value, r.Preset) << "tag " << tag;
        EXPECT_EQ(r.ReadFlag, 0) << "tag " << tag;
        EXPECT_EQ(r.WriteFlag, 0) << "tag " << tag;
        EXPECT_FALSE(r.Name.isEmpty()) << "tag " << tag;
    }
}

TEST(PresetsFixture, InlineTableNeedNotReachTheLastNamedTag)
{
    const auto table = parsePresetTable(
        u"tag\tname\ttype\tdecimals\tflags\tmin\tmax\tpreset\tnote\n"
        u"0\tUnassigned\tNumber\t0\t-\t-32768\t32767\t0\n"
        u"1\tDestination\tParameterNumber\t0\tlink\t0\tUB\t0\n"
        u"2\tGain\tPercent\t2\t-\t-200.00\t200.00\t100.00\n");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].Max, 2);
    EXPECT_EQ(table[2].Value, 10000);

    ModelState state;
    installPresets(state, table);
    EXPECT_EQ(state.PresetsUB, 2);
}

TEST(PresetsFixture, InlineTableThatDoesNotParseFailsWithTheParsersMessage)
{
    try {
        parsePresetTable(u"tag\tname\ttype\tdecimals\tflags\tmin\tmax\tpreset\tnote\n"
                         u"0\tA\tNumber\t0\t-\t0\t1\t2\n");
        FAIL() << "a preset outside its limits was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "inline preset table:2: preset 2 lies outside min 0 to max 1");
    }
}

}  // namespace
}  // namespace vantrel::test
