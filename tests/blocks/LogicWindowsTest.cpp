// The setpoint, velocity-loop, zero-speed and field-crossover windows over the shipped table:
// their switch pictures by row text and drive state, and what their click targets store.
#include "BlockFixture.h"

#include "blocks/windows/BlockWindows.h"
#include "model/StringTables.h"

namespace vantrel::test {
namespace {

using blocks::BlockWindowModel;
using blocks::LineGeometry;

// Tests that these windows redraw their switch pictures from row text and drive state, and that
// clicks store values. Each test opens a window on the fixture's table and sets parameter values
// with setValue. It then calls tick() to move the lines, reads them back by id with lineOf, and
// fires click targets, checking stored values, write flags and FileChanged. lineOf scans the
// window's moved lines and, when the id is absent, records a test failure and returns a default
// geometry. A value set without a tick leaves the picture where the last tick put it.
LineGeometry lineOf(const BlockWindowModel& w, const char* id)
{
    for (const blocks::MovedLine& l : w.lines())
        if (l.id == id)
            return l.line;
    ADD_FAILURE() << "no line " << id;
    return {};
}

class LogicWindowsTest : public BlockFixture {
protected:
    // Clears every parameter's write flag and the model's pending-write and file-changed markers,
    // so the assertions after a click see only that click's writes.
    void clearWrites()
    {
        for (ParamRecord& r : m.state.Params)
            r.WriteFlag = WriteFlagNone;
        m.state.WritesPending = false;
        m.state.FileChanged = false;
    }
    // As shipped, digital inputs 5 and 6 write the select bits, which makes them read-only here.
    void freeSelectBits()
    {
        setValue(5, 0);
        setValue(6, 0);
    }
    // Replaces only the display-type and decimals fields of the tag's attribute word and keeps
    // every other bit. The display type is shifted to bit 5 and up, and the decimals sit in the
    // low bits. For example, display type 2 with 1 decimal ORs in 0x41.
    void setAttributes(int tag, int displayType, int decimals = 0)
    {
        std::uint32_t& a = m.at(tag).Attributes;
        a = (a & ~AttrDisplayType & ~AttrDecimals) | static_cast<std::uint32_t>(displayType << 5 | decimals);
    }
};

// ---- Setpoints -----------------------------------------------------------------------------

TEST_F(LogicWindowsTest, TheReferenceSelectorPointsAtTheSelectedReference)
{
    // One case: the two select bits, whether the lsb row shows tenths, and where the blade end and
    // the actuator's lower end must be drawn.
    struct Case {
        std::int32_t msb;
        std::int32_t lsb;  // tenths where lsbTenths
        bool lsbTenths;
        double bladeX;
        double bladeY;
        double actuatorY;
    };
    // Frame left 3480, top 1200.
    const Case cases[] = {
        {0, 0, false, 3840, 1320, 1655},  // Reference 0
        {0, 1, false, 3720, 1680, 1780},  // Reference 1
        {1, 0, false, 3720, 2040, 1920},  // Reference 2
        {1, 1, false, 3840, 2400, 2030},  // Reference 3
        {2, 0, false, 3840, 2400, 2030},  // 4: Reference 3
        {0, 5, true, 3840, 1320, 1655},   // 0.5 → 0
        {0, 15, true, 3720, 2040, 1920},  // 1.5 → 2
    };
    auto w = open(blocks::setpointsWindow());
    EXPECT_EQ(lineOf(*w, "LineRefSel"), (LineGeometry{4200, 1860, 3840, 1320}));  // design: Reference 0
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.msb).arg(c.lsb).toStdString());
        // The selection reads as msb * 2 + lsb and is capped at Reference 3. With tenths the lsb
        // text is rounded first: msb 0 with "1.5" gives 0 * 2 + 2, Reference 2.
        setAttributes(216, DisplayTypeNumber, c.lsbTenths ? 1 : 0);
        setValue(215, c.msb);
        setValue(216, c.lsb);
        // Only the tick moves the blade; setting the two rows alone leaves the previous picture.
        w->tick();
        const LineGeometry blade = lineOf(*w, "LineRefSel");
        EXPECT_EQ(blade.x1, 4200);
        EXPECT_EQ(blade.y1, 1860);
        EXPECT_EQ(blade.x2, c.bladeX);
        EXPECT_EQ(blade.y2, c.bladeY);
        // The actuator is a vertical line at x 4080 whose lower end follows the selected reference
        // and whose top stays at 600.
        EXPECT_EQ(lineOf(*w, "LineRefAct"), (LineGeometry{4080, c.actuatorY, 4080, 600}));
    }
}

TEST_F(LogicWindowsTest, AClickOnTheSelectorStoresTheNextSelectionInBothBits)
{
    // The values both select bits must hold after each click in turn.
    struct Step {
        std::int32_t msb;
        std::int32_t lsb;  // after the click
    };
    // Without this, the click on the selector is refused, as the next test shows.
    freeSelectBits();
    auto w = open(blocks::setpointsWindow());
    setValue(215, 1);
    setValue(216, 0);  // Reference 2
    w->tick();
    // One click stores 1 and 1; after the tick Reference 3; one more click stores 0 and 0.
    for (const Step& s : {Step{1, 1}, Step{0, 0}, Step{0, 1}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(s.msb).arg(s.lsb).toStdString());
        // Reset before each click so the queued flags and FileChanged checked below come from this
        // click alone.
        clearWrites();
        EXPECT_FALSE(w->clickTarget("Image1(1)", true));  // the double click adds nothing
        // A single click steps the selection by one and wraps after Reference 3. From Reference 2
        // (1, 0) it stores 1 and 1, and from Reference 3 it stores 0 and 0.
        EXPECT_TRUE(w->clickTarget("Image1(1)", false));
        EXPECT_FALSE(w->clickTarget("Image1(1)", true));
        EXPECT_EQ(m.at(215).Value, s.msb);
        EXPECT_EQ(m.at(216).Value, s.lsb);
        EXPECT_EQ(m.at(215).WriteFlag, WriteFlagQueued);
        EXPECT_EQ(m.at(216).WriteFlag, WriteFlagQueued);
        EXPECT_TRUE(m.state.FileChanged);
        // The tick makes the stored bits the selection that the next click starts from.
        w->tick();
    }
    // Two clicks within one interval read the same texts and store the same selection.
    w->tick();
    // The last tick read (0, 1), Reference 1, so both clicks compute Reference 2 and store msb 1
    // and lsb 0.
    EXPECT_TRUE(w->clickTarget("Image1(1)", false));
    EXPECT_TRUE(w->clickTarget("Image1(1)", false));
    EXPECT_EQ(m.at(215).Value, 1);
    EXPECT_EQ(m.at(216).Value, 0);
}

TEST_F(LogicWindowsTest, ASelectBitThatIsNotWritableBlocksTheClick)
{
    auto w = open(blocks::setpointsWindow());
    setValue(215, 0);
    setValue(216, 0);
    w->tick();
    clearWrites();
    EXPECT_FALSE(w->clickTarget("Image1(1)", false));  // the destinations of digital inputs 5 and 6
    freeSelectBits();

    // One read-only bit is enough to refuse the click, even though the other bit is writable.
    m.at(216).Attributes |= AttrReadOnly;
    clearWrites();
    EXPECT_FALSE(w->clickTarget("Image1(1)", false));
    m.at(216).Attributes &= ~AttrReadOnly;

    // An ICR attribute on either bit refuses the click while the drive state is 1: no value
    // changes and nothing is queued.
    m.at(215).Attributes |= AttrIcr;
    setValue(TagDriveState, 1);
    EXPECT_FALSE(w->clickTarget("Image1(1)", false));
    EXPECT_EQ(m.at(215).Value, 0);
    EXPECT_EQ(m.at(216).Value, 0);
    EXPECT_FALSE(m.state.WritesPending);

    setValue(TagDriveState, 0);
    // With the drive state back at 0, the click goes through; the last tick read (0, 0), so only
    // the lsb changes to 1.
    EXPECT_TRUE(w->clickTarget("Image1(1)", false));
    EXPECT_EQ(m.at(216).Value, 1);
}

TEST_F(LogicWindowsTest, TheEnableSwitchesPassTheReferenceOnlyWhileRunningOrJogging)
{
    auto setpoints = open(blocks::setpointsWindow());
    auto sum = open(blocks::setpointSumWindow());
    // Design: Setpoints' enable switch lower, Setpoint Sum's blades upper.
    EXPECT_EQ(lineOf(*setpoints, "LineSwitch(1)").y2, 2955);
    EXPECT_EQ(lineOf(*sum, "LineSwitch(0)").y2, 1140);
    EXPECT_EQ(lineOf(*sum, "LineSwitch(1)").y2, 1860);
    // The states from 0 to 9 plus -1 show that only 1 and 3 close the switches.
    for (std::int32_t state : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1}) {
        SCOPED_TRACE(state);
        setValue(TagDriveState, state);
        setpoints->tick();
        sum->tick();
        const bool passes = state == 1 || state == 3;
        // The blade's end drops 375 between the passing and the blocking picture, and the
        // actuator's lower end drops 135. The same pair of offsets recurs in the Velocity Loop and
        // Zero Speed switches.
        EXPECT_EQ(lineOf(*setpoints, "LineSwitch(1)").y2, passes ? 2580 : 2955);
        EXPECT_EQ(lineOf(*setpoints, "LineActuator(1)"), (LineGeometry{6360, passes ? 2700.0 : 2835.0, 6360, 1440}));
        EXPECT_EQ(lineOf(*sum, "LineSwitch(0)").y2, passes ? 1140 : 1515);
        EXPECT_EQ(lineOf(*sum, "LineSwitch(1)").y2, passes ? 1860 : 2235);
        EXPECT_EQ(lineOf(*sum, "LineActuator"), (LineGeometry{4200, passes ? 1260.0 : 1395.0, 4200, 2760}));
    }
}

TEST_F(LogicWindowsTest, TheJogSwitchPassesTheReferenceOnlyForFalse)
{
    auto w = open(blocks::setpointsWindow());
    EXPECT_EQ(lineOf(*w, "LineSwitch(0)").y2, 2340);  // design: upper
    // Only 0 leaves the switch upper; 2 is drawn like 1.
    for (const auto& [jog, upper] : std::vector<std::pair<std::int32_t, bool>>{{1, false}, {0, true}, {2, false}}) {
        SCOPED_TRACE(jog);
        setValue(243, jog);
        w->tick();
        EXPECT_EQ(lineOf(*w, "LineSwitch(0)").y2, upper ? 2340 : 2715);
        EXPECT_EQ(lineOf(*w, "LineActuator(0)").y1, upper ? 2460 : 2595);
    }
}

// ---- Velocity Loop ---------------------------------------------------------------------------

TEST_F(LogicWindowsTest, TheGainSwitchShowsSetAOnlyForZeroAndItsToggleStoresByTheNumberOne)
{
    // setB is which contact the tick must draw. stored is what a double click must write, or none
    // when the click must be refused.
    struct Case {
        int displayType;
        std::int32_t value;
        const char* shown;
        std::optional<bool> setB;  // none: the picture stays
        std::optional<std::int32_t> stored;
    };
    const Case cases[] = {
        {DisplayTypeNumber, 0, "0", false, 1},
        {DisplayTypeNumber, 1, "1", true, 0},
        {DisplayTypeNumber, 2, "2", true, 1},
        {DisplayTypeBoolean, 0, "False", std::nullopt, std::nullopt},
    };
    auto w = open(blocks::velocityLoopWindow());
    EXPECT_EQ(lineOf(*w, "LineSwitch").y2, 1500);  // design: set B
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Changing the display type changes the row text that both the picture and the toggle
        // read.
        setAttributes(203, c.displayType);
        setValue(203, c.value);
        // Kept so the Boolean case can check that the tick leaves the blade where the previous
        // case put it.
        const double before = lineOf(*w, "LineSwitch").y2;
        EXPECT_EQ(w->tick().rows[0].text, QString::fromLatin1(c.shown));
        const double y2 = lineOf(*w, "LineSwitch").y2;
        if (c.setB) {
            EXPECT_EQ(y2, *c.setB ? 1500 : 1875);
            EXPECT_EQ(lineOf(*w, "LineActuator").y1, *c.setB ? 1620 : 1755);
        } else {
            EXPECT_EQ(y2, before);
        }
        clearWrites();
        // The double click succeeds exactly when a value is expected. A value of 1 stores 0, and
        // any other numeric text stores 1.
        EXPECT_EQ(w->clickTarget("Image1", true), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(m.at(203).Value, *c.stored);
            // A second double click before the next tick stores the same value.
            EXPECT_TRUE(w->clickTarget("Image1", true));
            EXPECT_EQ(m.at(203).Value, *c.stored);
        } else {
            EXPECT_EQ(m.at(203).Value, c.value);
            EXPECT_FALSE(m.state.WritesPending);
        }
    }
}

TEST_F(LogicWindowsTest, TheFeedbackSelectorFollowsTagAndStepsThroughItsThreePositions)
{
    struct Case {
        std::int32_t value;
        double bladeY;
        double actuatorY;
        std::int32_t next;
    };
    const Case cases[] = {
        {0, 4440, 4650, 1}, {1, 4800, 4800, 2}, {2, 5160, 4970, 0}, {3, 5160, 4970, 0}, {-1, 5160, 4970, 0},
    };
    auto w = open(blocks::velocityLoopWindow());
    EXPECT_EQ(lineOf(*w, "LineFBSel").y2, 4440);  // design: AFB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setValue(197, c.value);
        w->tick();
        EXPECT_EQ(lineOf(*w, "LineFBSel"), (LineGeometry{5040, 4800, 4560, c.bladeY}));
        EXPECT_EQ(lineOf(*w, "LineFBAct"), (LineGeometry{4800, c.actuatorY, 4800, 5520}));
        // Each double click stores the next position at once, without a tick in between.
        EXPECT_TRUE(w->clickTarget("Image2", true));
        EXPECT_EQ(m.at(197).Value, c.next);
    }
    // Two double clicks within one interval: the cycle reads the table, so two steps.
    setValue(197, 0);
    w->tick();
    EXPECT_TRUE(w->clickTarget("Image2", true));
    EXPECT_TRUE(w->clickTarget("Image2", true));
    EXPECT_EQ(m.at(197).Value, 2);
    // An ICR parameter: no step while the drive runs.
    setValue(TagDriveState, 3);
    EXPECT_FALSE(w->clickTarget("Image2", true));
    EXPECT_EQ(m.at(197).Value, 2);
}

// ---- Zero Speed Logic ------------------------------------------------------------------------

TEST_F(LogicWindowsTest, TheDriveModeSwitchIsUpperOnlyInVelocityMode)
{
    auto w = open(blocks::zeroSpeedLogicWindow());
    EXPECT_EQ(lineOf(*w, "LineSwitch").y2, 300);  // design: upper
    struct Case {
        std::int32_t msb;
        std::int32_t lsb;
        bool upper;
    };
    // The last case returns to (0, 0) to check that the switch comes back up after being down.
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, false}, Case{1, 0, false}, Case{1, 1, false}, Case{0, 0, true}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.msb).arg(c.lsb).toStdString());
        setValue(109, c.msb);
        setValue(110, c.lsb);
        w->tick();
        EXPECT_EQ(lineOf(*w, "LineSwitch").y2, c.upper ? 300 : 675);
        EXPECT_EQ(lineOf(*w, "LineActuator").y1, c.upper ? 420 : 555);
    }
    clearWrites();
    // Neither target reacts to either kind of click, so the window queues no write.
    for (const char* target : {"ShapeSwitch", "Image1"}) {
        EXPECT_FALSE(w->clickTarget(target, true));
        EXPECT_FALSE(w->clickTarget(target, false));
    }
    EXPECT_FALSE(m.state.WritesPending);
}

TEST_F(LogicWindowsTest, ZeroSpeedLogicPollsTheDriveModeAfterItsRows)
{
    const std::vector<int> before = readFlags();
    auto w = open(blocks::zeroSpeedLogicWindow());
    // The window holds its row tags first and then the two drive-mode bits, as entries 9 and 10.
    const std::vector<int> held = w->heldTags();
    ASSERT_EQ(held.size(), 11u);
    EXPECT_EQ(held[9], 109);
    EXPECT_EQ(held[10], 110);
    // Opening takes exactly one read count on each mode bit.
    EXPECT_EQ(m.at(109).ReadFlag, before[109] + 1);
    EXPECT_EQ(m.at(110).ReadFlag, before[110] + 1);
    // Destroying the window releases every read count it took, restoring all flags.
    w.reset();
    EXPECT_EQ(readFlags(), before);
}

// ---- Field Crossover -----------------------------------------------------------------------

TEST_F(LogicWindowsTest, TheEnableSwitchIsLowerOnlyForFalseAndItsToggleStoresByTrue)
{
    struct Case {
        std::int32_t value;
        bool upper;
        std::int32_t stored;
    };
    const Case cases[] = {
        {1, true, 0},   // "True"
        {0, false, 1},  // "False"
        {2, true, 1},   // a third text
    };
    auto w = open(blocks::fieldCrossoverWindow());
    EXPECT_EQ(lineOf(*w, "LineEnable").y2, 1140);  // design: upper
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setValue(423, c.value);
        w->tick();
        // This switch moves 360 between its two pictures, and its actuator moves 130.
        EXPECT_EQ(lineOf(*w, "LineEnable"), (LineGeometry{6600, 1320, 6120, c.upper ? 1140.0 : 1500.0}));
        EXPECT_EQ(lineOf(*w, "LineEnableAct"), (LineGeometry{6360, c.upper ? 1245.0 : 1375.0, 6360, 360}));
        clearWrites();
        // Value 1 stores 0; values 0 and 2 store 1.
        EXPECT_TRUE(w->clickTarget("Image1", true));
        EXPECT_EQ(m.at(423).Value, c.stored);
        EXPECT_TRUE(m.state.FileChanged);
        EXPECT_TRUE(w->clickTarget("Image1", true));  // the same text: the same value
        EXPECT_EQ(m.at(423).Value, c.stored);
        setValue(423, c.value);
    }
}

}  // namespace
}  // namespace vantrel::test
