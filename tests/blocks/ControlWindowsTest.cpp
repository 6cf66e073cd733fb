// The windows of the ramp, the current and field loops, diagnostics and the plain blocks over
// the shipped table: what each polls and captions, where its switches stand for each row text
// and drive state, what a double click on a switch writes, the current loop's marks and mode,
// and the System window's command and model rows.
#include "BlockFixture.h"

#include "blocks/windows/BlockWindows.h"
#include "model/StringTables.h"
#include "model/ValueText.h"

#include <cstdint>
#include <limits>
#include <map>

namespace vantrel::test {
namespace {

using blocks::BlockWindowModel;
using blocks::LineGeometry;
using blocks::WindowSpec;

// Extends BlockFixture with helpers that reset the shipped table, force the text a row shows, and
// pick a moved line, a pen width or a label text out of a window's views by element id.
class ControlWindowsTest : public BlockFixture {
protected:
    // A fresh shipped table with no change pending.
    void restart()
    {
        m.start(shippedPresets());
        // Clearing the three flags gives every toggle and System case the same start. A double
        // click must then raise each flag itself, and a refused click must leave them all false.
        m.state.WritesPending = false;
        m.state.FileChanged = false;
        m.state.DriveChanged = false;
    }
    // Makes the row of `tag` show one of the texts a switch rule must tell apart.
    enum class Shows { True, False, OtherWord, Number, Empty };
    // Each choice sets the row's display type and a value. The texts they produce are checked on
    // tag 305 by TheTextsTheSwitchCasesRelyOnAreTheOnesShown.
    void show(int tag, Shows what)
    {
        ParamRecord& r = m.at(tag);
        // Masks out the AttrDisplayType bits and ORs in the new type shifted left by 5, so every
        // other attribute bit, such as read-only or ICR, keeps its value.
        auto type = [&r](int displayType) {
            r.Attributes = (r.Attributes & ~AttrDisplayType) | (static_cast<std::uint32_t>(displayType) << 5);
        };
        switch (what) {
        case Shows::True: type(DisplayTypeBoolean), r.Value = 1; break;
        case Shows::False: type(DisplayTypeBoolean), r.Value = 0; break;
        // An open/closed row holding 0 shows the word "Open". It is a text that is neither "True"
        // nor "False".
        case Shows::OtherWord: type(DisplayTypeOpenClosed), r.Value = 0; break;
        // A number row holding 0 shows "0".
        case Shows::Number: type(DisplayTypeNumber), r.Value = 0; break;
        // A boolean row holding 2 shows an empty text. This is the fifth text a switch rule has to
        // place.
        case Shows::Empty: type(DisplayTypeBoolean), r.Value = 2; break;
        }
    }
    // Returns the geometry of the first line with this id. If the id is missing, it records a
    // non-fatal failure and returns a default geometry, so the remaining checks still run and
    // report.
    static LineGeometry lineOf(const std::vector<blocks::MovedLine>& lines, const char* id)
    {
        for (const blocks::MovedLine& l : lines)
            if (l.id == id)
                return l.line;
        ADD_FAILURE() << "no moved line " << id;
        return {};
    }
    // Returns -1 when the tick lists no width for the id. The limit test reads -1 as "left at its
    // design width", and reads an explicit 1 as "narrowed this tick".
    static int widthOf(const blocks::TickView& view, const char* id)
    {
        for (const blocks::ElementWidth& w : view.widths)
            if (w.id == id)
                return w.penWidth;
        return -1;
    }
    // "(none)" is returned for a missing label so that a comparison with any real caption fails
    // and shows what was missing.
    static QString textOf(const blocks::TickView& view, const char* id)
    {
        for (const blocks::ElementText& t : view.texts)
            if (t.id == id)
                return t.text;
        return QStringLiteral("(none)");
    }
};

// ---- Tags and captions -------------------------------------------------------------------

struct WindowCase {
    // Function returning the window's spec. The test reads both the window it opens and the spec's
    // help topic through it.
    const WindowSpec& (*spec)();
    const char* caption;
    const char* topic;
    // Tags of the parameter rows in row order. An empty list stands for tags 366 through 405 and
    // is filled in by the loop.
    std::vector<int> rowTags;
    // Tags the window polls without showing them as rows. The Current Loop holds 252 for its
    // foldback mark.
    std::vector<int> extraTags;
    // Row index mapped to the expected caption, written as "(tag) name". Only a sample of the rows
    // is checked.
    std::map<int, const char*> captions;  // by row
};

// Opening a window must raise the ReadFlag of each held tag by exactly one. Destroying it, even
// after a tick, must bring every flag back to its value from before the window opened.
TEST_F(ControlWindowsTest, EachWindowPollsItsRowsAndExtrasAndCaptionsThemWithTheirTags)
{
    const WindowCase cases[] = {
        {blocks::accelDecelWindow, "Accel/Decel", "AccelDecel.htm",
         {305, 306, 226, 227, 228, 229, 307, 308, 309, 310, 224, 230, 225, 231}, {}, {{0, "(305) Ramp Bypass"}, {13, "(231) Ramping Status"}}},
        {blocks::auxPIWindow, "Aux PI", "Aux PI.htm",
         {355, 356, 353, 358, 354, 350, 351, 352, 357, 359, 360, 362, 363, 364, 361}, {}, {{14, "(361) At Limit"}}},
        {blocks::calibrationWindow, "Calibration", "Calibration.htm", {122, 123, 125, 124, 126, 127, 128}, {},
         {{6, "(128) Nameplate Motor Voltage"}}},
        {blocks::currentLoopWindow, "Current Loop", "Current Loop.htm",
         {109, 110, 97, 99, 111, 98, 100, 112, 102, 113, 101, 107, 108, 103, 206, 105, 104, 114, 106, 212}, {252},
         {{7, "(112) Current Feedback (Filtered)"}, {16, "(104) Open Loop Arm Select"}}},
        {blocks::diagnosticsWindow, "Diagnostics", "Diagnostics.htm",
         {147, 151, 155, 159, 149, 153, 157, 148, 152, 156, 160, 150, 154, 163, 158,
          162, 161, 144, 145, 146, 175, 176, 171, 410, 411, 174, 238, 172, 173, 418}, {},
         {{15, "(162) +24V Status"}, {28, "(173) +24V Status"}}},
        {blocks::faultLogicWindow, "Fault Logic", "Fault Logic.htm", {250, 248, 249, 247, 223, 253, 252, 251}, {},
         {{5, "(253) Arm  OverCurrent Time"}}},
        {blocks::fieldLoopWindow, "Field Loop", "Field Loop.htm",
         {331, 340, 341, 339, 336, 337, 342, 343, 333, 334, 328, 329, 330, 332, 338, 335, 427}, {},
         {{16, "(427) Final Field I Demand"}}},
        {blocks::startStopLogicWindow, "Start/Stop Logic", "Start Stop Logic.htm",
         {303, 245, 246, 232, 239, 240, 241, 242, 243, 244, 22}, {}, {{0, "(303) Drive Ready"}, {10, "(22) Run Enable"}}},
        {blocks::auxillaryWindow, "Auxillary Parameters", "Auxillary.htm", {115, 116, 117, 118, 119, 120, 121}, {},
         {{0, "(115) Aux 1"}, {6, "(121) Aux 7"}}},
        {blocks::internalLinksWindow, "Internal Links", "Internal Links.htm", {}, {},
         {{0, "(366) Source 1"}, {1, "(367) Destination 1"}, {39, "(405) Destination 20"}}},
        {blocks::mopWindow, "MOP (Motor Operated Pot)", "mop.htm", {316, 317, 318, 319, 320, 321, 322, 323, 324}, {},
         {{8, "(324) Output"}}},
        {blocks::systemWindow, "System", "System.htm", {406, 407, 409, 419, 411}, {}, {{0, "(406) Save Parameters"}}},
        {blocks::winderSpeedCalculatorWindow, "Winder Speed Calculator", "Winder Speed Calculator.htm",
         {429, 430, 431, 432, 433}, {}, {{4, "(433) Winder Speed"}}},
    };
    // The loop takes each case by copy so the empty Internal Links row list can be filled without
    // touching the const table.
    for (WindowCase c : cases) {
        SCOPED_TRACE(c.caption);
        // Tags 366 to 405 make 40 rows. This matches the caption of row 39, "(405) Destination
        // 20".
        if (c.rowTags.empty())
            for (int tag = 366; tag <= 405; ++tag)
                c.rowTags.push_back(tag);
        const std::vector<int> before = readFlags();
        auto w = open(c.spec());
        EXPECT_EQ(w->caption(), QString::fromUtf8(c.caption));
        EXPECT_STREQ(c.spec().topic, c.topic);
        // ASSERT stops this case before rowTag would be compared past the end of a shorter
        // expected list.
        ASSERT_EQ(w->parameterRowCount(), static_cast<int>(c.rowTags.size()));
        for (int k = 0; k < w->parameterRowCount(); ++k)
            EXPECT_EQ(w->rowTag(k), c.rowTags[static_cast<std::size_t>(k)]) << "row " << k;
        for (const auto& [row, caption] : c.captions)
            EXPECT_EQ(w->rowCaption(row), QString::fromUtf8(caption));
        std::vector<int> held = c.rowTags;
        held.insert(held.end(), c.extraTags.begin(), c.extraTags.end());
        // Both sides are sorted, so the order in which tags are held does not matter, but a tag
        // held twice would still show up.
        EXPECT_EQ(sortedHeld(*w), sorted(held));
        std::vector<int> after = before;
        // Params is indexed by tag. A tag held by both the rows and the extras would be counted
        // twice here.
        for (int tag : held)
            ++after[static_cast<std::size_t>(tag)];
        EXPECT_EQ(readFlags(), after);
        // A tick before closing shows that polling adds no read flag that survives the window.
        w->tick();
        w.reset();
        EXPECT_EQ(readFlags(), before);
    }
}

// ---- Switch pictures ---------------------------------------------------------------------

struct Place {
    // The y of the blade's free end. Only this end and the actuator's first end move. The switch
    // test checks that the other coordinates keep their design values.
    double bladeY2;
    double actuatorY1;
};

// Where the blade and actuator of one switch stand for each text of its row.
struct TextSwitchCase {
    const WindowSpec& (*spec)();
    int tag;
    const char* blade;
    const char* actuator;
    Place design;
    // Keyed by "True", "False", "word", "number" and "empty", the same names used in the texts
    // table below.
    std::map<std::string, Place> byText;  // True, False, word, number, empty
};

TEST_F(ControlWindowsTest, TextDrivenSwitchesStandWhereTheirRowsTextSays)
{
    // The bypass stands open only over "False", which is also its design place. Every other text,
    // the empty one included, closes it.
    const Place bypassOpen{1680, 1800}, bypassClosed{1850, 1900};
    const Place timesA{2220, 2330}, timesB{2600, 2470};
    // Frame switches: upper is frame top + 180 and + 285, lower + 540 and + 415.
    const Place openLoopUpper{2940, 3045}, openLoopLower{3300, 3175};
    // Field enable's frame top is 1800: 1800 + 180 = 1980, + 285 = 2085, + 540 = 2340, + 415 =
    // 2215.
    const Place fieldUpper{1980, 2085}, fieldLower{2340, 2215};
    // The field open-loop frame top is 1560: 1560 + 180 = 1740, + 285 = 1845, + 540 = 2100, + 415
    // = 1975.
    const Place fieldOpenUpper{1740, 1845}, fieldOpenLower{2100, 1975};
    // Field enable runs the other way from the rest. It stays upper for every text except "False".
    // In the other four cases only "False" keeps the design place.
    const TextSwitchCase cases[] = {
        {blocks::accelDecelWindow, 305, "LineRampBypass", "LineRampBypassAct", bypassOpen,
         {{"True", bypassClosed}, {"False", bypassOpen}, {"word", bypassClosed}, {"number", bypassClosed},
          {"empty", bypassClosed}}},
        {blocks::accelDecelWindow, 306, "LineRampSel", "LineRampSelAct", timesA,
         {{"True", timesB}, {"False", timesA}, {"word", timesB}, {"number", timesB}, {"empty", timesB}}},
        {blocks::currentLoopWindow, 104, "LineOpenLoopSel", "LineOpenLoopAct", openLoopUpper,
         {{"True", openLoopLower}, {"False", openLoopUpper}, {"word", openLoopLower}, {"number", openLoopLower},
          {"empty", openLoopLower}}},
        {blocks::fieldLoopWindow, 331, "LineFieldEnable", "LineFieldEnableAct", fieldUpper,
         {{"True", fieldUpper}, {"False", fieldLower}, {"word", fieldUpper}, {"number", fieldUpper},
          {"empty", fieldUpper}}},
        {blocks::fieldLoopWindow, 329, "LineOpenLoopEnable", "LineOpenLoopAct", fieldOpenUpper,
         {{"True", fieldOpenLower}, {"False", fieldOpenUpper}, {"word", fieldOpenLower}, {"number", fieldOpenLower},
          {"empty", fieldOpenLower}}},
    };
    const std::pair<const char*, Shows> texts[] = {{"True", Shows::True},        {"False", Shows::False},
                                                   {"word", Shows::OtherWord},   {"number", Shows::Number},
                                                   {"empty", Shows::Empty}};
    for (const TextSwitchCase& c : cases) {
        SCOPED_TRACE(c.blade);
        auto w = open(c.spec());
        // Before any tick, lines() gives the design geometry. It is kept below as the reference
        // for the ends that must not move.
        EXPECT_EQ(lineOf(w->lines(), c.blade).y2, c.design.bladeY2) << "design";
        EXPECT_EQ(lineOf(w->lines(), c.actuator).y1, c.design.actuatorY1) << "design";
        const LineGeometry designBlade = lineOf(w->lines(), c.blade);
        const LineGeometry designActuator = lineOf(w->lines(), c.actuator);
        for (const auto& [name, shows] : texts) {
            SCOPED_TRACE(name);
            show(c.tag, shows);
            // Each tick must report both lines in view.moved, even when a text puts them back at
            // their design place, because lineOf fails on a missing id.
            const auto& view = w->tick();
            const Place want = c.byText.at(name);
            const LineGeometry blade = lineOf(view.moved, c.blade);
            const LineGeometry actuator = lineOf(view.moved, c.actuator);
            EXPECT_EQ(blade.y2, want.bladeY2);
            EXPECT_EQ(actuator.y1, want.actuatorY1);
            // Only the free ends move.
            EXPECT_EQ(blade.x1, designBlade.x1);
            EXPECT_EQ(blade.y1, designBlade.y1);
            EXPECT_EQ(blade.x2, designBlade.x2);
            EXPECT_EQ(actuator.x1, designActuator.x1);
            EXPECT_EQ(actuator.x2, designActuator.x2);
            EXPECT_EQ(actuator.y2, designActuator.y2);
        }
    }
}

// Proves the five show() choices give "True", "False", "Open", "0" and "". The switch cases depend
// on exactly these texts.
TEST_F(ControlWindowsTest, TheTextsTheSwitchCasesRelyOnAreTheOnesShown)
{
    auto w = open(blocks::accelDecelWindow());
    const std::pair<Shows, const char*> texts[] = {{Shows::True, "True"},     {Shows::False, "False"},
                                                   {Shows::OtherWord, "Open"}, {Shows::Number, "0"},
                                                   {Shows::Empty, ""}};
    for (const auto& [shows, text] : texts) {
        show(305, shows);
        // Row 0 of Accel/Decel is tag 305, as the tag test lists.
        EXPECT_EQ(w->tick().rows[0].text, QString::fromUtf8(text));
    }
}

// Where the drive-state switches stand for each state, and one value outside the states.
TEST_F(ControlWindowsTest, DriveStateSwitchesFollowTheirStates)
{
    struct Case {
        const WindowSpec& (*spec)();
        const char* blade;
        const char* actuator;
        Place design;
        Place upper;
        Place lower;
        // Drive states that put the switch in its upper place. Every other state goes lower,
        // including -1 and 1 << 20.
        std::vector<std::int32_t> upperStates;
    };
    // The Accel/Decel ramp enable is drawn upper by design. The Current Loop selector is drawn
    // lower.
    const Case cases[] = {
        {blocks::accelDecelWindow, "LineRampEnable", "LineRampEnableAct", {2940, 3045}, {2940, 3045}, {3320, 3185},
         {1, 2, 3, 4}},
        {blocks::currentLoopWindow, "LineSelector", "LineActuator", {5580, 5455}, {5220, 5325}, {5580, 5455}, {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blade);
        auto w = open(c.spec());
        EXPECT_EQ(lineOf(w->lines(), c.blade).y2, c.design.bladeY2);
        EXPECT_EQ(lineOf(w->lines(), c.actuator).y1, c.design.actuatorY1);
        // States 0 to 9, plus a negative value and a large one, show that values outside the
        // listed states take the lower place.
        for (std::int32_t state : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 1 << 20}) {
            SCOPED_TRACE(state);
            setValue(TagDriveState, state);
            const auto& view = w->tick();
            const bool upper = std::find(c.upperStates.begin(), c.upperStates.end(), state) != c.upperStates.end();
            const Place want = upper ? c.upper : c.lower;
            EXPECT_EQ(lineOf(view.moved, c.blade).y2, want.bladeY2);
            EXPECT_EQ(lineOf(view.moved, c.actuator).y1, want.actuatorY1);
        }
    }
}

// ---- Toggles -----------------------------------------------------------------------------

struct ToggleCase {
    const WindowSpec& (*spec)();
    // Name of the element that takes the click. The switch's blade and actuator lines are not the
    // click target.
    const char* frame;
    int tag;
};

// The same five switches as the text-driven switch cases, each paired with its clickable frame.
const ToggleCase kToggles[] = {
    {blocks::accelDecelWindow, "Shape9", 305},
    {blocks::accelDecelWindow, "Shape6", 306},
    {blocks::currentLoopWindow, "ShapeSwitch2", 104},
    {blocks::fieldLoopWindow, "ShapeSwitchField", 331},
    {blocks::fieldLoopWindow, "ShapeSwitchOpenLoop", 329},
};

TEST_F(ControlWindowsTest, ADoubleClickWritesZeroOnlyOverTrueAndQueuesItWithoutLinkRules)
{
    // The written value: 0 only when the row shows "True". False, "Open", "0" and the empty text
    // all write 1.
    const std::pair<Shows, std::int32_t> cases[] = {
        {Shows::True, 0}, {Shows::False, 1}, {Shows::OtherWord, 1}, {Shows::Number, 1}, {Shows::Empty, 1}};
    for (const ToggleCase& t : kToggles) {
        for (const auto& [shows, written] : cases) {
            SCOPED_TRACE(QStringLiteral("%1 tag %2 text %3").arg(t.frame).arg(t.tag).arg(int(shows)).toStdString());
            // Restarting before each case drops the previous case's write and its raised flags, so
            // each case starts alike.
            restart();
            show(t.tag, shows);
            auto w = open(t.spec());
            w->tick();
            // A whole copy of Params, so the comparison below can prove no other tag's Value, Min
            // or Max changed.
            const std::vector<ParamRecord> before = m.state.Params;
            // clickTarget returns whether it handled the click. A single click must return false
            // and write nothing, because the checks below see only the double click's write.
            EXPECT_FALSE(w->clickTarget(t.frame, false));  // a single click does nothing
            EXPECT_TRUE(w->clickTarget(t.frame, true));
            EXPECT_EQ(m.at(t.tag).Value, written);
            EXPECT_EQ(m.at(t.tag).WriteFlag, WriteFlagQueued);
            EXPECT_TRUE(m.state.WritesPending);
            EXPECT_TRUE(m.state.FileChanged);
            EXPECT_TRUE(m.state.DriveChanged);
            // The title gets a trailing "*]" once the file has changed.
            EXPECT_TRUE(m.fakes.title.last().endsWith(QStringLiteral("*]")));
            // Nothing else moved: no link rule ran.
            for (int tag = 0; tag < static_cast<int>(before.size()); ++tag)
                if (tag != t.tag) {
                    EXPECT_EQ(m.at(tag).Value, before[static_cast<std::size_t>(tag)].Value) << tag;
                    EXPECT_EQ(m.at(tag).Min, before[static_cast<std::size_t>(tag)].Min) << tag;
                    EXPECT_EQ(m.at(tag).Max, before[static_cast<std::size_t>(tag)].Max) << tag;
                }
        }
    }
}

TEST_F(ControlWindowsTest, ASwitchWhoseParameterIsNotWritableIgnoresTheDoubleClick)
{
    enum class Refusal { ReadOnly, LinkDestination, IcrWhileRunning };
    for (const ToggleCase& t : kToggles) {
        for (Refusal why : {Refusal::ReadOnly, Refusal::LinkDestination, Refusal::IcrWhileRunning}) {
            SCOPED_TRACE(QStringLiteral("%1 refusal %2").arg(t.frame).arg(int(why)).toStdString());
            restart();
            switch (why) {
            case Refusal::ReadOnly: m.at(t.tag).Attributes |= AttrReadOnly; break;
            // Tag 367 is Internal Link 1's destination. Pointing it at the switch's tag makes that
            // parameter a link destination.
            case Refusal::LinkDestination: setValue(367, t.tag); break;  // Internal Link 1 Destination
            case Refusal::IcrWhileRunning:
                m.at(t.tag).Attributes |= AttrIcr;
                // Drive state 1 combined with the ICR attribute is the running case in which the
                // click must be refused.
                setValue(TagDriveState, 1);
                break;
            }
            auto w = open(t.spec());
            w->tick();
            const std::vector<ParamRecord> before = m.state.Params;
            const std::size_t titles = m.fakes.title.titles.size();
            EXPECT_FALSE(w->clickTarget(t.frame, true));
            for (int tag = 0; tag < static_cast<int>(before.size()); ++tag) {
                EXPECT_EQ(m.at(tag).Value, before[static_cast<std::size_t>(tag)].Value) << tag;
                EXPECT_EQ(m.at(tag).WriteFlag, before[static_cast<std::size_t>(tag)].WriteFlag) << tag;
            }
            EXPECT_FALSE(m.state.WritesPending);
            EXPECT_FALSE(m.state.FileChanged);
            // A refused click neither retitles the window nor shows a message.
            EXPECT_EQ(m.fakes.title.titles.size(), titles);
            EXPECT_TRUE(m.fakes.messages.shown().empty());
        }
    }
}

// Shape17 and ShapeSwitch, the drive-state switches' frames, are not targets. Both click kinds
// return false and no write flag changes.
TEST_F(ControlWindowsTest, TheDriveStateSwitchesHaveNoTarget)
{
    using SpecFn = const WindowSpec& (*)();
    for (const auto& [spec, frame] : {std::pair<SpecFn, const char*>{blocks::accelDecelWindow, "Shape17"},
                                      std::pair<SpecFn, const char*>{blocks::currentLoopWindow, "ShapeSwitch"}}) {
        SCOPED_TRACE(frame);
        auto w = open(spec());
        w->tick();
        const std::vector<ParamRecord> before = m.state.Params;
        const std::size_t titles = m.fakes.title.titles.size();
        EXPECT_FALSE(w->clickTarget(frame, true));
        EXPECT_FALSE(w->clickTarget(frame, false));
        for (int tag = 0; tag < static_cast<int>(before.size()); ++tag)
            EXPECT_EQ(m.at(tag).WriteFlag, before[static_cast<std::size_t>(tag)].WriteFlag) << tag;
        EXPECT_FALSE(m.state.WritesPending);
        EXPECT_FALSE(m.state.FileChanged);
        EXPECT_EQ(m.fakes.title.titles.size(), titles);
    }
}

// ---- Current loop: drive mode, limit and foldback marks ----------------------------------

TEST_F(ControlWindowsTest, TheDriveModeCaptionNamesVelocityAndTorqueOnly)
{
    struct Case {
        std::int32_t msb;
        std::int32_t lsb;
        const char* text;
    };
    // The mode is m = 2 x MSB + LSB: 0 is Velocity, 1 is Torque, anything else Undefined. For
    // example, -1 and 2 give -2 + 2 = 0, which is Velocity, while 1 and 0 give 2, which is
    // Undefined.
    const Case cases[] = {
        {0, 0, "Velocity"}, {0, 1, "Torque"},     {1, 0, "Undefined"}, {1, 1, "Undefined"},
        {0, -1, "Undefined"}, {-1, 1, "Undefined"}, {0, 2, "Undefined"}, {-1, 2, "Velocity"},  // m = 2 x MSB + LSB, whatever the parts
    };
    auto w = open(blocks::currentLoopWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.msb).arg(c.lsb).toStdString());
        // Tag 109 is the MSB and 110 the LSB. Both are set before each tick, so no case depends on
        // the previous one.
        setValue(109, c.msb);
        setValue(110, c.lsb);
        EXPECT_EQ(textOf(w->tick(), "LabelDriveMode"), QString::fromUtf8(c.text));
    }
}

TEST_F(ControlWindowsTest, AtMostOneLimitMarkIsWideAndOnlyAtOrBeyondItsLimit)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* name;
        // The positive mark is wide when demand + aux reaches the positive limit. The negative
        // mark is wide when the sum reaches the negative limit. For example, 10000 + 5000 = 15000
        // meets +15000, while 10000 + 4999 does not.
        std::int32_t demand;  // 111
        std::int32_t aux;     // 98
        std::int32_t positive;
        std::int32_t negative;
        // 5 means wide and 1 narrow. An explicit 1, rather than -1, means the tick reports both
        // limit marks every time.
        int posWidth;
        int negWidth;
    };
    const Case cases[] = {
        {"sum equal to the positive limit", 10000, 5000, 15000, -15000, 5, 1},
        {"one below it", 10000, 4999, 15000, -15000, 1, 1},
        {"above it", 15000, 1, 15000, -15000, 5, 1},
        {"0 with limit 0", 0, 0, 0, -15000, 5, 1},
        {"0 below a positive limit", 0, 0, 1, -1, 1, 1},
        {"equal to the negative limit", -10000, -5000, 15000, -15000, 1, 5},
        {"one above it", -10000, -4999, 15000, -15000, 1, 1},
        {"negative with a positive negative limit", -1, 0, 15000, 5, 1, 5},
        {"beyond 32 bits upward", kMax, 1, kMax, kMin, 5, 1},
        {"beyond 32 bits upward, positive limit at its top", kMax, kMax, kMax, kMin, 5, 1},
        {"beyond 32 bits downward", kMin, -1, kMax, kMin, 1, 5},
        {"beyond 32 bits downward, below the lowest limit", kMin, kMin, kMax, kMin, 1, 5},
    };
    auto w = open(blocks::currentLoopWindow());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setValue(111, c.demand);
        setValue(98, c.aux);
        setValue(99, c.positive);
        setValue(100, c.negative);
        const auto& view = w->tick();
        EXPECT_EQ(widthOf(view, "LinePosILimit"), c.posWidth);
        EXPECT_EQ(widthOf(view, "LineNegILimit"), c.negWidth);
        EXPECT_LE((widthOf(view, "LinePosILimit") == 5) + (widthOf(view, "LineNegILimit") == 5), 1);
        // The negative foldback mark never appears among a tick's widths.
        EXPECT_EQ(widthOf(view, "LineNegFoldback"), -1) << "keeps its design width of 1";
    }
}

TEST_F(ControlWindowsTest, TheFoldbackMarkIsWideWhileFoldbackIsActive)
{
    auto w = open(blocks::currentLoopWindow());
    // Any nonzero status widens the mark, -1 included. The last 0 shows that the width narrows
    // back rather than staying wide.
    for (const auto& [status, width] : std::vector<std::pair<std::int32_t, int>>{{0, 1}, {1, 5}, {-1, 5}, {0, 1}}) {
        SCOPED_TRACE(status);
        setValue(252, status);
        EXPECT_EQ(widthOf(w->tick(), "LinePosFoldback"), width);
    }
    // The spec itself gives the negative foldback line a pen width of 1. This is the width that
    // tick leaves alone.
    ASSERT_NE(blocks::currentLoopWindow().element("LineNegFoldback"), nullptr);
    EXPECT_EQ(blocks::currentLoopWindow().element("LineNegFoldback")->penWidth, 1);
}

// ---- System ------------------------------------------------------------------------------

TEST_F(ControlWindowsTest, SavingFromTheSystemWindowLeavesTheDriveChangedFlagAsItWas)
{
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        for (int row : {0, 1}) {
            restart();
            m.state.DriveChanged = changed;
            auto w = open(blocks::systemWindow());
            w->tick();
            // The fake editor will answer the next edit with 1, as if the user had entered 1.
            m.fakes.editor.accept(1);
            // Rows 0 and 1 hold tags 406 and 407. Activating a row opens the editor once for that
            // row's tag.
            w->activateRow(row);
            ASSERT_EQ(m.fakes.editor.calls.size(), 1u);
            EXPECT_EQ(m.fakes.editor.calls[0].tag, w->rowTag(row));
            EXPECT_EQ(m.at(w->rowTag(row)).Value, 1);
            // A save from these rows must leave DriveChanged as the case set it and FileChanged
            // false.
            EXPECT_EQ(m.state.DriveChanged, changed);
            EXPECT_FALSE(m.state.FileChanged);
            // Clearing the call log keeps the count of one in the next pass limited to that pass's
            // own edit.
            m.fakes.editor.calls.clear();
        }
    }
}

TEST_F(ControlWindowsTest, AnOfflineModelEditInTheSystemWindowSetsTheRatedCurrents)
{
    // The Calibration window is opened and ticked before the edit, to show that an already open
    // window picks up the new values.
    auto calibration = open(blocks::calibrationWindow());
    calibration->tick();
    auto w = open(blocks::systemWindow());
    w->tick();
    // Row 4 is tag 411, the last System row in the tag test.
    ASSERT_EQ(w->rowTag(4), TagDriveModel);
    const std::int32_t model = 3;  // 107 A
    m.fakes.editor.accept(model);
    w->activateRow(4);
    EXPECT_EQ(m.at(TagDriveModel).Value, model);
    // Setting the model writes 107 into tag 122, and into both the maximum and the value of tag
    // 123. These are Calibration's rows 0 and 1.
    EXPECT_EQ(m.at(122).Value, 107);
    EXPECT_EQ(m.at(123).Max, 107);
    EXPECT_EQ(m.at(123).Value, 107);
    // The open Calibration window shows them at its next refresh.
    const auto& view = calibration->tick();
    // The expected texts are formatted with each row's own attributes, so the check follows
    // whatever display type the table gives them.
    EXPECT_EQ(view.rows[0].text, FormatParameterValue(107, m.at(122).Attributes));
    EXPECT_EQ(view.rows[1].text, FormatParameterValue(107, m.at(123).Attributes));
}

}  // namespace
}  // namespace vantrel::test
