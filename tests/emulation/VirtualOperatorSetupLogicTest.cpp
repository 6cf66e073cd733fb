// The virtual operator setup dialog's logic: the destination list, the value modes, the
// conflict and validation messages, what Apply stores and sends, and the large change.
#include "OperatorFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantrel::test {
namespace {

// The 32-bit ends, used for the Wide range and for entries at the edges.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Tags 0 to 20 are numbers, with tags 2 and 20 read-only so the destination list skips them. The
// other rows give a scaled type, two enumerations and two plain ranges for the limit and
// validation cases.
std::vector<ParamRecord> setupTable()
{
    PresetTableBuilder b;
    b.upTo(20);
    for (int tag = 0; tag <= 20; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    b.row(2, QStringLiteral("Read Only"), Attr().type(DisplayTypeNumber).readOnly(), 0, 10, 0);
    b.row(5, QStringLiteral("Accel Time"), Attr().type(DisplayTypeSeconds).decimals(2), 0, 3000, 0);
    b.row(6, QStringLiteral("Wire Mode"), Attr().type(DisplayTypeWireMode), 0, 1, 0);
    // An enumeration whose range is wider than its names.
    b.row(7, QStringLiteral("Wide Enum"), Attr().type(DisplayTypeBoolean), 0, 3, 0);
    b.row(8, QStringLiteral("Small"), Attr().type(DisplayTypeNumber), -100, 100, 0);
    b.row(9, QStringLiteral("Wide"), Attr().type(DisplayTypeNumber), kMin32, kMax32, 0);
    b.row(20, QStringLiteral("Last Read Only"), Attr().readOnly(), 0, 1, 0);
    return b.build();
}

// setup is a member, so it is built over model and panel before the constructor body loads the
// table. The tests call load before reading the list.
struct SetupTest : ::testing::Test, OperatorFixture {
    VirtualOperatorSetupLogic setup{model, panel};
    SetupTest() { start(setupTable()); }
    // Finds the tag's line in the destination list and selects that index. If the tag is not
    // offered, ASSERT_NE fails the test and returns from this helper only.
    void choose(int tag)
    {
        const auto& tags = setup.destinations().tags;
        const auto it = std::find(tags.begin(), tags.end(), tag);
        ASSERT_NE(it, tags.end()) << tag;
        setup.selectDestination(static_cast<int>(it - tags.begin()));
    }
};

TEST_F(SetupTest, DestinationsAreTheWritableTagsUpToParamsUB)
{
    setup.load(0);
    const DestinationList& list = setup.destinations();
    // Tags 0 to 19 minus read-only tag 2 give 19 lines, so index 2 holds tag 3, and tag 20 is
    // absent.
    ASSERT_EQ(list.items.size(), 19);
    EXPECT_EQ(list.items[0], QStringLiteral("0 Param 0"));
    EXPECT_EQ(list.items[2], QStringLiteral("3 Param 3"));
    EXPECT_EQ(list.tags[2], 3);
    EXPECT_EQ(list.items.back(), QStringLiteral("19 Param 19"));
    // An unassigned channel chooses tag 0, which is in the list.
    EXPECT_EQ(setup.chosenDestination(), 0);
    // Nothing has been edited yet, so Apply starts disabled.
    EXPECT_FALSE(setup.applyEnabled());
    // Signal channels label the boxes Bias and Gain; digital channels such as 6 label them Open
    // Value and Closed Value.
    EXPECT_EQ(setup.biasGainLabel(0), QStringLiteral("Bias"));
    setup.selectChannel(6);
    EXPECT_EQ(setup.biasGainLabel(0), QStringLiteral("Open Value"));
    EXPECT_EQ(setup.biasGainLabel(1), QStringLiteral("Closed Value"));
}

// Channel 0 already uses tag 5, so choosing 5 for channel 1 fails with a plain OK box and leaves
// channel 1 at 0.
TEST_F(SetupTest, ConflictsWithAnotherChannelOnly)
{
    assign(0, 5);
    setup.load(1);
    choose(5);
    EXPECT_FALSE(setup.ApplyChanges().stored);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    const RecordedMessage& m = fakes.messages.shown()[0];
    EXPECT_EQ(m.text, QStringLiteral("Conflict"));
    EXPECT_EQ(m.title, QStringLiteral("Vantrel"));
    EXPECT_EQ(m.icon, MessageIcon::None);
    EXPECT_EQ(m.buttons, MessageButtons::Ok);
    EXPECT_EQ(channel(1).Destination, 0);

    // A digital channel conflicts with a signal too, and the search starts at channel 0.
    EXPECT_EQ(FindDestinationConflict(model, 11, 5), 0);
    assign(9, 8);
    // Channel 9 holds tag 8, so a search made for channel 0 finds 9.
    EXPECT_EQ(FindDestinationConflict(model, 0, 8), 9);

    // The channel's own destination, and two channels at 0, are accepted.
    fakes.messages.clear();
    setup.selectChannel(0);
    EXPECT_TRUE(setup.ApplyChanges().stored);
    setup.selectChannel(2);
    choose(0);
    EXPECT_TRUE(setup.ApplyChanges().stored);
    setup.selectChannel(3);
    EXPECT_TRUE(setup.ApplyChanges().stored);
    EXPECT_TRUE(fakes.messages.shown().empty());
}

// The change is a tenth of the larger of the two magnitudes, rounded half to even, and at least 1.
// 1500 gives 150; 5 gives 0.5, raised to 1; -25 and 15 give 2.5, so 2; 35 and -5 give 3.5, so 4.
// The magnitude of kMin32 is 2147483648, whose tenth rounds to 214748365, as does a tenth of
// kMax32.
TEST(SignalLargeChange, ATenthOfTheLargerMagnitudeToEvenAtLeastOne)
{
    struct Case {
        std::int32_t bias;
        std::int32_t gain;
        std::int32_t change;
    };
    for (const Case& c : {Case{0, 1500, 150}, Case{0, 5, 1}, Case{-25, 15, 2}, Case{0, 0, 1}, Case{35, -5, 4},
                          Case{kMin32, 0, 214748365}, Case{kMax32, kMin32, 214748365}, Case{0, kMax32, 214748365}})
        EXPECT_EQ(signalLargeChange(c.bias, c.gain), c.change) << c.bias << " " << c.gain;
}

// Channel 1 goes on tag 9 with bias 0 and gain 1500. The scroll range runs from gain at the top to
// bias at the bottom, the large change is 150, and Apply sends the position, 0, to tag 9. The
// signal caption is the name alone.
TEST_F(SetupTest, ApplyOnASignalSetsTheRangeAndSendsThePosition)
{
    setup.load(1);
    choose(9);
    setup.setText(0, QStringLiteral("0"));
    setup.setText(1, QStringLiteral("1500"));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(channel(1).Destination, 9);
    EXPECT_EQ(channel(1).BiasOpen, 0);
    EXPECT_EQ(channel(1).GainClosed, 1500);
    EXPECT_EQ(panel.scroll(1).top, 1500);
    EXPECT_EQ(panel.scroll(1).bottom, 0);
    EXPECT_EQ(panel.scroll(1).largeChange, 150);
    EXPECT_EQ(writer.calls, (std::vector<WriteCall>{{9, 0, true, false}}));
    EXPECT_EQ(panel.caption(1).text, QStringLiteral("Wide"));

    // 32-bit ends are accepted.
    setup.setText(0, QString::number(kMin32));
    // The full 32-bit range is stored, and the large change comes out as 214748365, as in the
    // table above.
    setup.setText(1, QString::number(kMax32));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(panel.scroll(1).top, kMax32);
    EXPECT_EQ(panel.scroll(1).bottom, kMin32);
    EXPECT_EQ(panel.scroll(1).largeChange, 214748365);
}

// Apply on digital channel 7 stores open -3 and closed 7 but writes nothing. Tag 8 keeps 42, which
// the caption shows.
TEST_F(SetupTest, ADigitalApplyWritesNothingToItsDestination)
{
    at(8).Value = 42;
    setup.load(7);
    choose(8);
    setup.setText(0, QStringLiteral("-3"));
    setup.setText(1, QStringLiteral("7"));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_EQ(at(8).Value, 42);
    EXPECT_EQ(channel(7).BiasOpen, -3);
    EXPECT_EQ(channel(7).GainClosed, 7);
    EXPECT_EQ(panel.caption(7).text, QStringLiteral("Small\n=42"));
}

// Stored 500 and -500 lie outside Small's range of -100 to 100. Load shows them limited, and Apply
// stores the limited texts.
TEST_F(SetupTest, StoredValuesAreShownLimitedAndStoredAsShown)
{
    assign(0, 8, 500, -500, 0);
    setup.load(0);
    EXPECT_EQ(setup.text(0), QStringLiteral("100"));
    EXPECT_EQ(setup.text(1), QStringLiteral("-100"));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(channel(0).BiasOpen, 100);
    EXPECT_EQ(channel(0).GainClosed, -100);
}

TEST_F(SetupTest, ScaledTextsAndTheirReformat)
{
    assign(6, 5, 125, 0);
    setup.load(6);
    EXPECT_EQ(setup.mode(), VirtualOperatorSetupLogic::Mode::Text);
    EXPECT_EQ(setup.text(0), QStringLiteral("1.25"));
    EXPECT_EQ(setup.units(), QStringLiteral("Sec"));
    setup.setText(0, QStringLiteral("7.5"));
    EXPECT_TRUE(setup.applyEnabled());
    setup.leaveBox(0);
    EXPECT_EQ(setup.text(0), QStringLiteral("7.50"));
    // Text that is not a number stays as typed when leaving.
    setup.setText(1, QStringLiteral("abc"));
    setup.leaveBox(1);
    EXPECT_EQ(setup.text(1), QStringLiteral("abc"));
    setup.setText(1, QStringLiteral("0.125"));
    setup.leaveBox(1);
    EXPECT_EQ(setup.text(1), QStringLiteral("0.13"));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(channel(6).BiasOpen, 750);
    EXPECT_EQ(channel(6).GainClosed, 13);
}

// Tag 6 is an enumeration, so the boxes become lists and the stored values are indexes. Stored 1
// and 0 show as items 1 and 0, and the swapped choice stores 0 and 1.
TEST_F(SetupTest, EnumeratedDestinationsStoreListIndexes)
{
    assign(8, 6, 1, 0);
    setup.load(8);
    EXPECT_EQ(setup.mode(), VirtualOperatorSetupLogic::Mode::List);
    EXPECT_EQ(setup.listItems(), (QStringList{EnumText(DisplayTypeWireMode, 0), EnumText(DisplayTypeWireMode, 1)}));
    EXPECT_EQ(setup.listIndex(0), 1);
    EXPECT_EQ(setup.listIndex(1), 0);
    setup.setListIndex(0, 0);
    setup.setListIndex(1, 1);
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(channel(8).BiasOpen, 0);
    EXPECT_EQ(channel(8).GainClosed, 1);

    // A limited value beyond the names shows the last name, and Apply stores that index.
    assign(9, 7, 3, 2);
    // Tag 7 allows 0 to 3 but has two names, so stored 3 and 2 are limited to the last index, 1.
    setup.selectChannel(9);
    ASSERT_EQ(setup.listItems().size(), 2);
    EXPECT_EQ(setup.listIndex(0), 1);
    EXPECT_EQ(setup.listIndex(1), 1);
    ASSERT_TRUE(setup.ApplyChanges().stored);
    EXPECT_EQ(channel(9).BiasOpen, 1);
    EXPECT_EQ(channel(9).GainClosed, 1);
}

TEST_F(SetupTest, ValidationMessagesAndTheBoxToFocus)
{
    setup.load(0);
    choose(8);
    struct Case {
        const char* bias;
        const char* gain;
        VirtualOperatorSetupLogic::Focus focus;
        const char* start;
    };
    using F = VirtualOperatorSetupLogic::Focus;
    // A non-number, empty text included, or a value outside Small's range of -100 to 100 each
    // gives one message and names the box to focus. Nothing is stored, so channel 0 stays at 0.
    for (const Case& c : {Case{"x", "1", F::Box0, "Please enter a numerical value for the Bias."},
                          Case{"1", "", F::Box1, "Please enter a numerical value for the Gain."},
                          Case{"101", "1", F::Box0, "The valid Bias range for model"},
                          Case{"1", "-101", F::Box1, "The valid Gain range for model"}}) {
        fakes.messages.clear();
        setup.setText(0, QString::fromLatin1(c.bias));
        setup.setText(1, QString::fromLatin1(c.gain));
        const auto result = setup.ApplyChanges();
        EXPECT_FALSE(result.stored);
        EXPECT_EQ(result.focus, c.focus) << c.bias << " " << c.gain;
        ASSERT_EQ(fakes.messages.shown().size(), 1u);
        EXPECT_TRUE(fakes.messages.shown()[0].text.startsWith(QString::fromLatin1(c.start)))
            << fakes.messages.shown()[0].text.toStdString();
        EXPECT_EQ(channel(0).Destination, 0);
    }
}

// selectChannel reloads the boxes from the channel, so text that was typed but not applied is lost
// and the channel keeps 10.
TEST_F(SetupTest, SwitchingChannelsDiscardsUnappliedEntries)
{
    assign(0, 8, 10, 20);
    setup.load(0);
    setup.setText(0, QStringLiteral("55"));
    setup.selectChannel(1);
    setup.selectChannel(0);
    EXPECT_EQ(setup.text(0), QStringLiteral("10"));
    EXPECT_EQ(channel(0).BiasOpen, 10);
}

TEST_F(SetupTest, NoDestinationChosenStoresNothing)
{
    // Tag 0 read-only: an unassigned channel has no line to choose.
    state.Params[0].Attributes |= AttrReadOnly;
    // With tag 0 read-only, the list has no line for the unassigned channel 3. Nothing is chosen,
    // and Apply fails with the focus on the destination list.
    setup.load(3);
    EXPECT_EQ(setup.chosenDestination(), std::nullopt);
    const auto result = setup.ApplyChanges();
    EXPECT_FALSE(result.stored);
    EXPECT_EQ(result.focus, VirtualOperatorSetupLogic::Focus::Destination);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text, kNoDestinationMessage);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Vantrel"));
    EXPECT_EQ(fakes.messages.shown()[0].icon, MessageIcon::Exclamation);

    // A destination outside the list (from a file) chooses nothing either, also after a
    // channel with a destination was shown.
    assign(4, 5, 1, 2);
    assign(5, 2, 1, 2);
    // Tag 2 is read-only and not in the list. Showing channel 5 after channel 4 clears the choice
    // rather than keeping tag 5.
    setup.selectChannel(4);
    EXPECT_EQ(setup.chosenDestination(), 5);
    setup.selectChannel(5);
    EXPECT_EQ(setup.chosenDestination(), std::nullopt);
}

TEST_F(SetupTest, ADestinationOfZeroIsCheckedAgainstTagZero)
{
    // Tag 0's range is narrowed to 0 to 10. An unassigned channel's entries are checked against
    // it, so 11 fails and 10 passes.
    state.Params[0].Min = 0;
    state.Params[0].Max = 10;
    setup.load(0);
    setup.setText(0, QStringLiteral("11"));
    setup.setText(1, QStringLiteral("0"));
    EXPECT_FALSE(setup.ApplyChanges().stored);
    setup.setText(0, QStringLiteral("10"));
    EXPECT_TRUE(setup.ApplyChanges().stored);
}

TEST_F(SetupTest, CancelAfterApplyKeepsWhatApplyStored)
{
    // The dialog's Cancel stores nothing; what an Apply stored is in the channel already.
    setup.load(0);
    choose(8);
    setup.setText(0, QStringLiteral("4"));
    ASSERT_TRUE(setup.ApplyChanges().stored);
    // Editing after Apply changes only the box; the channel keeps 4 until the next Apply.
    setup.setText(0, QStringLiteral("9"));
    EXPECT_EQ(channel(0).BiasOpen, 4);
}

}  // namespace
}  // namespace vantrel::test
