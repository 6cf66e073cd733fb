// The parameter list's logic on the shipped table: the two views, the row texts, the sort that
// header clicks choose and the layout rules.
#include "BlockFixture.h"

#include "blocks/ParameterList.h"
#include "model/ParamRecord.h"
#include "model/ValueText.h"

namespace vantrel::test {
namespace {

using namespace blocks;

// An empty subclass gives these tests their own suite over BlockFixture's model, setValue and
// readFlags.
class ParameterListTest : public BlockFixture {};

TEST_F(ParameterListTest, TheAllViewListsEveryTagWithItsTexts)
{
    // The last tag is 433, so the All view has 434 rows, one per tag from 0, and row n is tag n.
    ASSERT_EQ(m.state.ParamsUB, 433);
    const std::vector<int> before = readFlags();
    const std::vector<QStringList> rows = FillParameterList(m.model, ParameterView::All);
    ASSERT_EQ(rows.size(), 434u);
    // Tags are padded on the left to three characters, so they line up and sort as text in numeric
    // order.
    EXPECT_EQ(rows[7][0], "  7");
    EXPECT_EQ(rows[42][0], " 42");
    EXPECT_EQ(rows[300][0], "300");
    const ParamRecord& r = m.at(100);
    EXPECT_EQ(rows[100], (QStringList{"100", r.Name, FormatParameterValue(r.Preset, r.Attributes),
                                      FormatParameterValue(r.Value, r.Attributes)}));
    EXPECT_EQ(readFlags(), before);  // a snapshot: nothing is polled for it
}

TEST_F(ParameterListTest, TheChangedViewLeavesOutReadOnlyClockAndUnchangedTags)
{
    EXPECT_TRUE(FillParameterList(m.model, ParameterView::Changed).empty());
    // The first read-only tag is found by its attributes, so the test does not depend on which tag
    // carries AttrReadOnly.
    int readOnly = -1;
    for (int tag = 0; tag <= m.state.ParamsUB && readOnly < 0; ++tag)
        if (m.at(tag).Attributes & AttrReadOnly)
            readOnly = tag;
    ASSERT_GE(readOnly, 0);
    setValue(readOnly, m.at(readOnly).Preset + 1);
    setValue(256, m.at(256).Preset + 1);
    setValue(262, m.at(262).Preset + 1);
    setValue(100, m.at(100).Preset + 1);
    // Four tags now differ from their presets, but only tag 100 may appear.
    const std::vector<QStringList> rows = FillParameterList(m.model, ParameterView::Changed);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "100");
}

TEST(ListSortTest, TheSameColumnReversesANewColumnKeepsTheOrder)
{
    // key is the clicked column minus one, and -1 before any click. Clicking the same column again
    // flips the direction, and a new column keeps the current direction: {2, 2, 4} stays
    // descending. Only the last click is compared, so in {1, 2, 1} the final 1 counts as new and
    // the order stays ascending.
    const struct {
        std::vector<int> clicks;
        int key;
        bool descending;
    } cases[] = {
        {{}, -1, false},
        {{2}, 1, false},
        {{2, 2}, 1, true},           // Name twice: descending
        {{2, 2, 4}, 3, true},        // then Value keeps descending
        {{2, 2, 4, 4}, 3, false},
        {{1, 2, 1}, 0, false},       // back to a column clicked before is a new column
    };
    for (const auto& c : cases) {
        ListSort sort;
        for (int column : c.clicks)
            sort.headerClicked(column);
        EXPECT_EQ(sort.key(), c.key) << c.clicks.size();
        EXPECT_EQ(sort.descending(), c.descending) << c.clicks.size();
        EXPECT_EQ(sort.lastClicked(), c.clicks.empty() ? 0 : c.clicks.back());
    }
}

TEST(ListSortTest, TextsCompareCaseInsensitivelyByCodePointAndStably)
{
    std::vector<QStringList> rows = {{"  1", "b"}, {"  2", "A"}, {"  3", "a"}, {"  4", "C"}, {" 10", "_x"}};
    ListSort sort;
    sort.headerClicked(2);
    sort.apply(rows);
    QStringList order;
    for (const QStringList& r : rows)
        order << r[0].trimmed();
    // Folding to lower case matters: '_' (95) lies between 'A' (65) and 'a' (97), so "_x" comes
    // first only after folding. "A" and "a" compare equal and keep tag 2 ahead of tag 3, which
    // shows the sort is stable.
    EXPECT_EQ(order, (QStringList{"10", "2", "3", "1", "4"}));  // folded to lower case, "_" comes first
    // A new column keeps the ascending order. "  4" sorts before " 10" because its second
    // character, a space, precedes '1'.
    sort.headerClicked(1);  // the padded tags: numeric order below 1000
    sort.apply(rows);
    order.clear();
    for (const QStringList& r : rows)
        order << r[0].trimmed();
    EXPECT_EQ(order, (QStringList{"1", "2", "3", "4", "10"}));
}

TEST(ParameterListLayoutTest, ControlsFollowTheInnerSize)
{
    // Derived from 7680 × 6000: the list is (120, 120, width − 240, height − 1000); the buttons
    // sit at y height − 480, with Print, Refresh and Close at x width − 4320, − 2880 and − 1440;
    // Total's top is height − 735 and Changed's top is height − 400. At height 1000 the formula
    // would give the list a height of 0, so it keeps listBefore (777).
    const struct {
        int width, height, listBefore;
        Rect list, print, refresh, close;
        int totalTop, optionAllTop, optionChangedTop;
    } cases[] = {
        {7680, 6000, 100, {120, 120, 7440, 5000}, {3360, 5520, 1335, 375}, {4800, 5520, 1335, 375},
         {6240, 5520, 1335, 375}, 5265, 5265, 5600},
        {9000, 1001, 100, {120, 120, 8760, 1}, {4680, 521, 1335, 375}, {6120, 521, 1335, 375},
         {7560, 521, 1335, 375}, 266, 266, 601},
        {9000, 1000, 777, {120, 120, 8760, 777}, {4680, 520, 1335, 375}, {6120, 520, 1335, 375},
         {7560, 520, 1335, 375}, 265, 265, 600},  // the list keeps its height
    };
    for (const auto& c : cases) {
        const ParameterListLayout l = layoutParameterList(c.width, c.height, c.listBefore, 900, 2000);
        EXPECT_EQ(l.list, c.list) << c.height;
        EXPECT_EQ(l.print, c.print) << c.height;
        EXPECT_EQ(l.refresh, c.refresh) << c.height;
        EXPECT_EQ(l.close, c.close) << c.height;
        EXPECT_EQ(l.total.top, c.totalTop);
        EXPECT_EQ(l.total.left, 120);
        EXPECT_EQ(l.optionAll.top, c.optionAllTop);
        EXPECT_EQ(l.optionChanged.top, c.optionChangedTop);
        EXPECT_EQ(l.optionAll.left, 1200);
        EXPECT_EQ(l.optionChanged.left, 1200);
    }
}

}  // namespace
}  // namespace vantrel::test
