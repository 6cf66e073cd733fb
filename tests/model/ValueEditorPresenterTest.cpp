// The value editor's logic without widgets: layouts, preselection, the numeric texts and the
// OK checks with their messages, driven through the presenter as the dialog would drive it.
#include "model/ValueEditorPresenter.h"

#include "model/StringTables.h"
#include "model/ValueText.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as code units.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel::test {
namespace {

// The exact text that every refusal of a non-numeric entry shows, whatever the layout.
const QString kNumericMessage = QStringLiteral("Must be a numeric value. Please Re-enter.");

// Both links have Max 30, below kTarget's tag of 140, so a link's chosen tag has to get past OK
// without a range check.
constexpr int kLinkA = 1;         // points at kTarget from the start
// Input B starts at value 0, which the list shows as "0 Unassigned".
constexpr int kLinkB = 2;         // unassigned
// Tags clear of the link rules' selectors and dependents.
constexpr int kPlainNumber = 130;  // display type 0 but no link: a plain parameter number
constexpr int kPercent = 131;
constexpr int kBoolean = 132;
constexpr int kStopMode = 133;
constexpr int kHex = 134;
constexpr int kModelCode = 135;
constexpr int kEncoder = 136;
constexpr int kReadOnly = 137;
constexpr int kNumericLink = 138;  // a link typed as a number: edited in the numeric layout
// The target's attributes are rewritten by the layout tests, and its -100 to 100 range gives the
// plain limits message.
constexpr int kTarget = 140;
// The highest tag in the table; the row at this tag shows up in lists as "411 Drive Model".
constexpr int kLastTag = 411;

// Each row gives tag, name, attributes, Min, Max and starting Value, in that order, as the link
// rows show: Max 30, value kTarget.
std::vector<ParamRecord> editorTable()
{
    PresetTableBuilder b;
    b.upTo(kLastTag);
    // Tag 0 appears as "0 Unassigned" in a link's list; choosing it gives candidate "0".
    b.number(0, QStringLiteral("Unassigned"));
    // The links' Max is lower than the target's tag: a link's choice is never range-checked.
    b.row(kLinkA, QStringLiteral("Input A"), Attr().type(DisplayTypeParameterNumber).link(), 0, 30, kTarget);
    b.row(kLinkB, QStringLiteral("Input B"), Attr().type(DisplayTypeParameterNumber).link(), 0, 30, 0);
    b.row(kPlainNumber, QStringLiteral("Monitor Source"), Attr().type(DisplayTypeParameterNumber), 0, kLastTag, 5);
    // With one decimal, raw 0 to 1000 reads 0.0 to 100.0 %, and the starting 500 reads 50.0.
    b.row(kPercent, QStringLiteral("Speed Limit"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
    // Range 0 to 1, so a stored 2 preselects a hidden option but fails OK with the False/True
    // limits.
    b.row(kBoolean, QStringLiteral("Run Enable"), Attr().type(DisplayTypeBoolean), 0, 1, 1);
    // Option 1 of this three-way choice is the one the drive model can disable.
    b.row(kStopMode, QStringLiteral("Stop Mode"), Attr().type(DisplayTypeStopMode), 0, 2, 0);
    b.row(kHex, QStringLiteral("Mask"), Attr().type(DisplayTypeHex), 0, 65535, 255);
    b.row(kModelCode, QStringLiteral("Model Copy"), Attr().type(DisplayTypeModel), 0, 32, 17);
    // Value 3 selects the fourth option, whose caption is "2048".
    b.row(kEncoder, QStringLiteral("Encoder Lines"), Attr().type(DisplayTypeEncoderLines), 0, 3, 3);
    // Read-only rows are left out of a link's list but kept in a plain parameter number's list.
    b.row(kReadOnly, QStringLiteral("Armature Volts"), Attr().type(DisplayTypeVolts).readOnly(), 0, 500, 0);
    // Max kLastTag makes its range message read "between 0 and 411".
    b.row(kNumericLink, QStringLiteral("Numeric Link"), Attr().type(DisplayTypeNumber).link(), 0, kLastTag, 0);
    b.row(kTarget, QStringLiteral("Speed Ref"), Attr().type(DisplayTypeNumber), -100, 100, 0);
    // The icr flag is set only on this row.
    b.row(kLastTag, QStringLiteral("Drive Model"), Attr().type(DisplayTypeModel).icr(), 0, 31, 1);
    return b.build();
}

// SetUp rebuilds the table before each test, so attribute and value changes made in one test never
// reach another.
class ValueEditorPresenterTest : public ::testing::Test {
protected:
    // Starts the fixture with editorTable(); f.at and f.state depend on it.
    void SetUp() override { f.start(editorTable()); }

    // What EditParameter hands over before it opens the editor.
    ValueEditorPresenter open(int tag, std::optional<std::int32_t> value = std::nullopt)
    {
        // The presenter is built after both hand-over fields are set, so each open() sees the
        // attributes and values as they stand at that moment. The loops depend on this when they
        // retype kTarget before each open.
        f.state.ModifyTag = static_cast<std::int16_t>(tag);
        // Without an explicit value the stored one is used, so open(kLinkA) preselects kTarget.
        f.state.ModifyValue = value.value_or(f.at(tag).Value);
        return ValueEditorPresenter(f.model);
    }

    // Every message the fake message box was asked to show, in order; tests clear it between
    // cases.
    const std::vector<RecordedMessage>& messages() const { return f.fakes.messages.shown(); }

    ModelFixture f;
};

// ---------------------------------------------------------------------------------------------
// Layout, caption and options

struct LayoutCase {
    int displayType;
    EditorLayout layout;
    const char* caption;
};

TEST_F(ValueEditorPresenterTest, EveryDisplayTypeChoosesItsLayoutAndCaption)
{
    using L = EditorLayout;
    // Display type number, the layout it must choose, and the caption for that layout.
    const LayoutCase cases[] = {
        {0, L::List, "Select Parameter"},       {1, L::Numeric, "Enter New Value"},
        {2, L::TwoOptions, "Select Polarity"},  {3, L::TwoOptions, "Select Analog Type"},
        {4, L::TwoOptions, "Select Value"},     {5, L::TwoOptions, "Select Mode"},
        {6, L::ThreeOptions, "Select Feedback"}, {7, L::TwoOptions, "Select Value"},
        {8, L::TwoOptions, "Select Mode"},      {9, L::TwoOptions, "Select Sign"},
        {19, L::TwoOptions, "Select Mode"},     {21, L::ThreeOptions, "Select Mode"},
        {22, L::TwoOptions, "Select Type"},     {24, L::FourOptions, "Select Value"},
    };
    for (const LayoutCase& c : cases) {
        // Only the type bits are set, so decimals and flags are zero in every case.
        f.at(kTarget).Attributes = Attr().type(c.displayType);
        const auto p = open(kTarget);
        EXPECT_EQ(p.layout(), c.layout) << "type " << c.displayType;
        EXPECT_EQ(p.caption(), QString::fromLatin1(c.caption)) << "type " << c.displayType;
    }
    // Every type without options falls to the numeric layout, the unit-only types included.
    for (int type : {1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 23, 25, 26, 27, 28, 29, 30, 31}) {
        f.at(kTarget).Attributes = Attr().type(type);
        const auto p = open(kTarget);
        EXPECT_EQ(p.layout(), EditorLayout::Numeric) << "type " << type;
        EXPECT_EQ(p.caption(), QStringLiteral("Enter New Value")) << "type " << type;
        // In the numeric layout even the first option slot is hidden.
        EXPECT_FALSE(p.options()[0].shown) << "type " << type;
    }
}

TEST_F(ValueEditorPresenterTest, OptionsShowTheEnumerationTextsOfTheirCount)
{
    struct Case {
        int type;
        int shown;
    };
    // Each case gives the type and how many leading slots are shown. The value 9 matches none of
    // the slot indices 0 to 3, so no preselection gets in the way.
    for (const Case c : {Case{2, 2}, Case{4, 2}, Case{6, 3}, Case{21, 3}, Case{24, 4}}) {
        f.at(kTarget).Attributes = Attr().type(c.type);
        const auto p = open(kTarget, 9);
        for (int i = 0; i < EditorOptionCount; ++i) {
            const EditorOption& option = p.options()[static_cast<std::size_t>(i)];
            // Every slot carries its enumeration text, including the hidden ones, so only `shown`
            // decides what the dialog displays.
            EXPECT_EQ(option.caption, EnumText(c.type, i)) << "type " << c.type << " option " << i;
            EXPECT_EQ(option.shown, i < c.shown) << "type " << c.type << " option " << i;
        }
    }
    const auto encoder = open(kEncoder);
    EXPECT_EQ(encoder.options()[3].caption, QStringLiteral("2048"));
}

TEST_F(ValueEditorPresenterTest, QuickStopIsDisabledOnNonRegenerativeModels)
{
    struct Case {
        std::int32_t model;
        bool quickEnabled;
    };
    // Models 17, 26 and 27 disable option 1. Models 0, 10 and 16 keep it enabled. Options 0 and 2
    // stay enabled for all six.
    for (const Case c : {Case{0, true}, Case{10, true}, Case{16, true}, Case{17, false}, Case{26, false},
                         Case{27, false}}) {
        f.at(TagDriveModel).Value = c.model;
        const auto p = open(kStopMode);
        EXPECT_TRUE(p.options()[0].enabled) << "model " << c.model;
        EXPECT_EQ(p.options()[1].enabled, c.quickEnabled) << "model " << c.model;
        EXPECT_TRUE(p.options()[2].enabled) << "model " << c.model;
    }
    // Only the stop mode knows about the model: the feedback choice keeps its second option.
    f.at(TagDriveModel).Value = 20;
    f.at(kTarget).Attributes = Attr().type(DisplayTypeFeedback);
    EXPECT_TRUE(open(kTarget).options()[1].enabled);
}

// ---------------------------------------------------------------------------------------------
// Preselection and the candidate text

TEST_F(ValueEditorPresenterTest, CurrentValueSelectsItsOptionEvenWhenHiddenOrDisabled)
{
    struct Case {
        int tag;
        std::int32_t value;
        std::optional<int> selected;
    };
    // Model 17 disables option 1 for the stop mode case below.
    f.at(TagDriveModel).Value = 17;
    // A value from 0 to 3 selects the slot with that index, whether that slot is shown or enabled.
    // The values 4 and -1 select nothing.
    const Case cases[] = {
        {kBoolean, 1, 1},
        {kBoolean, 0, 0},
        {kBoolean, 3, 3},           // hidden option of a two-option layout
        {kStopMode, 1, 1},          // "Quick", disabled on this model
        {kEncoder, 3, 3},
        {kBoolean, 4, std::nullopt},
        {kBoolean, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto p = open(c.tag, c.value);
        EXPECT_EQ(p.selectedOption(), c.selected) << "tag " << c.tag << " value " << c.value;
        // The candidate is the selected slot's index as decimal text, or empty when nothing is
        // selected.
        EXPECT_EQ(p.candidate(), c.selected ? QString::number(*c.selected) : QString())
            << "tag " << c.tag << " value " << c.value;
    }
}

TEST_F(ValueEditorPresenterTest, ListSelectsTheCurrentTargetAndItsTagIsTheCandidate)
{
    const auto p = open(kLinkA);
    ASSERT_TRUE(p.linkChoices().selected);
    // List items read "<tag> <name>", and the candidate is the tag part.
    EXPECT_EQ(p.linkChoices().items[*p.linkChoices().selected], QStringLiteral("140 Speed Ref"));
    EXPECT_EQ(p.candidate(), QStringLiteral("140"));
    // A link never offers read-only parameters; a plain parameter number offers them all.
    EXPECT_FALSE(p.linkChoices().items.contains(QStringLiteral("137 Armature Volts")));
    // The same row is offered when the edited parameter is not a link.
    EXPECT_TRUE(open(kPlainNumber).linkChoices().items.contains(QStringLiteral("137 Armature Volts")));

    // A current value the list does not hold (here a read-only target) selects nothing.
    f.at(kLinkB).Value = kReadOnly;
    const auto none = open(kLinkB);
    EXPECT_FALSE(none.linkChoices().selected);
    EXPECT_TRUE(none.candidate().isEmpty());
}

TEST_F(ValueEditorPresenterTest, EveryControlFeedsTheCandidate)
{
    auto list = open(kLinkB);
    // indexOf returns a qsizetype, so it is cast to int for chooseListItem.
    const qsizetype item = list.linkChoices().items.indexOf(QStringLiteral("0 Unassigned"));
    list.chooseListItem(static_cast<int>(item));
    EXPECT_EQ(list.candidate(), QStringLiteral("0"));

    auto options = open(kBoolean);
    options.chooseOption(0);
    EXPECT_EQ(options.candidate(), QStringLiteral("0"));

    auto numeric = open(kPercent);
    // In the numeric layout the candidate is the typed text, not yet scaled or checked.
    numeric.newValueTextChanged(QStringLiteral("12.5"));
    EXPECT_EQ(numeric.candidate(), QStringLiteral("12.5"));
}

// ---------------------------------------------------------------------------------------------
// Numeric layout

TEST_F(ValueEditorPresenterTest, NumericLayoutShowsLimitsValueAndUnits)
{
    // Raw 455 with one decimal gives "45.5"; Min 0 and Max 1000 are shown as "0.0" and "100.0".
    const auto percent = open(kPercent, 455);
    EXPECT_EQ(percent.maxText(), QStringLiteral("100.0"));
    EXPECT_EQ(percent.minText(), QStringLiteral("0.0"));
    EXPECT_EQ(percent.newValueText(), QStringLiteral("45.5"));
    EXPECT_EQ(percent.unitText(), QStringLiteral("%"));
    EXPECT_EQ(percent.candidate(), QStringLiteral("45.5"));

    // Hexadecimal words and model codes are edited as decimal numbers, without a unit.
    const auto hex = open(kHex);
    EXPECT_EQ(hex.newValueText(), QStringLiteral("255"));
    EXPECT_EQ(hex.maxText(), QStringLiteral("65535"));
    EXPECT_EQ(hex.unitText(), QString());
    const auto model = open(kModelCode);
    EXPECT_EQ(model.newValueText(), QStringLiteral("17"));
    EXPECT_EQ(model.unitText(), QString());
}

// ---------------------------------------------------------------------------------------------
// OK

TEST_F(ValueEditorPresenterTest, AcceptsNumbersWithinTheLimitsLimitsIncluded)
{
    struct Case {
        const char* typed;
        std::int32_t raw;
    };
    // "100" scales to exactly Max 1000. " 7.26 " loses its blanks and rounds to 73. ".5" needs no
    // leading digit and gives 5.
    for (const Case c : {Case{"45.5", 455}, Case{"0", 0}, Case{"100", 1000}, Case{" 7.26 ", 73}, Case{".5", 5}}) {
        auto p = open(kPercent);
        p.newValueTextChanged(QString::fromLatin1(c.typed));
        const OkVerdict v = p.ok();
        EXPECT_TRUE(v.accepted) << c.typed;
        EXPECT_EQ(v.value, c.raw) << c.typed;
    }
    // No message is shown for any accepted entry.
    EXPECT_TRUE(messages().empty());
    // The presenter hands the verdict back; the hand-over variables are the dialog runner's.
    EXPECT_EQ(f.state.ModifyValue, f.at(kPercent).Value);
}

TEST_F(ValueEditorPresenterTest, TextThatIsNoNumberOrNothingChosenAsksForANumber)
{
    struct Case {
        const char* what;
        int tag;
        std::optional<std::int32_t> startValue;
        const char* typed;  // numeric layout only
        EditorFocus focus;
    };
    // The numeric cases put focus back on the new-value box, while the option and list cases leave
    // focus alone. In the "no option" case, the value 7 lies past every option slot, so nothing is
    // selected.
    const Case cases[] = {
        {"letters", kPercent, {}, "abc", EditorFocus::NewValue},
        {"empty box", kPercent, {}, "", EditorFocus::NewValue},
        {"two points", kPercent, {}, "1.2.3", EditorFocus::NewValue},
        {"a pasted TAB is no blank", kPercent, {}, "45\t", EditorFocus::NewValue},
        {"no option", kBoolean, 7, nullptr, EditorFocus::Unchanged},
        {"no list item", kLinkB, {}, nullptr, EditorFocus::Unchanged},
    };
    // Set before the loop because open() reads the value when it builds the presenter.
    f.at(kLinkB).Value = kReadOnly;  // not in a link's list: nothing is selected
    for (const Case& c : cases) {
        // Cleared for each case so the single-message check counts only that case's message.
        f.fakes.messages.clear();
        auto p = open(c.tag, c.startValue);
        if (c.typed)
            p.newValueTextChanged(QString::fromLatin1(c.typed));
        const OkVerdict v = p.ok();
        EXPECT_FALSE(v.accepted) << c.what;
        EXPECT_EQ(v.focus, c.focus) << c.what;
        // Stops the test at the first case that shows the wrong number of messages, before
        // messages()[0] is read.
        ASSERT_EQ(messages().size(), 1u) << c.what;
        EXPECT_EQ(messages()[0].text, kNumericMessage) << c.what;
        EXPECT_EQ(messages()[0].title, QStringLiteral("Vantrel")) << c.what;
        EXPECT_EQ(messages()[0].icon, MessageIcon::Exclamation) << c.what;
        EXPECT_EQ(messages()[0].buttons, MessageButtons::Ok) << c.what;
    }
}

TEST_F(ValueEditorPresenterTest, OutOfRangeNamesTheLimitsAsTheyAreShown)
{
    struct Case {
        const char* what;
        int tag;
        std::optional<std::int32_t> startValue;
        const char* typed;
        const char* message;
        EditorFocus focus;
    };
    // The limits are given in their display form: decimals and " %" for the percent, the option
    // texts for the boolean.
    const Case cases[] = {
        {"above, with units", kPercent, {}, "120", "Please enter a value between 0.0 % and 100.0 %",
         EditorFocus::NewValue},
        {"below", kTarget, {}, "-101", "Please enter a value between -100 and 100", EditorFocus::NewValue},
        {"rounds past the limit", kPercent, {}, "100.05", "Please enter a value between 0.0 % and 100.0 %",
         EditorFocus::NewValue},
        {"hidden option", kBoolean, 2, nullptr, "Please enter a value between False and True",
         EditorFocus::Unchanged},
        {"too large for 32 bits", kTarget, {}, "99999999999", "Please enter a value between -100 and 100",
         EditorFocus::NewValue},
        {"too small for 32 bits", kPercent, {}, "-300000000", "Please enter a value between 0.0 % and 100.0 %",
         EditorFocus::NewValue},
    };
    for (const Case& c : cases) {
        f.fakes.messages.clear();
        auto p = open(c.tag, c.startValue);
        if (c.typed)
            p.newValueTextChanged(QString::fromLatin1(c.typed));
        const OkVerdict v = p.ok();
        EXPECT_FALSE(v.accepted) << c.what;
        EXPECT_EQ(v.focus, c.focus) << c.what;
        ASSERT_EQ(messages().size(), 1u) << c.what;
        EXPECT_EQ(messages()[0].text, QString::fromLatin1(c.message)) << c.what;
        EXPECT_EQ(messages()[0].title, QStringLiteral("Vantrel")) << c.what;
        // Range refusals carry no icon, unlike the Exclamation icon on the not-a-number message.
        EXPECT_EQ(messages()[0].icon, MessageIcon::None) << c.what;
    }
}

TEST_F(ValueEditorPresenterTest, DisabledQuickStopKeepsItsValueOnOk)
{
    // The test's name treats option 1 as disabled on model 20.
    f.at(TagDriveModel).Value = 20;
    // The preselected value 1 is accepted on OK even though its option cannot be clicked.
    auto p = open(kStopMode, 1);
    const OkVerdict v = p.ok();
    EXPECT_TRUE(v.accepted);
    EXPECT_EQ(v.value, 1);
}

// ---------------------------------------------------------------------------------------------
// Links

class LinkConflictTest : public ValueEditorPresenterTest {
protected:
    // Input B chooses the target that input A already drives.
    ValueEditorPresenter chooseTakenTarget()
    {
        // Input B starts unassigned, so the only conflict comes from the target chosen next.
        auto p = open(kLinkB);
        // Input A already points at this target.
        const qsizetype item = p.linkChoices().items.indexOf(QStringLiteral("140 Speed Ref"));
        p.chooseListItem(static_cast<int>(item));
        return p;
    }
};

TEST_F(LinkConflictTest, FreeTargetIsAcceptedWithoutLimitCheckOrQuestion)
{
    auto p = open(kLinkB);
    // Tag 411 is free of other links, so no question is asked.
    p.chooseListItem(static_cast<int>(p.linkChoices().items.indexOf(QStringLiteral("411 Drive Model"))));
    const OkVerdict v = p.ok();
    EXPECT_TRUE(v.accepted);
    EXPECT_EQ(v.value, 411);  // above the link's Max of 30
    EXPECT_TRUE(messages().empty());
}

TEST_F(LinkConflictTest, NoKeepsTheDialogOpenAndTheTableUnchanged)
{
    auto p = chooseTakenTarget();
    // The answer is scripted before ok(), since ok() asks the question itself.
    f.fakes.messages.answer(MessageResult::No);
    const std::vector<ParamRecord> before = f.state.Params;
    const OkVerdict v = p.ok();
    EXPECT_FALSE(v.accepted);
    // After a No, focus goes back to the list so another target can be picked.
    EXPECT_EQ(v.focus, EditorFocus::List);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, QStringLiteral("Overwrite Destination Conflict?"));
    // The question names the other link and its target as "(tag) name", with a CR LF before the
    // second line.
    EXPECT_EQ(messages()[0].text, QStringLiteral("Input A is already set to (140) Speed Ref.\r\nOverwrite this input?"));
    // With a No, the other link keeps its target, gets no write flag, and the file is not marked
    // changed.
    EXPECT_EQ(f.at(kLinkA).Value, kTarget);
    EXPECT_EQ(f.at(kLinkA).WriteFlag, WriteFlagNone);
    EXPECT_FALSE(f.state.FileChanged);
    EXPECT_EQ(f.state.Params.size(), before.size());
}

TEST_F(LinkConflictTest, YesClearsTheOtherLinkAndAcceptsTheTarget)
{
    auto p = chooseTakenTarget();
    f.fakes.messages.answer(MessageResult::Yes);
    const OkVerdict v = p.ok();
    EXPECT_TRUE(v.accepted);
    EXPECT_EQ(v.value, kTarget);
    // With a Yes, the other link is set to 0 and queued for writing, and the file is marked
    // changed.
    EXPECT_EQ(f.at(kLinkA).Value, 0);
    EXPECT_EQ(f.at(kLinkA).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(f.state.FileChanged);
    // The chosen link itself is not written here: its caller stores the accepted value.
    EXPECT_EQ(f.at(kLinkB).Value, 0);
    EXPECT_EQ(f.at(kLinkB).WriteFlag, WriteFlagNone);
}

TEST_F(LinkConflictTest, OversizedNumberForALinkIsRefusedBeforeTheConflictCheck)
{
    auto p = open(kNumericLink);
    // This number has no int32 raw value, so OK refuses it before any conflict question is asked.
    p.newValueTextChanged(QStringLiteral("99999999999"));
    const OkVerdict v = p.ok();  // an unscripted conflict question would fail the test
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.focus, EditorFocus::NewValue);
    ASSERT_EQ(messages().size(), 1u);
    // The limits come from this row's Min 0 and Max kLastTag.
    EXPECT_EQ(messages()[0].text, QStringLiteral("Please enter a value between 0 and 411"));
}

}  // namespace
}  // namespace vantrel::test
