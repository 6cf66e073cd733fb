// Switch pictures and click targets: every rule kind on a small table of its own.
#include "blocks/BlockWindowModel.h"
#include "blocks/RuleNumber.h"
#include "model/ModelFixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using namespace blocks;

// Tags of the test table.
constexpr int kWhole = 1;      // number, no decimals
constexpr int kTenths = 2;     // number, one decimal
constexpr int kFlag = 28;      // "False" / "True"; the tag has a link rule (limits of 38 and 43)
constexpr int kReadOnly = 4;
constexpr int kIcr = 5;
constexpr int kLink = 6;       // link parameter naming kLinked
constexpr int kLinked = 7;
// Gets no row of its own below, so it keeps the plain number the builder gives every tag up to
// TagDriveState, as kWhole and kLinked do.
constexpr int kCycle = 9;
constexpr int kText = 10;      // an enumeration with a word for every value

// Gives every tag up to TagDriveState a plain number row named P<tag>, then sets the rows these
// tests depend on with their own display types, flags and limits.
std::vector<ParamRecord> ruleTable()
{
    PresetTableBuilder b;
    b.upTo(TagDriveState);
    for (int tag = 0; tag <= TagDriveState; ++tag)
        b.number(tag, QStringLiteral("P%1").arg(tag));
    b.row(kTenths, "Tenths", Attr().type(DisplayTypeNumber).decimals(1), -32768, 32767, 0);
    b.row(kFlag, "Flag", Attr().type(DisplayTypeBoolean), 0, 1, 0);
    b.row(kReadOnly, "Read only", Attr().type(DisplayTypeNumber).readOnly(), 0, 1, 0);
    b.row(kIcr, "Icr", Attr().type(DisplayTypeNumber).icr(), 0, 1, 0);
    // The link parameter's value starts at kLinked, which makes tag 7 the parameter it names and
    // the one the click guard must refuse.
    b.row(kLink, "Link", Attr().type(DisplayTypeParameterNumber).link(), 0, TagDriveState, kLinked);
    b.row(kText, "Words", Attr().type(DisplayTypeOpenClosed), 0, 1, 0);
    // Drive state is read-only within 0..8; the tests use 1 for running and 8 for stopped.
    b.row(TagDriveState, "Drive State", Attr().type(DisplayTypeNumber).readOnly(), 0, 8, 0);
    return b.build();
}

// Each rule moves its own line's Y2 to 10 x (outcome + 1); 0 is the design place.
std::vector<std::vector<Move>> marks(const char* id, int outcomes)
{
    std::vector<std::vector<Move>> positions;
    for (int i = 0; i < outcomes; ++i)
        positions.push_back({{id, Coord::Y2, 10 * (i + 1)}});
    return positions;
}

// Built once as a static and returned by reference. Rows are addressed by index: 0 Whole, 1
// Tenths, 2 Flag, 3 Read only, 4 Icr, 5 Linked, 6 Cycle, 7 Words, and every switch and click names
// its row that way. The six zero-length lines exist only to be moved, one rule each. The frame and
// two-contact switches take their places from ShapeSwitch and the two spots.
const WindowSpec& ruleWindow()
{
    static const WindowSpec spec{
        .form = "FormRuleTest",
        .caption = "Rules",
        .clientWidth = 6000,
        .clientHeight = 4000,
        .rows = {
            {.caption = "Whole", .tag = literal(kWhole)},
            {.caption = "Tenths", .tag = literal(kTenths)},
            {.caption = "Flag", .tag = literal(kFlag)},
            {.caption = "Read only", .tag = literal(kReadOnly)},
            {.caption = "Icr", .tag = literal(kIcr)},
            {.caption = "Linked", .tag = literal(kLinked)},
            {.caption = "Cycle", .tag = literal(kCycle)},
            {.caption = "Words", .tag = literal(kText)},
        },
        .diagram = {
            line("Text", 0, 0, 0, 0), line("TextLower", 0, 0, 0, 0), line("Number", 0, 0, 0, 0),
            line("Selection", 0, 0, 0, 0), line("Value", 0, 0, 0, 0), line("Combined", 0, 0, 0, 0),
            rectangle("ShapeSwitch", 3000, 1000, 735, 735),
            line("LineEnable", 3600, 1360, 3120, 1180, 2), line("LineEnableAct", 3360, 2000, 3360, 1285),
            spot("ShapeSpotTop", 4180, 1060, 135, 135), spot("ShapeSpotBottom", 4180, 1540, 135, 135),
            line("LineSwitch", 4600, 1360, 4120, 1180, 2), line("LineActuator", 4360, 2000, 4360, 1300),
            rectangle("Image1", 3000, 1000, 735, 735), rectangle("Image2", 4000, 1000, 735, 735),
            rectangle("ImageRO", 100, 3000, 100, 100), rectangle("ImageIcr", 300, 3000, 100, 100),
            rectangle("ImageLinked", 500, 3000, 100, 100), rectangle("ImageNumber", 700, 3000, 100, 100),
            rectangle("ImageSelector", 900, 3000, 100, 100), rectangle("ImageSelectorRO", 1100, 3000, 100, 100),
            rectangle("ImageStep", 1300, 3000, 100, 100),
        },
        .switches = {
            {.kind = RuleKind::Text, .row = 2, .literal = "False", .positions = marks("Text", 2)},
            {.kind = RuleKind::Text, .row = 2, .literal = "false", .positions = marks("TextLower", 2)},
            {.kind = RuleKind::Number, .row = 1, .positions = marks("Number", 2)},
            {.kind = RuleKind::Selection, .row = 0, .rowB = 1, .positions = marks("Selection", 4)},
            {.kind = RuleKind::Value, .row = 6, .values = {5, -7}, .positions = marks("Value", 3)},
            {.kind = RuleKind::Combined, .row = 0, .tagB = kCycle, .positions = marks("Combined", 2)},
            frameSwitch({.kind = RuleKind::Value, .tag = TagDriveState, .values = {1}}, "ShapeSwitch", "LineEnable",
                        "LineEnableAct"),
            twoContactSwitch({.kind = RuleKind::Text, .row = 7, .literal = "Closed"}, "ShapeSpotTop",
                             "ShapeSpotBottom", "LineSwitch", "LineActuator", 1),
        },
        .clicks = {
            {.frame = "Image1", .kind = ClickKind::TextToggle, .row = 2, .literal = "True"},
            {.frame = "Image2", .kind = ClickKind::ValueCycle, .row = 6, .positions = 3},
            {.frame = "ImageRO", .kind = ClickKind::TextToggle, .row = 3, .literal = "True"},
            {.frame = "ImageIcr", .kind = ClickKind::TextToggle, .row = 4, .literal = "True"},
            {.frame = "ImageLinked", .kind = ClickKind::TextToggle, .row = 5, .literal = "True"},
            {.frame = "ImageNumber", .kind = ClickKind::NumberToggle, .row = 1},
            {.frame = "ImageSelector", .kind = ClickKind::TwoBitCycle, .row = 0, .rowB = 1},
            {.frame = "ImageSelectorRO", .kind = ClickKind::TwoBitCycle, .row = 0, .rowB = 3},
            {.frame = "ImageStep", .singleClick = true, .kind = ClickKind::ValueCycle, .row = 6, .positions = 4},
        },
    };
    return spec;
}

// Each test gets a fresh fixture loaded with ruleTable and a BlockWindowModel over ruleWindow;
// tick() reads the table and places the lines, and clickTarget() reports whether a frame accepted
// the click.
class SwitchRulesTest : public ::testing::Test {
protected:
    ModelFixture m;
    std::unique_ptr<BlockWindowModel> w;

    void SetUp() override
    {
        m.start(ruleTable());
        w = std::make_unique<BlockWindowModel>(m.model, ruleWindow());
    }
    // Returns the current geometry of a line by id; an unknown id fails the test and yields a
    // default geometry.
    LineGeometry lineOf(const char* id) const
    {
        for (const MovedLine& l : w->lines())
            if (l.id == id)
                return l.line;
        ADD_FAILURE() << "no line " << id;
        return {};
    }
    double y2(const char* id) const { return lineOf(id).y2; }
    void set(int tag, std::int32_t value) { m.at(tag).Value = value; }
    // Clears every write flag and the pending and changed states, so later checks see only what a
    // click did.
    void clearWrites()
    {
        for (ParamRecord& r : m.state.Params)
            r.WriteFlag = WriteFlagNone;
        m.state.WritesPending = false;
        m.state.FileChanged = false;
    }
};

// Outcome 0 means a match: "False" puts Text at 10, while "false" never matches the shown text and
// leaves TextLower at 20.
TEST_F(SwitchRulesTest, TextRulesCompareTheWholeTextCaseSensitively)
{
    set(kFlag, 0);  // "False"
    w->tick();
    EXPECT_EQ(y2("Text"), 10);
    EXPECT_EQ(y2("TextLower"), 20);
    set(kFlag, 1);
    w->tick();
    EXPECT_EQ(y2("Text"), 20);
}

TEST_F(SwitchRulesTest, NumberRulesTellZeroFromEveryOtherNumber)
{
    struct Case {
        std::int32_t raw;  // tenths
        double y2;
    };
    // Raw tenths of 0 reads as zero; 1, -5 and 10 (0.1, -0.5, 1.0) all take the non-zero outcome.
    for (const Case& c : {Case{0, 10}, Case{1, 20}, Case{-5, 20}, Case{10, 20}}) {
        SCOPED_TRACE(c.raw);
        set(kTenths, c.raw);
        w->tick();
        EXPECT_EQ(y2("Number"), c.y2);
    }
}

// The selection is twice Whole plus Tenths, rounded half to even: 0, 1 and 2 pick those positions
// and anything else picks the fourth. For example, 1 and 0.5 give 2.5, which rounds to 2 and puts
// Y2 at 30.
TEST_F(SwitchRulesTest, SelectionRoundsHalvesToEvenAndSendsOthersToTheLastPosition)
{
    struct Case {
        std::int32_t a;       // whole
        std::int32_t bTenths;
        double y2;
    };
    const Case cases[] = {
        {0, 0, 10}, {0, 10, 20}, {1, 0, 30},  // 0, 1, 2
        {1, 10, 40},                          // 3: otherwise
        {0, 5, 10},                           // 0.5 → 0
        {0, 15, 30},                          // 1.5 → 2
        {0, 25, 30},                          // 2.5 → 2
        {1, 5, 30},                           // 2.5 → 2
        {0, -5, 10},                          // -0.5 → 0
        {0, -15, 40},                         // -1.5 → -2: otherwise
        {-1, 0, 40},
        {2, 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.a).arg(c.bTenths).toStdString());
        set(kWhole, c.a);
        set(kTenths, c.bTenths);
        w->tick();
        EXPECT_EQ(y2("Selection"), c.y2);
    }
}

// The value rule maps 5 to outcome 0, -7 to outcome 1 and everything else to 2; the combined rule
// takes 2 x Whole + Cycle and tells zero (10) from non-zero (20).
TEST_F(SwitchRulesTest, ValueRulesReadTheTableAndCombinedRulesTwoParameters)
{
    struct Case {
        std::int32_t cycle;
        std::int32_t whole;
        double value;
        double combined;
    };
    const Case cases[] = {
        {5, 0, 10, 20},
        {-7, 0, 20, 20},
        {0, 0, 30, 10},
        {6, 0, 30, 20},
        {2, -1, 30, 10},  // 2 x -1 + 2 = 0
        {1, 1, 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        set(kCycle, c.cycle);
        set(kWhole, c.whole);
        w->tick();
        EXPECT_EQ(y2("Value"), c.value);
        EXPECT_EQ(y2("Combined"), c.combined);
    }
}

// With 32-bit wrapping, 2 x INT32_MIN would become 0 and pick 10; the expected 20 shows the sum
// keeps its true value, -2^32.
TEST_F(SwitchRulesTest, CombinedSumsDoNotOverflow)
{
    set(kWhole, INT32_MIN);
    set(kCycle, 0);
    w->tick();
    EXPECT_EQ(y2("Combined"), 20);
    set(kWhole, 1073741824);  // 2 x 2^30 - 2^31 = 0 only in 64 bits
    set(kCycle, INT32_MIN);
    w->tick();
    EXPECT_EQ(y2("Combined"), 10);
}

// Drive state 1 matches the frame switch's value, and "Open" is not "Closed". So LineEnable ends
// 180 below the shape's top at 1000 and its actuator starts 285 below it, while the contact line
// ends 120 below the top spot at 1060.
TEST_F(SwitchRulesTest, FrameAndTwoContactSwitchesTakeTheirPlacesFromTheirShapes)
{
    set(TagDriveState, 1);
    set(kText, 0);  // "Open", not "Closed": the upper contact of this switch
    w->tick();
    EXPECT_EQ(lineOf("LineEnable"), (LineGeometry{3600, 1360, 3120, 1000 + 180}));
    EXPECT_EQ(lineOf("LineEnableAct"), (LineGeometry{3360, 1000 + 285, 3360, 1285}));
    EXPECT_EQ(lineOf("LineSwitch").y2, 1060 + 120);
    EXPECT_EQ(lineOf("LineActuator").y1, 1060 + 240);
    set(TagDriveState, 0);
    set(kText, 1);
    // The other outcomes: 540 and 415 below the shape's top, and 15 below and 105 above the bottom
    // spot at 1540.
    w->tick();
    EXPECT_EQ(lineOf("LineEnable").y2, 1000 + 540);
    EXPECT_EQ(lineOf("LineEnableAct").y1, 1000 + 415);
    EXPECT_EQ(lineOf("LineSwitch").y2, 1540 + 15);
    EXPECT_EQ(lineOf("LineActuator").y1, 1540 - 105);
}

TEST_F(SwitchRulesTest, PicturesKeepTheirPlaceWhileTheTextIsNoNumber)
{
    EXPECT_EQ(y2("Selection"), 0);  // design place until a readable tick
    set(kWhole, 1);
    m.at(kWhole).Attributes = Attr().type(DisplayTypeBoolean);  // now shows "True"
    // While the Whole row shows "True", no selection can be read, so the line stays where it was.
    w->tick();
    EXPECT_EQ(y2("Selection"), 0);
    m.at(kWhole).Attributes = Attr().type(DisplayTypeNumber);
    w->tick();
    // Read as a number again, 2 x 1 + 0 = 2 gives 30, and the unreadable tick that follows keeps
    // it there and makes the selector target refuse clicks.
    EXPECT_EQ(y2("Selection"), 30);
    m.at(kWhole).Attributes = Attr().type(DisplayTypeBoolean);
    w->tick();
    EXPECT_EQ(y2("Selection"), 30);
    EXPECT_FALSE(w->clickTarget("ImageSelector", true));
}

// ---- Click targets -----------------------------------------------------------------------

TEST_F(SwitchRulesTest, TextTogglesReadTheLastRefreshSoTwoClicksWriteTheSameValue)
{
    set(kFlag, 0);
    w->tick();
    clearWrites();
    // The toggle writes 1 because the last refresh read "False".
    EXPECT_TRUE(w->clickTarget("Image1", true));
    EXPECT_EQ(m.at(kFlag).Value, 1);
    // With no tick in between, it reads "False" again and writes 1 again.
    EXPECT_TRUE(w->clickTarget("Image1", true));
    EXPECT_EQ(m.at(kFlag).Value, 1);
    // The write is queued and the file marked changed, which the title shows with a trailing "*]".
    EXPECT_EQ(m.at(kFlag).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(m.state.WritesPending);
    EXPECT_TRUE(m.state.FileChanged);
    EXPECT_TRUE(m.fakes.title.last().endsWith("*]"));
    w->tick();
    EXPECT_TRUE(w->clickTarget("Image1", true));
    EXPECT_EQ(m.at(kFlag).Value, 0);  // "True" → 0
}

TEST_F(SwitchRulesTest, AValueCycleReadsTheTableAndSteps)
{
    set(kCycle, 0);
    w->tick();
    // There is no tick between these clicks, yet the second continues from 1, so the cycle steps
    // the stored value and wraps to 0 at three positions.
    w->clickTarget("Image2", true);
    w->clickTarget("Image2", true);
    EXPECT_EQ(m.at(kCycle).Value, 2);
    w->clickTarget("Image2", true);
    EXPECT_EQ(m.at(kCycle).Value, 0);
    set(kCycle, 7);
    w->clickTarget("Image2", true);
    EXPECT_EQ(m.at(kCycle).Value, 0);
    set(kCycle, -4);
    w->clickTarget("Image2", true);
    // Only values at or above the position count wrap to 0; -4 just steps up by one.
    EXPECT_EQ(m.at(kCycle).Value, -3);
}

// The bool selects the double-click event: ImageStep answers only false, Image2 only true, and a
// refused event changes nothing.
TEST_F(SwitchRulesTest, SingleAndDoubleClickTargetsAnswerOnlyTheirOwnEvent)
{
    set(kCycle, 0);
    w->tick();
    EXPECT_FALSE(w->clickTarget("ImageStep", true));
    EXPECT_FALSE(w->clickTarget("Image2", false));
    EXPECT_EQ(m.at(kCycle).Value, 0);
    EXPECT_TRUE(w->clickTarget("ImageStep", false));
    EXPECT_EQ(m.at(kCycle).Value, 1);
}

TEST_F(SwitchRulesTest, NumberToggleAndTwoBitCycle)
{
    struct Toggle {
        std::int32_t tenths;
        std::int32_t written;
    };
    // The number toggle writes raw 0 when the value reads 1.0 (raw 10) and raw 1 otherwise,
    // including for 1.1 and -1.0.
    for (const Toggle& t : {Toggle{10, 0}, Toggle{0, 1}, Toggle{11, 1}, Toggle{-10, 1}}) {
        SCOPED_TRACE(t.tenths);
        set(kTenths, t.tenths);
        w->tick();
        ASSERT_TRUE(w->clickTarget("ImageNumber", true));
        EXPECT_EQ(m.at(kTenths).Value, t.written);
    }

    struct Cycle {
        std::int32_t a;
        std::int32_t bTenths;
        std::int32_t newA;
        std::int32_t newB;  // raw, as stored
    };
    // The two-bit cycle moves the selection 2a + b one step (0 to 1, 1 to 2, 2 to 3, 3 back to 0,
    // and any other selection to 0), then writes a as the high bit and raw b as the low bit; 0 and
    // 0.5 round to 0 and so write (0, 1).
    const Cycle cycles[] = {
        {0, 0, 0, 1}, {0, 10, 1, 0}, {1, 0, 1, 1}, {1, 10, 0, 0},
        {2, 0, 0, 0}, {-1, 0, 0, 0}, {0, -10, 0, 0}, {0, 5, 0, 1},
    };
    for (const Cycle& c : cycles) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.a).arg(c.bTenths).toStdString());
        set(kWhole, c.a);
        set(kTenths, c.bTenths);
        w->tick();
        ASSERT_TRUE(w->clickTarget("ImageSelector", true));
        EXPECT_EQ(m.at(kWhole).Value, c.newA);
        EXPECT_EQ(m.at(kTenths).Value, c.newB);
    }
}

// With drive state 1, none of the four targets accepts a click: read-only, ICR, the parameter
// named by a link, or a pair that includes the read-only row. No value, write flag or changed
// state moves.
TEST_F(SwitchRulesTest, TheGuardLeavesUnwritableParametersAlone)
{
    set(TagDriveState, 1);  // running
    w->tick();
    clearWrites();
    const std::vector<ParamRecord> before = m.state.Params;
    for (const char* target : {"ImageRO", "ImageIcr", "ImageLinked", "ImageSelectorRO"}) {
        SCOPED_TRACE(target);
        EXPECT_FALSE(w->clickTarget(target, true));
    }
    for (std::size_t tag = 0; tag < before.size(); ++tag) {
        EXPECT_EQ(m.state.Params[tag].Value, before[tag].Value) << tag;
        EXPECT_EQ(m.state.Params[tag].WriteFlag, WriteFlagNone) << tag;
    }
    EXPECT_FALSE(m.state.FileChanged);

    set(TagDriveState, 8);  // stopped: the ICR switch flips
    // No tick is needed: the guard reads drive state 8 at the moment of the click.
    EXPECT_TRUE(w->clickTarget("ImageIcr", true));
    EXPECT_EQ(m.at(kIcr).Value, 1);
}

TEST_F(SwitchRulesTest, AClickRunsNoLinkRule)
{
    set(kFlag, 0);
    w->tick();
    // Tag 38 is kFlag's dependent; its limits are copied before the click.
    const ParamRecord dependent = m.at(kFlag + 10);
    ASSERT_TRUE(w->clickTarget("Image1", true));
    ASSERT_EQ(m.at(kFlag).Value, 1);
    // The same write with the link rules would narrow the dependent's limits.
    EXPECT_EQ(m.at(kFlag + 10).Min, dependent.Min);
    EXPECT_EQ(m.at(kFlag + 10).Max, dependent.Max);
    // Running the link rule by hand does narrow them, so the unchanged limits above really show
    // that the click skipped it.
    m.model.UpdateLinkedParameters(kFlag);
    EXPECT_NE(m.at(kFlag + 10).Min, dependent.Min);
}

TEST_F(SwitchRulesTest, NothingHappensBeforeTheFirstRefresh)
{
    // With no last refresh to read, the click is refused and writes nothing.
    EXPECT_FALSE(w->clickTarget("Image2", true));
    EXPECT_EQ(m.at(kCycle).Value, 0);
    EXPECT_EQ(m.at(kCycle).WriteFlag, WriteFlagNone);
}

TEST(RuleNumber, ReadsTheEntryGrammarExactly)
{
    // readDecimal keeps the digits as a mantissa with a scale, so "1.50" is 150 at scale 2. It
    // trims outer spaces and allows leading zeros, but rejects empty text, words, exponents,
    // commas, suffixes, doubled signs and the 18-digit number.
    EXPECT_EQ(readDecimal(u"1.50")->mantissa, 150);
    EXPECT_EQ(readDecimal(u"1.50")->scale, 2);
    EXPECT_EQ(readDecimal(u" -0.5 ")->mantissa, -5);
    EXPECT_EQ(readDecimal(u"007")->mantissa, 7);
    for (const char16_t* bad : {u"", u"True", u"1e3", u"1,5", u"12 %", u"--1", u"123456789012345678"})
        EXPECT_FALSE(readDecimal(bad).has_value()) << QString::fromUtf16(bad).toStdString();
    // twoBitSelection computes 2a + b from text and rounds half to even: 0.5 gives 0, 1.5 gives 2,
    // 0.501 gives 1, and unreadable text gives no value.
    EXPECT_EQ(twoBitSelection(u"0", u"0.5"), 0);
    EXPECT_EQ(twoBitSelection(u"0", u"1.5"), 2);
    EXPECT_EQ(twoBitSelection(u"0.25", u"0.001"), 1);  // 0.501
    EXPECT_EQ(twoBitSelection(u"1", u"x"), std::nullopt);
}

}  // namespace
}  // namespace vantrel::test
