// Start-up data: InitGlobals and ResetToPresets.
#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::Attr;
using test::ModelFixture;
using test::PresetTableBuilder;

// The drive-like table has tags 0 to 433, so both upper bounds are 433 and there are 434 rows;
// only TagDriveState starts with a read flag of 1.
TEST(Startup, StateRightAfterInitGlobals)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    const ModelState& s = f.state;
    EXPECT_EQ(s.PresetsUB, 433);
    EXPECT_EQ(s.ParamsUB, 433);
    ASSERT_EQ(s.Params.size(), 434u);
    for (int tag = 0; tag <= 433; ++tag) {
        EXPECT_EQ(s.Params[tag].WriteFlag, 0) << tag;
        EXPECT_EQ(s.Params[tag].ReadFlag, tag == TagDriveState ? 1 : 0) << tag;
    }
    EXPECT_EQ(s.Colors, std::vector<std::int32_t>(6, 0));
    // The working colours start at zero, apart from the default set.
    EXPECT_EQ(s.DefaultColors, (std::vector<std::int32_t>{0, 65280, 255, 0x7F7F7F, 16711680, 0x7F7F7F}));
    EXPECT_EQ(s.ModelCurrentRating, (std::vector<std::int16_t>{0, 36, 71, 107, 140, 174, 206, 256, 340, 425, 510}));
    EXPECT_EQ(s.FileName, "unnamed");
    EXPECT_EQ(s.Notes, " ");
    EXPECT_FALSE(s.FileChanged);
    EXPECT_FALSE(s.WritesPending);
    EXPECT_EQ(f.fakes.title.last(), "Vantrel - [unnamed]");
    // The model rule ran for the undefined model: everything of 122 and 123 is 0.
    EXPECT_EQ(s.Params[122].Value, 0);
    EXPECT_EQ(s.Params[123].Max, 0);
}

// ResetToPresets keeps the poll counts (read flags), clears the write flags and puts values back
// to their presets, for example 500 goes back to 10000 for tag 100.
TEST(Startup, ResetToPresetsKeepsPollCountsAndDropsWrites)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.model.raiseReadFlag(100, 2);
    f.model.SetParameterValue(100, 500, true, true);
    // Linking tag 3 to 100 gives tag 10 the limits of 100, such as a minimum of -15000.
    f.model.SetParameterValue(3, 100, true, true);  // link 3 now gives 10 and 17 the limits of 100
    ASSERT_EQ(f.at(10).Min, -15000);

    f.model.ResetToPresets();

    EXPECT_EQ(f.at(100).ReadFlag, 2);
    EXPECT_EQ(f.at(TagDriveState).ReadFlag, 1);
    EXPECT_EQ(f.at(100).WriteFlag, 0);
    EXPECT_EQ(f.at(100).Value, 10000);
    // The reset does not clear WritesPending.
    EXPECT_TRUE(f.state.WritesPending);  // left for the sender to clear
    // The link rules ran in tag order from the presets: link 3 is 0 again, so 10 has its own limits.
    EXPECT_EQ(f.at(3).Value, 0);
    EXPECT_EQ(f.at(10).Min, -32768);
}

// A preset link from 3 to 100 is applied at start: tag 10 takes the limits and attributes of 100,
// and its value of 20000 is clamped to 15000.
TEST(Startup, ResetRunsLinkRulesFromPresetValues)
{
    auto table = test::driveLikeTable();
    table[3].Preset = table[3].Value = 100;  // a preset link
    table[10].Preset = table[10].Value = 20000;  // outside the target's limits: clamped by the rule
    ModelFixture f;
    f.start(table);
    EXPECT_EQ(f.at(10).Min, -15000);
    EXPECT_EQ(f.at(10).Max, 15000);
    EXPECT_EQ(f.at(10).Value, 15000);
    EXPECT_EQ(f.at(10).Attributes, table[100].Attributes);
    EXPECT_EQ(f.at(10).Preset, 20000);  // presets themselves are not touched
}

// Lowering ParamsUB to 419 hides record 420 from the link search, the access check and the combo,
// without changing the record itself.
TEST(Startup, RecordsAboveParamsUBAreNotVisited)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.at(420).Attributes |= AttrLink;
    f.at(420).Value = 100;
    f.state.ParamsUB = 419;
    // A result of 0 means no link source was found among the visible tags.
    EXPECT_EQ(f.model.FindLinkSource(100), 0);
    EXPECT_EQ(f.model.GetAccessKind(100), AccessKindReadWrite);
    // Tags 0 to 419 are 420 entries, and leaving out 150 itself gives 419.
    EXPECT_EQ(f.model.FillLinkCombo(150).items.size(), 419u);  // 0..419 without tag 150 itself
    f.state.ParamsUB = 433;
    EXPECT_EQ(f.model.FindLinkSource(100), 420);
    EXPECT_EQ(f.at(420).Value, 100);  // kept while hidden
}

// A table with only tags 0 and 5 gives 6 rows; later calls on tags past the end neither grow the
// table nor mark the file changed.
TEST(Startup, ShortPresetTableNeitherFailsNorPads)
{
    ModelFixture f;
    f.start(PresetTableBuilder().number(0, "Zero").number(5, "Five").build());
    EXPECT_EQ(f.state.PresetsUB, 5);
    EXPECT_EQ(f.state.Params.size(), 6u);  // no rows invented for 122, 123, 411 or 422
    EXPECT_FALSE(f.model.IsModelDefined());
    EXPECT_TRUE(f.model.IsDriveStopped());
    f.model.SetParameterValue(TagDriveModel, 5, true, true);  // ignored: outside the table
    f.model.UpdateLinkedParameters(TagDriveModel);
    f.model.raiseReadFlag(TagDriveState);
    EXPECT_EQ(f.state.Params.size(), 6u);
    EXPECT_FALSE(f.state.FileChanged);
    // Reading a tag past the end gives a record with an empty name.
    EXPECT_EQ(f.model.record(TagDriveState).Name, "");
}

// An empty table gives upper bounds of -1, and the queries still answer.
TEST(Startup, EmptyPresetTable)
{
    ModelFixture f;
    f.start({});
    EXPECT_EQ(f.state.PresetsUB, -1);
    EXPECT_EQ(f.state.ParamsUB, -1);
    EXPECT_TRUE(f.state.Params.empty());
    EXPECT_TRUE(f.model.IsParameterWritable(5));
    EXPECT_TRUE(f.model.FillLinkCombo(0).items.isEmpty());
}

// The display type is (attributes >> 5) & 31: 48 >> 5 = 1, 784 >> 5 = 24, and all bits set give
// 31; bit 0 of 49 lies below the field, so 49 still gives 1.
TEST(Startup, DisplayTypeIsBitsFiveToNine)
{
    EXPECT_EQ(displayTypeOf(48), 1);
    EXPECT_EQ(displayTypeOf(49), 1);
    EXPECT_EQ(displayTypeOf(784), 24);
    EXPECT_EQ(displayTypeOf(0xFFFFFFFFu), 31);
    EXPECT_EQ(decimalsOf(49), 1);
}

// Read flags stay in 0..255: raising by 300 stops at 255, lowering 255 by 254 gives 1, and
// lowering 1 by 2 stops at 0.
TEST(Startup, ReadFlagSaturates)
{
    ModelFixture f;
    f.start(test::driveLikeTable());
    f.model.raiseReadFlag(5, 300);
    EXPECT_EQ(f.at(5).ReadFlag, 255);
    f.model.raiseReadFlag(5);
    EXPECT_EQ(f.at(5).ReadFlag, 255);
    f.model.lowerReadFlag(5, 254);
    EXPECT_EQ(f.at(5).ReadFlag, 1);
    f.model.lowerReadFlag(5, 2);
    EXPECT_EQ(f.at(5).ReadFlag, 0);
}

}  // namespace
}  // namespace vantrel
