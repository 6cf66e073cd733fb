// The block-window logic over the shipped table: poll counts, row views, link rows, edits, the
// input windows' own rules and the I/O wizard's arguments.
#include "BlockFixture.h"

#include "blocks/windows/BlockWindows.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <algorithm>
#include <random>

namespace vantrel::test {
namespace {

using blocks::BlockWindowModel;
using blocks::WindowSpec;
using blocks::literal;

// The tests run on the shipped presets through BlockFixture. They open windows with open() and
// compare read flags before and after.
class BlockWindowModelTest : public BlockFixture {};

// ---- Poll sets ---------------------------------------------------------------------------

struct PollSetCase {
    // The spec is given as a function that returns the registered table, so each case names a
    // shared table and not a copy.
    const WindowSpec& (*spec)();
    int instance;
    std::vector<int> tags;
    const char* caption;
};

// Each case is checked the same way. Before any tick, the caption, the held tags and the row order
// must match the list, with no target. After the first tick, the target named by row 0's value is
// appended as the last row and is held. After the window is destroyed, every read flag is back
// where it started.
TEST_F(BlockWindowModelTest, EachInstancePollsItsRowsFromLoadAndItsTargetFromTheFirstTick)
{
    // The first tag of each list is the link source in row 0. For example, analog input 2 starts
    // at tag 24, one above input 1's 23.
    const PollSetCase cases[] = {
        {blocks::analogInputsWindow, 1, {23, 28, 139, 58, 33, 38, 43, 48, 53, 344}, "Analog Input 1"},
        {blocks::analogInputsWindow, 2, {24, 29, 140, 59, 34, 39, 44, 49, 54, 345}, "Analog Input 2"},
        {blocks::analogInputsWindow, 5, {27, 32, 143, 62, 37, 42, 47, 52, 57, 348}, "Analog Input 5"},
        {blocks::digitalInputsWindow, 1, {1, 8, 15, 132}, "Digital Input 1"},
        {blocks::digitalInputsWindow, 4, {4, 11, 18, 135}, "Digital Input 4"},
        {blocks::digitalInputsWindow, 7, {7, 14, 21, 138}, "Digital Input 7"},
        {blocks::frequencyInputWindow, 0, {63, 68, 164, 64, 65, 66, 67, 349}, "Frequency Input 1"},
    };
    for (const PollSetCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::vector<int> before = readFlags();
        auto w = open(c.spec(), c.instance);
        EXPECT_EQ(w->caption(), QString::fromLatin1(c.caption));
        EXPECT_EQ(sortedHeld(*w), sorted(c.tags));
        for (int k = 0; k < static_cast<int>(c.tags.size()); ++k)
            EXPECT_EQ(w->rowTag(k), c.tags[static_cast<std::size_t>(k)]);
        EXPECT_EQ(w->linkTarget(), -1);

        // The expected target is read from the source's value before the tick, which is the value
        // the tick will follow.
        const int target = m.at(c.tags.front()).Value;
        w->tick();
        std::vector<int> withTarget = c.tags;
        withTarget.push_back(target);
        EXPECT_EQ(sortedHeld(*w), sorted(withTarget));
        EXPECT_EQ(w->linkTarget(), target);
        EXPECT_EQ(w->rowTag(w->rowCount() - 1), target);
        w.reset();
        EXPECT_EQ(readFlags(), before);
    }
}

TEST_F(BlockWindowModelTest, RowCaptionsAndTooltipsAreSetAtLoadAndKeptAfterAFileLoad)
{
    auto w = open(blocks::analogInputsWindow(), 1);
    EXPECT_EQ(w->rowCaption(0), "(23) Destination");
    EXPECT_EQ(w->rowCaption(6), "(43) 100% Calibration");
    EXPECT_EQ(w->rowCaptionTooltip(0), "(23) " + m.at(23).Name);
    // Row 10 is the link row after the ten parameter rows. Until a tick it shows only the plain
    // caption.
    EXPECT_EQ(w->rowCaption(10), "Destination");  // the link row until the first tick

    const QString oldName = m.at(28).Name;
    // The rename and the new value come after load. The tooltip keeps the name from load, while
    // the row text follows the new value of 1.
    m.at(28).Name = QStringLiteral("Renamed by a file");
    m.at(28).Value = 1;
    const auto& view = w->tick();
    EXPECT_EQ(w->rowCaptionTooltip(1), "(28) " + oldName);
    EXPECT_EQ(view.rows[1].text, EnumText(DisplayTypePolarity, 1));
}

// ---- Poll balance over every registered table --------------------------------------------

enum class Close { Unload, Destroy, UnloadTwiceThenDestroy };

TEST_F(BlockWindowModelTest, EveryTableReturnsEveryCountItTookWhateverTheLinkDid)
{
    // The generator is seeded with a fixed number, so each run draws the same targets and ticks.
    std::mt19937 random(15);
    for (const WindowSpec* spec : blocks::allWindowSpecs()) {
        for (int instance = spec->firstInstance; instance <= spec->lastInstance; ++instance) {
            // There are three ways of closing the window: unload, destruction alone, and unload
            // twice then destruction. The second unload and the destructor must release nothing
            // more.
            for (Close how : {Close::Unload, Close::Destroy, Close::UnloadTwiceThenDestroy}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 close %3").arg(spec->form).arg(instance).arg(int(how)).toStdString());
                // Another holder of some tags, so a wrong release shows even at count 0.
                m.model.raiseReadFlag(100);
                const std::vector<int> before = readFlags();
                auto w = open(*spec, instance);
                const int source = w->rowTag(0);
                const int ub = m.state.PresetsUB;
                // The targets mix a valid tag, tag 0, one of the window's own rows, -1 and ub + 1
                // outside the table, ub at its edge, and 100 three times. 100 is the tag the other
                // holder keeps. min(1, rows - 1) takes row 1, or row 0 in a one-row window.
                const std::vector<int> targets = {100, 0, w->rowTag(std::min(1, w->parameterRowCount() - 1)),
                                                  -1, ub + 1, ub, 200, 100, 100};
                for (int round = 0; round < 12; ++round) {
                    // Only a window with a link whose source tag exists gets retargeted.
                    if (spec->link && m.model.hasTag(source))
                        setValue(source, targets[random() % targets.size()]);
                    // About a third of the rounds skip the tick (random() % 3 == 0), so the link
                    // can change several times between two ticks.
                    if (random() % 3)
                        w->tick();
                }
                switch (how) {
                case Close::Unload: w->unload(); break;
                case Close::Destroy: break;
                case Close::UnloadTwiceThenDestroy:
                    w->unload();
                    w->unload();
                    break;
                }
                w.reset();
                EXPECT_EQ(readFlags(), before);
                // The extra holder's count on 100 is released, so the next pass starts from the
                // same counts.
                m.model.lowerReadFlag(100);
            }
        }
    }
}

TEST_F(BlockWindowModelTest, LinkCountsFollowTheTicksNotTheTable)
{
    const std::vector<int> before = readFlags();
    const int ownRow = 28;

    // Closed before the first tick: the target was never counted.
    open(blocks::analogInputsWindow(), 1).reset();
    EXPECT_EQ(readFlags(), before);

    // The link changed after the last tick: the counted target is released, not the new one.
    auto w = open(blocks::analogInputsWindow(), 1);
    // 217 is counted at the tick. 300 is set but never ticked, so destroying the window must
    // release 217 and leave 300 alone.
    setValue(23, 217);
    w->tick();
    EXPECT_EQ(m.at(217).ReadFlag, before[217] + 1);
    setValue(23, 300);
    w.reset();
    EXPECT_EQ(readFlags(), before);

    // Pointing at one of its own rows counts that tag twice; 0 polls tag 0.
    w = open(blocks::analogInputsWindow(), 1);
    // Tag 28 is already the window's row 1, so a link to it adds a second count: +2.
    setValue(23, ownRow);
    w->tick();
    EXPECT_EQ(m.at(ownRow).ReadFlag, before[ownRow] + 2);
    // On retargeting to 0, the tick releases the link's count on 28, leaving the row's own count
    // of +1. It raises tag 0 as a real tag.
    setValue(23, 0);
    const auto& view = w->tick();
    EXPECT_EQ(m.at(0).ReadFlag, before[0] + 1);
    EXPECT_EQ(m.at(ownRow).ReadFlag, before[ownRow] + 1);
    EXPECT_EQ(w->rowTag(10), 0);
    EXPECT_EQ(view.rows[10].text, FormatParameterValue(m.at(0).Value, m.at(0).Attributes));

    // A second window on the same target holds its own count.
    auto other = open(blocks::analogInputsWindow(), 2);
    setValue(24, 0);
    other->tick();
    EXPECT_EQ(m.at(0).ReadFlag, before[0] + 2);
    w.reset();
    EXPECT_EQ(m.at(0).ReadFlag, before[0] + 1);
    other.reset();
    EXPECT_EQ(readFlags(), before);
}

TEST_F(BlockWindowModelTest, ATargetOutsideTheTableIsShownEmptyAndNeverCounted)
{
    const std::vector<int> before = readFlags();
    auto w = open(blocks::digitalInputsWindow(), 1);
    // 239 is a valid target and is counted first, so the loop can check that its count is
    // released.
    setValue(1, 239);
    w->tick();
    EXPECT_EQ(w->linkTarget(), 239);
    // Both -3 and ub + 1 lie outside the table. Each gives no target and releases 239.
    for (int invalid : {-3, m.state.PresetsUB + 1}) {
        SCOPED_TRACE(invalid);
        setValue(1, invalid);
        const auto& view = w->tick();
        EXPECT_EQ(w->linkTarget(), -1);
        EXPECT_EQ(m.at(239).ReadFlag, before[239]);
        const blocks::RowView& target = view.rows[4];
        EXPECT_EQ(target.text, QString());
        EXPECT_FALSE(target.kind.has_value());
        EXPECT_EQ(target.colorIndex, AccessKindReadOnly);
        EXPECT_EQ(target.tooltip, AccessKindName(AccessKindReadOnly));
        // With no target, the caption keeps only the source's value in parentheses and a trailing
        // space.
        EXPECT_EQ(view.linkCaption, "(" + view.rows[0].text + ") ");
        w->activateRow(4);
        EXPECT_TRUE(m.fakes.editor.calls.empty());
    }
    w.reset();
    EXPECT_EQ(readFlags(), before);
}

// Tag 24 starts at the limit of 255 and is left untouched both ways. Tag 29 at 254 is raised to
// 255 and then lowered back to 254, so a window releases only what it raised.
TEST_F(BlockWindowModelTest, ACountAtItsLimitIsNeitherRaisedNorReleasedByAWindow)
{
    m.at(24).ReadFlag = 255;
    m.at(29).ReadFlag = 254;
    auto w = open(blocks::analogInputsWindow(), 2);
    EXPECT_EQ(m.at(24).ReadFlag, 255);
    EXPECT_EQ(m.at(29).ReadFlag, 255);
    w.reset();
    EXPECT_EQ(m.at(24).ReadFlag, 255);
    EXPECT_EQ(m.at(29).ReadFlag, 254);
}

// ---- Row views ---------------------------------------------------------------------------

TEST_F(BlockWindowModelTest, RowsShowTextKindAccessTextAndColourOfEachTag)
{
    auto w = open(blocks::analogInputsWindow(), 1);
    // The value 217 gives row 10 a target to show, and 139 is set so row 2's text can be checked
    // as a bare number.
    setValue(23, 217);
    setValue(139, 1234);
    const auto& view = w->tick();
    struct Expect {
        int row;
        int kind;
    };
    // Each case covers one access kind: read/write, read only, ICR read/write with the drive
    // stopped, and a linked destination. The colour index equals the kind's value.
    for (const Expect& e : {Expect{0, AccessKindReadWrite}, Expect{2, AccessKindReadOnly},
                            Expect{4, AccessKindIcrReadWrite}, Expect{10, AccessKindLinkedDestination}}) {
        SCOPED_TRACE(e.row);
        const int tag = w->rowTag(e.row);
        const blocks::RowView& row = view.rows[static_cast<std::size_t>(e.row)];
        EXPECT_EQ(row.text, FormatParameterValue(m.at(tag).Value, m.at(tag).Attributes));
        EXPECT_EQ(row.kind, e.kind);
        EXPECT_EQ(row.colorIndex, e.kind);
        EXPECT_EQ(row.tooltip, m.model.GetAccessText(tag, e.kind));
    }
    EXPECT_EQ(view.rows[2].text, "1234");
    // The target's tooltip names the source tag and its name after the "Destination-Read Only
    // from" prefix.
    EXPECT_EQ(view.rows[10].tooltip, "Destination-Read Only from (23) " + m.at(23).Name);
}

TEST_F(BlockWindowModelTest, AnIcrRowFollowsTheDriveStateAndAClickUsesTheKindOfTheLastRefresh)
{
    auto w = open(blocks::analogInputsWindow(), 1);  // row 4: Type, an ICR parameter
    setValue(TagDriveState, 0);
    EXPECT_EQ(w->tick().rows[4].kind, AccessKindIcrReadWrite);
    // The click after this change still opens the editor, because the kind it uses is the one seen
    // at the last tick.
    setValue(TagDriveState, 1);  // running now, but the box still shows the stopped kind
    w->activateRow(4);
    ASSERT_EQ(m.fakes.editor.calls.size(), 1u);
    EXPECT_EQ(m.fakes.editor.calls[0].tag, 33);

    EXPECT_EQ(w->tick().rows[4].kind, AccessKindIcrReadOnly);
    EXPECT_EQ(w->lastView().rows[4].colorIndex, AccessKindIcrReadOnly);
    // The value 8 means stopped here. The click is refused because the last tick saw the row as
    // ICR read only.
    setValue(TagDriveState, 8);  // stopped again: no edit until a refresh has seen it
    w->activateRow(4);
    EXPECT_EQ(m.fakes.editor.calls.size(), 1u);
    EXPECT_EQ(w->tick().rows[4].kind, AccessKindIcrReadWrite);
    w->activateRow(4);
    EXPECT_EQ(m.fakes.editor.calls.size(), 2u);
}

TEST_F(BlockWindowModelTest, OnlyKindsZeroAndOneOfATickedEnabledRowOpenTheEditor)
{
    auto w = open(blocks::analogInputsWindow(), 1);
    // Before any tick there is no view, so no row opens the editor.
    w->activateRow(0);  // before the first tick
    EXPECT_TRUE(m.fakes.editor.calls.empty());

    setValue(23, 217);
    setValue(28, 1);  // polarity 1 disables the Bias row
    w->tick();
    struct Case {
        int row;
        bool opens;
    };
    const Case cases[] = {
        {0, true},    // Read/Write
        {4, true},    // ICR-Read/Write, drive stopped
        {2, false},   // Read Only
        {10, false},  // Destination-Read Only
        {7, false},   // disabled
        {11, false},  // no such row
        {-1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        m.fakes.editor.calls.clear();
        // The fake editor is set to cancel, so an opened edit leaves the model unchanged between
        // cases.
        m.fakes.editor.cancel();
        w->activateRow(c.row);
        EXPECT_EQ(m.fakes.editor.calls.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(m.fakes.editor.calls[0].tag, w->rowTag(c.row));
        }
    }
}

TEST_F(BlockWindowModelTest, TheTargetCaptionIsCutAfterTenCharacters)
{
    struct Case {
        const char* name;
        const char* caption;
    };
    // The whole caption is cut after ten characters and "..." is added. "(12) Abcde" is exactly
    // ten and stays. "(12) Abcdef" is eleven and becomes "(12) Abcde...". The tooltip keeps the
    // full name.
    const Case cases[] = {
        {"Ref", "(12) Ref"},
        {"Abcde", "(12) Abcde"},
        {"Abcdef", "(12) Abcde..."},
        {"Speed Ref", "(12) Speed..."},
    };
    auto w = open(blocks::digitalInputsWindow(), 2);
    setValue(2, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.at(12).Name = QString::fromLatin1(c.name);
        const auto& view = w->tick();
        EXPECT_EQ(view.linkCaption, QString::fromLatin1(c.caption));
        EXPECT_EQ(view.linkTooltip, "(12) " + QString::fromLatin1(c.name));
        // Row 4 is this window's link row, so its caption follows the cut link caption.
        EXPECT_EQ(w->rowCaption(4), view.linkCaption);
    }
}

// ---- The input windows' own behaviour ----------------------------------------------------

TEST_F(BlockWindowModelTest, BiasIsDisabledOnlyWhilePolarityIsExactlyOne)
{
    auto w = open(blocks::analogInputsWindow(), 3);  // polarity 30, bias 50
    // Only the exact value 1 disables the Bias row, row 7. Both 2 and -1 leave it enabled, as
    // every other row stays.
    for (const auto& [polarity, enabled] : std::vector<std::pair<int, bool>>{{0, true}, {1, false}, {2, true}, {-1, true}}) {
        SCOPED_TRACE(polarity);
        setValue(30, polarity);
        const auto& view = w->tick();
        EXPECT_EQ(view.rows[7].enabled, enabled);
        for (int row = 0; row < w->rowCount(); ++row)
            if (row != 7) {
                EXPECT_TRUE(view.rows[static_cast<std::size_t>(row)].enabled);
            }
    }
}

TEST_F(BlockWindowModelTest, TheContactLeansOpenOnlyForTheExactTextOpen)
{
    auto w = open(blocks::digitalInputsWindow(), 1);
    // The lambda finds a moved line by id. A missing id records a failure and returns an empty
    // geometry.
    auto blade = [&](const std::vector<blocks::MovedLine>& lines, const char* id) {
        for (const auto& l : lines)
            if (l.id == id)
                return l.line;
        ADD_FAILURE() << id;
        return blocks::LineGeometry{};
    };
    // Before any tick, lines() gives the open geometry, with the blade ends at x 3000 and 2950.
    EXPECT_EQ(blade(w->lines(), "Line6"), (blocks::LineGeometry{2880, 1920, 3000, 1200}));
    EXPECT_EQ(blade(w->lines(), "Line7"), (blocks::LineGeometry{2400, 1560, 2950, 1560}));
    setValue(132, 1);  // "Closed"
    auto view = w->tick();
    EXPECT_EQ(view.rows[3].text, "Closed");
    // The closed text moves both blade ends inward, to 2760 and 2800.
    EXPECT_EQ(blade(view.moved, "Line6"), (blocks::LineGeometry{2880, 1920, 2760, 1200}));
    EXPECT_EQ(blade(view.moved, "Line7"), (blocks::LineGeometry{2400, 1560, 2800, 1560}));
    setValue(132, 0);
    view = w->tick();
    EXPECT_EQ(blade(view.moved, "Line6").x2, 3000);
    EXPECT_EQ(blade(view.moved, "Line7").x2, 2950);
    // An out-of-range value formats to something other than "Open", so the contact keeps the
    // closed geometry (x2 = 2760).
    setValue(132, 5);  // outside the enumeration: not the text "Open"
    view = w->tick();
    EXPECT_NE(view.rows[3].text, "Open");
    EXPECT_EQ(blade(view.moved, "Line6").x2, 2760);
}

TEST_F(BlockWindowModelTest, TheIoButtonArgumentsNameTheWindowAndLeaveTheModeAlone)
{
    struct Case {
        const WindowSpec& (*spec)();
        int instance;
        IOWizardArgs args;
    };
    // Each window writes direction 0 and its type (analog 0, digital 1, frequency 2). It writes
    // its index as instance minus 1, or 0 for the frequency window's instance 0. The last field
    // stays at the 1 set below.
    const Case cases[] = {
        {blocks::analogInputsWindow, 1, {0, 0, 0, 1}},
        {blocks::analogInputsWindow, 5, {0, 0, 4, 1}},
        {blocks::digitalInputsWindow, 1, {0, 1, 0, 1}},
        {blocks::digitalInputsWindow, 7, {0, 1, 6, 1}},
        {blocks::frequencyInputWindow, 0, {0, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance);
        // The starting arguments differ from every expected value in the first three fields, so
        // the check shows which fields the window writes.
        m.state.WizardIOArgs = {1, 2, 9, 1};
        auto w = open(c.spec(), c.instance);
        w->applyIoArgs();
        EXPECT_EQ(m.state.WizardIOArgs, c.args);
    }
}

TEST_F(BlockWindowModelTest, AModeTagHandsItsCurrentValueToTheWizardAsEightBits)
{
    // This spec is built just for the test, with direction 1, type 1 and a mode tag of 90. The
    // mode then comes from tag 90 and not from the previous arguments.
    static const WindowSpec output{.form = "FormModeTest", .caption = "Mode", .rows = {{.tag = literal(89)}},
                                   .io = blocks::IOArgsSpec{.direction = 1, .type = 1, .freqDigModeTag = 90}};
    // Only the low eight bits are handed over: 257 is 256 + 1, so it gives mode 1.
    for (const auto& [value, mode] : std::vector<std::pair<std::int32_t, std::uint8_t>>{{0, 0}, {1, 1}, {257, 1}}) {
        SCOPED_TRACE(value);
        setValue(90, value);
        auto w = open(output);
        w->applyIoArgs();
        EXPECT_EQ(m.state.WizardIOArgs, (IOWizardArgs{1, 1, 0, mode}));
    }
}

TEST(IOWizardArgs, StartAtTheFirstAnalogInput)
{
    ModelState state;
    // A fresh state holds all-zero arguments: direction 0, type 0 (analog), index 0 and mode 0.
    EXPECT_EQ(state.WizardIOArgs, (IOWizardArgs{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vantrel::test
