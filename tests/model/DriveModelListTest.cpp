// The drive-model list: its items, which one is preselected for the code in tag 411, and what
// choosing one does to the table.
#include "model/DriveModelList.h"

#include "model/ModelFixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Each test starts the fixture's model on driveLikeTable(), so the item codes, texts and ratings
// below are the ones that table holds.
struct DriveModelListTest : ::testing::Test, ModelFixture {
    DriveModelListTest() { start(driveLikeTable()); }
};

TEST_F(DriveModelListTest, OffersNonRegenerativeThenRegenerativeWithRatings)
{
    const std::vector<DriveModelItem> items = DriveModelItems(state);
    // The expected order puts codes 17 to 26 (the QZN names) before codes 1 to 10 (the QZR names),
    // and each text ends with that model's rating in amps.
    const std::pair<int, const char*> expected[] = {
        {17, "QZN020-000 (36 Amps)"},  {18, "QZN040-000 (71 Amps)"},  {19, "QZN060-000 (107 Amps)"},
        {20, "QZN075-000 (140 Amps)"}, {21, "QZN100-000 (174 Amps)"}, {22, "QZN125-000 (206 Amps)"},
        {23, "QZN150-000 (256 Amps)"}, {24, "QZN200-000 (340 Amps)"}, {25, "QZN250-000 (425 Amps)"},
        {26, "QZN300-000 (510 Amps)"}, {1, "QZR020-000 (36 Amps)"},   {2, "QZR040-000 (71 Amps)"},
        {3, "QZR060-000 (107 Amps)"},  {4, "QZR075-000 (140 Amps)"},  {5, "QZR100-000 (174 Amps)"},
        {6, "QZR125-000 (206 Amps)"},  {7, "QZR150-000 (256 Amps)"},  {8, "QZR200-000 (340 Amps)"},
        {9, "QZR250-000 (425 Amps)"},  {10, "QZR300-000 (510 Amps)"},
    };
    // The size is asserted first so the loop below never indexes past the expected array; the
    // index is streamed so a failure names the item.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].code, expected[i].first) << i;
        EXPECT_EQ(items[i].text, QString::fromLatin1(expected[i].second)) << i;
    }
}

TEST_F(DriveModelListTest, PreselectsTheItemOfTheSameModelName)
{
    const std::vector<DriveModelItem> items = DriveModelItems(state);
    // The expected item is given by its code, not its index. For example, current 27 passes when
    // the returned index points at the item whose code is 23.
    struct Case { std::int32_t current; std::int32_t selectedCode; };
    const Case cases[] = {
        {0, 17},   // undefined model: the first item
        {3, 3},
        {17, 17},
        {26, 26},
        {27, 23},  // 27 repeats 23's name and is not offered itself
        {11, 17},  // a gap in the table reads "Undefined"
        {28, 17},
        {33, 17},  // beyond the table
        {-1, 17},
    };
    for (const Case& c : cases) {
        const int index = DriveModelPreselection(items, c.current);
        // Both bounds are asserted before the result indexes items, so a bad index fails the test
        // instead of reading past the vector.
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(items.size()));
        EXPECT_EQ(items[static_cast<std::size_t>(index)].code, c.selectedCode) << c.current;
    }
}

TEST_F(DriveModelListTest, ApplyStoresTheCodeAndRatingsWithoutQueueingOrMarking)
{
    fakes.title.titles.clear();
    // Tag TagMotorCurrent is set to 1 before each apply, so every pass shows that the apply
    // overwrote it.
    for (std::int32_t code : {5, 23, 5}) {  // the same code twice resets the ratings again
        at(TagMotorCurrent).Value = 1;
        ApplyDriveModel(model, code);
        // The rating is looked up at code & 15. Code 5 reads slot 5, and code 23 reads slot 7 (23
        // & 15 = 7).
        const int rating = state.ModelCurrentRating[static_cast<std::size_t>(code & 15)];
        EXPECT_EQ(at(TagDriveModel).Value, code);
        EXPECT_EQ(at(TagRatedCurrent).Value, rating);
        EXPECT_EQ(at(TagMotorCurrent).Max, rating);
        EXPECT_EQ(at(TagMotorCurrent).Preset, rating);
        EXPECT_EQ(at(TagMotorCurrent).Value, rating);
        // The minimum is a fifth of the rating, rounded. For 174 that is (348 + 5) / 10 = 35.
        EXPECT_EQ(at(TagMotorCurrent).Min, (rating * 2 + 5) / 10);
    }
    // The last code applied in the loop is 5, so its rating is what remains.
    EXPECT_EQ(at(TagRatedCurrent).Value, 174);  // code 5 is rated 174 A
    // Titles were cleared before the loop, so an empty list here means the apply never retitled
    // the window, just as it set no write flag and none of the three state marks.
    for (int tag : {TagDriveModel, TagRatedCurrent, TagMotorCurrent})
        EXPECT_EQ(at(tag).WriteFlag, WriteFlagNone) << tag;
    EXPECT_FALSE(state.WritesPending);
    EXPECT_FALSE(state.FileChanged);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_TRUE(fakes.title.titles.empty());
}

}  // namespace
}  // namespace vantrel::test
