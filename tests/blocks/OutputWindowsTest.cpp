// The threshold and output windows over the shipped table: tags, captions and terminals per
// instance, the threshold comparator's picture, the relay contact, the mode switch and the I/O
// wizard's arguments.
#include "BlockFixture.h"

#include "blocks/windows/BlockWindows.h"
#include "model/ValueText.h"

#include <cstring>
#include <limits>

namespace vantrel::test {
namespace {

using blocks::BlockWindowModel;
using blocks::LineGeometry;
using blocks::WindowSpec;

// Tests the threshold and output windows: their rows, captions and terminal labels for each
// instance, plus how their switch pictures, clicks and I/O wizard arguments respond to values.
// Tests set values, call tick() and then read line geometry with lineOf. terminalText resolves an
// element's text for one instance through elementText. ThresholdTest reads the comparator state
// from the drawn blade and actuator, and uses levels to set the threshold and hysteresis rows that
// follow each input tag. clearWrites lets each click's writes be checked in isolation.
LineGeometry lineOf(const BlockWindowModel& w, const char* id)
{
    for (const blocks::MovedLine& l : w.lines())
        if (l.id == id)
            return l.line;
    ADD_FAILURE() << "no line " << id;
    return {};
}

// Records a failure and returns an empty string for an unknown element id. A null text also
// becomes empty, so the comparison fails instead of crashing.
std::string terminalText(const WindowSpec& spec, const char* id, int instance)
{
    const blocks::DiagramElement* e = spec.element(id);
    if (!e) {
        ADD_FAILURE() << "no element " << id;
        return {};
    }
    const char* text = blocks::elementText(spec, *e, instance);
    return text ? text : "";
}

class OutputWindowsTest : public BlockFixture {
protected:
    // Clears every write flag and the pending and file-changed markers, so later assertions see
    // only the writes that follow.
    void clearWrites()
    {
        for (ParamRecord& r : m.state.Params)
            r.WriteFlag = WriteFlagNone;
        m.state.WritesPending = false;
        m.state.FileChanged = false;
    }
};

// ---- Tags, captions and terminals --------------------------------------------------------

TEST_F(OutputWindowsTest, EachInstanceHasItsTagsCaptionAndTerminals)
{
    struct Case {
        // A function pointer so each case can both open the window and compare its form with the
        // thresholds form.
        const WindowSpec& (*spec)();
        int instance;
        const char* caption;
        std::vector<int> tags;
        std::vector<std::pair<const char*, const char*>> terminals;
    };
    const Case cases[] = {
        {blocks::thresholdsWindow, 0, "Threshold A", {177, 178, 179, 180, 181, 182}, {}},
        {blocks::thresholdsWindow, 1, "Threshold B", {183, 184, 185, 186, 187, 188}, {}},
        {blocks::relayOutputsWindow, 1, "Relay Output 1", {69, 72, 75, 78, 165},
         {{"LabelNO", "25"}, {"LabelNC", "26"}, {"LabelWiper", "27"}}},
        {blocks::relayOutputsWindow, 2, "Relay Output 2", {70, 73, 76, 79, 166},
         {{"LabelNO", "28"}, {"LabelNC", "29"}, {"LabelWiper", "30"}}},
        {blocks::relayOutputsWindow, 3, "Relay Output 3", {71, 74, 77, 80, 167},
         {{"LabelNO", "54"}, {"LabelNC", "55"}, {"LabelWiper", "56"}}},
        {blocks::analogOutputsWindow, 1, "Analog Output 1", {81, 83, 85, 87, 168},
         {{"LabelOutput", "21"}, {"LabelCom", "23"}}},
        {blocks::analogOutputsWindow, 2, "Analog Output 2", {82, 84, 86, 88, 169},
         {{"LabelOutput", "22"}, {"LabelCom", "24"}}},
        {blocks::freqDigOutputWindow, 0, "Frequency/Digital Output", {89, 91, 92, 93, 94, 170, 90, 96, 95},
         {{"LabelPos", "51"}, {"LabelOutput", "52"}, {"LabelNegative", "53"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Snapshot taken before opening, so the check after closing proves that every read count
        // taken was released.
        const std::vector<int> before = readFlags();
        auto w = open(c.spec(), c.instance);
        EXPECT_EQ(w->caption(), QString::fromLatin1(c.caption));
        ASSERT_EQ(w->parameterRowCount(), static_cast<int>(c.tags.size()));
        for (int k = 0; k < w->parameterRowCount(); ++k)
            EXPECT_EQ(w->rowTag(k), c.tags[static_cast<std::size_t>(k)]) << "row " << k;
        // The held tags must match the row tags as a set, in any order.
        EXPECT_EQ(sortedHeld(*w), sorted(c.tags));
        // Every window here except the thresholds window carries a link.
        EXPECT_EQ(w->spec().link.has_value(), c.spec().form != blocks::thresholdsWindow().form);
        for (const auto& [id, text] : c.terminals)
            EXPECT_EQ(terminalText(w->spec(), id, c.instance), text) << id;
        w.reset();
        EXPECT_EQ(readFlags(), before);
    }
    // A relay number the menu never passes takes the third set.
    EXPECT_EQ(terminalText(blocks::relayOutputsWindow(), "LabelNO", 7), "54");
    // Instance 0 also falls to the third relay set, and analog instance 5 gets the second output's
    // common terminal, 24.
    EXPECT_EQ(terminalText(blocks::relayOutputsWindow(), "LabelWiper", 0), "56");
    EXPECT_EQ(terminalText(blocks::analogOutputsWindow(), "LabelCom", 5), "24");
}

TEST_F(OutputWindowsTest, EveryAbsLabelExplainsItself)
{
    for (const WindowSpec* spec : {&blocks::thresholdsWindow(), &blocks::relayOutputsWindow(),
                                   &blocks::analogOutputsWindow(), &blocks::freqDigOutputWindow()}) {
        SCOPED_TRACE(spec->form);
        int labels = 0;
        for (const blocks::DiagramElement& e : spec->diagram)
            if (e.text && std::strcmp(e.text, "ABS") == 0) {
                ++labels;
                ASSERT_NE(e.tooltip, nullptr);
                EXPECT_STREQ(e.tooltip, "Absolute Value Function");
            }
        EXPECT_GE(labels, 1);
    }
}

// ---- Thresholds ------------------------------------------------------------------------------

class ThresholdTest : public OutputWindowsTest {
protected:
    // Upper contact (ON) or lower (OFF), read from the blade and the actuator together.
    static bool drawnOn(const BlockWindowModel& w)
    {
        // Only two pictures are valid: blade 300 with actuator 420 (ON), or blade 675 with
        // actuator 555 (OFF). Any other combination fails the expectation below.
        const LineGeometry blade = lineOf(w, "LineSwitch");
        const LineGeometry actuator = lineOf(w, "LineActuator");
        EXPECT_TRUE((blade.y2 == 300 && actuator.y1 == 420) || (blade.y2 == 675 && actuator.y1 == 555))
            << blade.y2 << " " << actuator.y1;
        return blade.y2 == 300;
    }
    // base is the input tag; the threshold is stored at base + 1 and the hysteresis at base + 2.
    void levels(int base, std::int32_t threshold, std::int32_t hysteresis)
    {
        setValue(base + 1, threshold);
        setValue(base + 2, hysteresis);
    }
};

TEST_F(ThresholdTest, TheComparatorTurnsOnAboveTheBandAndOffAtItsFloor)
{
    struct Step {
        std::int32_t input;
        bool on;
    };
    // T = 100, H = 10; the state is carried from each row to the next.
    const Step steps[] = {
        {0, false},   {110, false}, {111, true},  {200, true}, {91, true},   {90, false},
        {-110, false}, {-111, true}, {-91, true}, {-90, false}, {100, false}, {111, true},
    };
    auto w = open(blocks::thresholdsWindow(), 0);
    levels(177, 100, 10);
    EXPECT_FALSE(drawnOn(*w));  // the design picture is OFF
    // The comparator acts on the absolute value. It turns ON above T + H = 110, so 111 is on and
    // 110 is not. It stays ON down to 91 and turns OFF at T - H = 90, and -111 and -90 behave like
    // 111 and 90.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.input);
        setValue(177, s.input);
        w->tick();
        EXPECT_EQ(drawnOn(*w), s.on);
        // comparatorOn reports the same state the picture shows.
        EXPECT_EQ(w->comparatorOn(0), s.on);
    }
}

TEST_F(ThresholdTest, WithoutHysteresisItIsOnAboveTheLevelAndOffAtIt)
{
    auto w = open(blocks::thresholdsWindow(), 1);
    // With H = 0 both edges are 100: an input of 101 or -101 turns it ON, and 100 or -100 turns it
    // OFF.
    levels(183, 100, 0);
    for (const auto& [input, on] : std::vector<std::pair<std::int32_t, bool>>{
             {100, false}, {101, true}, {100, false}, {-101, true}, {-100, false}}) {
        SCOPED_TRACE(input);
        setValue(183, input);
        w->tick();
        EXPECT_EQ(drawnOn(*w), on);
    }
}

TEST_F(ThresholdTest, OpeningInsideTheBandShowsOffAndReopeningStartsOff)
{
    levels(177, 100, 10);
    setValue(182, m.at(181).Value);  // the Output already shows the Greater Than value
    setValue(177, 105);
    auto w = open(blocks::thresholdsWindow(), 0);
    w->tick();
    // Although the output row already holds the Greater Than value, the comparator starts OFF, and
    // 105 inside the band keeps it OFF.
    EXPECT_FALSE(drawnOn(*w));
    setValue(177, 111);
    w->tick();
    EXPECT_TRUE(drawnOn(*w));

    // Closed while ON and opened again inside the band: OFF.
    setValue(177, 105);
    w.reset();
    // The new window does not inherit the closed window's ON state, before or after its first
    // tick.
    w = open(blocks::thresholdsWindow(), 0);
    EXPECT_FALSE(drawnOn(*w));
    w->tick();
    EXPECT_FALSE(drawnOn(*w));
}

TEST_F(ThresholdTest, AAndBKeepSeparateStatesAndTheLevelsActOnlyAtTheNextTick)
{
    // Instance 0 uses tags 177 to 182 and instance 1 uses 183 to 188, so the two comparators never
    // share state.
    auto a = open(blocks::thresholdsWindow(), 0);
    auto b = open(blocks::thresholdsWindow(), 1);
    levels(177, 100, 10);
    levels(183, 100, 10);
    setValue(177, 150);
    setValue(183, 105);
    a->tick();
    b->tick();
    EXPECT_TRUE(drawnOn(*a));
    EXPECT_FALSE(drawnOn(*b));

    // A lower threshold puts B's input above its band, but only a tick moves the picture; A,
    // inside its new band, stays ON.
    levels(183, 50, 10);
    levels(177, 145, 10);
    EXPECT_FALSE(drawnOn(*b));
    a->tick();
    b->tick();
    // A at 150 now lies inside its band from 135 to 155, so it stays ON. B at 105 is above 50 +
    // 10, so it turns ON.
    EXPECT_TRUE(drawnOn(*a));
    EXPECT_TRUE(drawnOn(*b));

    // A hysteresis above the threshold never turns an ON picture off.
    levels(177, 5, 10);
    setValue(177, 0);
    a->tick();
    // The floor is 5 - 10 = -5, and |0| is not at or below it, so A stays ON.
    EXPECT_TRUE(drawnOn(*a));
}

TEST_F(ThresholdTest, ExtremeValuesDoNotOverflow)
{
    struct Case {
        std::int32_t input;
        std::int32_t threshold;
        std::int32_t hysteresis;
        bool on;  // after one tick from OFF
    };
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // These expectations hold only if |input| and T + H are computed without 32-bit wraparound.
    // For example, max + 1 is 2^31, which equals |min|, so the input is not above and the result
    // is OFF.
    const Case cases[] = {
        {kMin, kMax, 0, true},      // |min| is one above max
        {kMin, kMax, 1, false},     // T + H beyond 32 bits
        {kMax, kMax, kMax, false},
        {kMax, kMin, kMax, true},   // a threshold far below zero
        {0, kMin, kMin, true},      // T + H far below zero, not 0 by wrapping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.input).arg(c.threshold).arg(c.hysteresis).toStdString());
        // A fresh window per case starts OFF; the values set after opening act at the tick.
        auto w = open(blocks::thresholdsWindow(), 0);
        setValue(177, c.input);
        levels(177, c.threshold, c.hysteresis);
        w->tick();
        EXPECT_EQ(w->comparatorOn(0), c.on);
        EXPECT_EQ(drawnOn(*w), c.on);
    }
}

TEST_F(ThresholdTest, TheWindowWritesNothing)
{
    clearWrites();
    const std::vector<ParamRecord> before = m.state.Params;
    auto w = open(blocks::thresholdsWindow(), 0);
    levels(177, 100, 10);
    for (std::int32_t input : {0, 200, 0, 200}) {
        setValue(177, input);
        w->tick();
    }
    // The thresholds window has no click entries, so its switch ignores both single and double
    // clicks.
    EXPECT_TRUE(w->spec().clicks.empty());
    EXPECT_FALSE(w->clickTarget("ShapeSwitch", true));
    EXPECT_FALSE(w->clickTarget("ShapeSwitch", false));
    // The output tag 182 keeps its value through ON and OFF pictures.
    EXPECT_EQ(m.at(182).Value, before[182].Value);
    for (const ParamRecord& r : m.state.Params)
        EXPECT_EQ(r.WriteFlag, WriteFlagNone);
    EXPECT_FALSE(m.state.WritesPending);
    EXPECT_FALSE(m.state.FileChanged);
}

// ---- Relay contact -----------------------------------------------------------------------

TEST_F(OutputWindowsTest, TheRelayIsEnergisedOnlyByTheExactTextOne)
{
    struct Case {
        std::uint32_t attributes;
        std::int32_t value;
        const char* shown;
        double blade;
        double actuator;
    };
    const std::uint32_t number = m.at(165).Attributes;
    // Tenths keeps the number display but sets 1 decimal. Hex keeps the decimals and switches the
    // display type. Both give texts other than "1" for the value one.
    const std::uint32_t tenths = (number & ~AttrDecimals) | 1u;
    const std::uint32_t hex = (number & ~AttrDisplayType) | (DisplayTypeHex << 5);
    const Case cases[] = {
        {number, 1, "1", 6240, 6300},
        {tenths, 10, "1.0", 6480, 6430},
        {hex, 1, "0x0001", 6480, 6430},
        {number, 0, "0", 6480, 6430},
        {number, -1, "-1", 6480, 6430},
    };
    // Instance 2's row tags are 70, 73, 76, 79 and 166, so row 4 is the status row checked below.
    auto w = open(blocks::relayOutputsWindow(), 2);  // status 166
    EXPECT_EQ(lineOf(*w, "LineSelector").x2, 6480);  // released until the first tick
    EXPECT_EQ(lineOf(*w, "LineActuator").x2, 6430);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        m.at(166).Attributes = c.attributes;
        setValue(166, c.value);
        const auto& view = w->tick();
        EXPECT_EQ(view.rows[4].text, QString::fromLatin1(c.shown));
        // Energised draws the blade end at x 6240 and the actuator at 6300; released draws them at
        // 6480 and 6430. Only the x coordinates move.
        EXPECT_EQ(lineOf(*w, "LineSelector").x2, c.blade);
        EXPECT_EQ(lineOf(*w, "LineActuator").x2, c.actuator);
        EXPECT_EQ(lineOf(*w, "LineSelector").y2, 1440);
        EXPECT_EQ(lineOf(*w, "LineActuator").y1, 1920);
    }
}

// ---- Frequency/digital mode switch -------------------------------------------------------

TEST_F(OutputWindowsTest, TheModeSwitchFollowsTheTextDigitalAndItsDoubleClickTogglesIt)
{
    struct Case {
        std::int32_t mode;
        bool upper;
        std::int32_t stored;
    };
    const Case cases[] = {
        {1, true, 0},   // "Digital"
        {0, false, 1},  // "Frequency"
        {2, false, 1},  // a third text
    };
    auto w = open(blocks::freqDigOutputWindow());
    EXPECT_EQ(lineOf(*w, "LineSwitch").y2, 2100);  // upper in the design
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setValue(90, c.mode);
        const auto& view = w->tick();
        EXPECT_EQ(view.rows[6].text == "Digital", c.mode == 1);
        EXPECT_EQ(lineOf(*w, "LineSwitch").y2, c.upper ? 2100 : 2475);
        EXPECT_EQ(lineOf(*w, "LineActuator").y1, c.upper ? 2220 : 2355);
        clearWrites();
        // A double click stores 0 when the row reads "Digital" and 1 for any other text, and
        // queues the write.
        EXPECT_TRUE(w->clickTarget("Image1", true));
        EXPECT_EQ(m.at(90).Value, c.stored);
        EXPECT_EQ(m.at(90).WriteFlag, WriteFlagQueued);
        EXPECT_TRUE(m.state.FileChanged);
        // The second double click before a refresh reads the same text: the same value.
        setValue(90, c.mode);
        EXPECT_TRUE(w->clickTarget("Image1", true));
        EXPECT_EQ(m.at(90).Value, c.stored);
        EXPECT_FALSE(w->clickTarget("Image1", false));  // a single click does nothing
    }
}

TEST_F(OutputWindowsTest, TheModeCannotBeFlippedWhileTheDriveRuns)
{
    auto w = open(blocks::freqDigOutputWindow());
    setValue(90, 0);
    // Drive state 1 refuses the double click: the mode keeps 0 and nothing is queued.
    setValue(TagDriveState, 1);
    w->tick();
    clearWrites();
    EXPECT_FALSE(w->clickTarget("Image1", true));
    EXPECT_EQ(m.at(90).Value, 0);
    EXPECT_FALSE(m.state.WritesPending);
    // Drive state 8 lets the toggle through, storing 1 for the text of 0.
    setValue(TagDriveState, 8);
    w->tick();
    EXPECT_TRUE(w->clickTarget("Image1", true));
    EXPECT_EQ(m.at(90).Value, 1);
}

// ---- The I/O wizard's arguments ------------------------------------------------------------

TEST_F(OutputWindowsTest, TheIoButtonNamesTheOutputAndHandsTheModeAsEightBits)
{
    struct Case {
        const WindowSpec& (*spec)();
        int instance;
        std::int32_t mode;  // tag 90
        IOWizardArgs args;
    };
    const Case cases[] = {
        {blocks::relayOutputsWindow, 1, 0, {1, 2, 0, 7}},
        {blocks::relayOutputsWindow, 3, 0, {1, 2, 2, 7}},
        {blocks::analogOutputsWindow, 1, 0, {1, 0, 0, 7}},
        {blocks::analogOutputsWindow, 2, 0, {1, 0, 1, 7}},
        {blocks::freqDigOutputWindow, 0, 0, {1, 1, 0, 0}},
        {blocks::freqDigOutputWindow, 0, 1, {1, 1, 0, 1}},
        {blocks::freqDigOutputWindow, 0, 2, {1, 1, 0, 2}},
        {blocks::freqDigOutputWindow, 0, 257, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.spec().form).arg(c.instance).arg(c.mode).toStdString());
        // Preset so the results show which fields applyIoArgs rewrites. The first field becomes 1
        // and the second names the window: 2 for relays, 0 for analog and 1 for frequency/digital.
        // The third becomes instance - 1 for relays and analog, or 0 otherwise. The fourth stays 7
        // except for frequency/digital, which gets tag 90's low eight bits, so 257 gives 1.
        m.state.WizardIOArgs = {0, 0, 9, 7};
        setValue(90, c.mode);
        auto w = open(c.spec(), c.instance);
        w->applyIoArgs();
        EXPECT_EQ(m.state.WizardIOArgs, c.args);
    }
}

}  // namespace
}  // namespace vantrel::test
