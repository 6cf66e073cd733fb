// The virtual operator panel's logic: the load's writes in order, the commands, the channels'
// writes and captions, the signal columns and RefreshControls.
#include "OperatorFixture.h"

#include "support/presets_fixture.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// A small table: tags 0 to 300 plain numbers, a few links, and destinations whose decimals,
// units and names show in the captions.
std::vector<ParamRecord> operatorTable()
{
    // Tags 0 to 300 are plain numbers. Later rows replace some of them: three links, and three
    // destinations whose type and decimals drive the captions and value texts.
    PresetTableBuilder b;
    b.upTo(300);
    for (int tag = 0; tag <= 300; ++tag)
        b.number(tag, QStringLiteral("Param %1").arg(tag));
    const auto link = Attr().type(DisplayTypeParameterNumber).link();
    b.row(3, QStringLiteral("Link 3"), link, 0, 300, 120);
    b.row(23, QStringLiteral("Link 23"), link, 0, 300, 121);
    b.row(250, QStringLiteral("Link 250"), link, 0, 300, 122);
    b.row(100, QStringLiteral("Speed Ref"), Attr().type(DisplayTypePercent).decimals(1), -1000, 1000, 123);
    b.row(101, QStringLiteral("Accel Time"), Attr().type(DisplayTypeSeconds).decimals(2), 0, 30000, 0);
    b.row(102, QStringLiteral("Gain Select"), Attr().type(DisplayTypeBoolean), 0, 1, 0);
    return b.build();
}

struct PanelTest : ::testing::Test, OperatorFixture {
    PanelTest() { start(operatorTable()); }
};

// Load writes 0 to each link tag in ascending order, then 1 to 245. It then writes the current
// position, 0, to each assigned signal channel's destination in channel order.
TEST_F(PanelTest, LoadUnassignsEveryLinkThenSelectsTwoWireThenSendsAssignedSignals)
{
    assign(1, 100);
    assign(4, 101);
    assign(7, 102, 0, 1, -1);  // a digital channel writes nothing at load
    panel.load();
    const std::vector<WriteCall> expected = {
        {3, 0, true, false}, {23, 0, true, false}, {250, 0, true, false}, {245, 1, true, false},
        {100, 0, true, false}, {101, 0, true, false},
    };
    EXPECT_EQ(writer.calls, expected);
    EXPECT_TRUE(state.FileChanged);
    // Load marks the file changed, and the title then ends with the changed mark.
    EXPECT_TRUE(fakes.title.last().endsWith(QStringLiteral("*]"))) << fakes.title.last().toStdString();
    // Every signal starts at the design range, position 0.
    for (int k = 0; k < VirtualOperatorLogic::kSignals; ++k) {
        EXPECT_EQ(panel.scroll(k).top, 0);
        EXPECT_EQ(panel.scroll(k).bottom, 10000);
        EXPECT_EQ(panel.scroll(k).largeChange, 1000);
        EXPECT_EQ(panel.scroll(k).position, 0);
        // Status holds the channel's position, so it is 0 as well.
        EXPECT_EQ(channel(k).Status, 0);
    }
    // Speed Ref has one decimal and the percent type, so 0 reads 0.0 %. A signal caption shows
    // only the name, and an unassigned one keeps its default label.
    EXPECT_EQ(panel.signalValueText(1), QStringLiteral("0.0 %"));
    EXPECT_EQ(panel.caption(1).text, QStringLiteral("Speed Ref"));
    EXPECT_EQ(panel.caption(0).text, QStringLiteral("Signal A"));
    // A digital caption adds a line with = and the destination's current value, written as its
    // type's text.
    EXPECT_EQ(panel.caption(7).text, QStringLiteral("Gain Select\n=") + EnumText(DisplayTypeBoolean, 0));
}

// Every link record in the shipped table is first set to 200, so load has something to clear. The
// writes must come in ascending tag order, including the odd tags 367 to 405, with 245 last.
TEST(PanelShippedLinks, LoadClearsExactlyTheShippedLinkParameters)
{
    OperatorFixture f;
    f.start(shippedPresets());
    for (int tag = 0; tag <= f.state.ParamsUB; ++tag)
        f.at(tag).Value = f.at(tag).Attributes & AttrLink ? 200 : f.at(tag).Value;
    const auto before = f.state.Params;
    f.panel.load();
    std::vector<int> written;
    for (const WriteCall& c : f.writer.calls)
        written.push_back(c.tag);
    std::vector<int> links = {1, 2, 3, 4, 5, 6, 7, 23, 24, 25, 26, 27, 63};
    for (int tag = 367; tag <= 405; tag += 2)
        links.push_back(tag);
    links.push_back(245);
    EXPECT_EQ(written, links);
    // Output sources and internal-link sources are not link parameters and keep their values.
    for (int tag : {69, 70, 71, 89, 368, 404})
        EXPECT_EQ(f.at(tag).Value, before[static_cast<std::size_t>(tag)].Value) << tag;
}

// Running disables both Close and Jog, and a held jog disables Close. Each press writes 1 and each
// release writes 0: to 239 for run and stop, to 241 for jog.
TEST_F(PanelTest, RunStopAndJogWriteAndGateCloseAndJog)
{
    EXPECT_TRUE(panel.closeEnabled());
    EXPECT_TRUE(panel.jogEnabled());
    panel.run();
    EXPECT_FALSE(panel.closeEnabled());
    EXPECT_FALSE(panel.jogEnabled());
    panel.stop();
    EXPECT_TRUE(panel.closeEnabled());
    EXPECT_TRUE(panel.jogEnabled());

    panel.jogPressed();
    EXPECT_FALSE(panel.closeEnabled());
    EXPECT_TRUE(panel.jogHeld());
    panel.jogReleased();
    EXPECT_TRUE(panel.closeEnabled());
    // A second release (the real one after a lost one) writes nothing more.
    panel.jogReleased();

    const std::vector<WriteCall> expected = {
        {239, 1, true, false}, {239, 0, true, false}, {241, 1, true, false}, {241, 0, true, false}};
    EXPECT_EQ(writer.calls, expected);
}

// Both channels keep the position in Status, but only the assigned one writes it. An assigned
// channel's value text uses the destination's format, so 123 with one decimal gives 12.3 %; an
// unassigned one shows the raw number.
TEST_F(PanelTest, SignalsWriteAssignedDestinationsOnly)
{
    assign(2, 100);
    panel.setSignalPosition(2, 123);
    panel.setSignalPosition(3, 456);  // unassigned
    EXPECT_EQ(writer.calls, (std::vector<WriteCall>{{100, 123, true, false}}));
    EXPECT_EQ(channel(2).Status, 123);
    EXPECT_EQ(channel(3).Status, 456);
    EXPECT_EQ(panel.signalValueText(2), QStringLiteral("12.3 %"));
    EXPECT_EQ(panel.signalValueText(3), QStringLiteral("456"));

    // A position outside the range is kept inside it, whichever end is the larger.
    panel.setSignalRange(2, 1500, 0, 150);
    // With the range 1500 to 0, 99999 is limited to 1500. A later range of -25 to 15 pulls the
    // held 1500 down to 15.
    panel.setSignalPosition(2, 99999);
    EXPECT_EQ(channel(2).Status, 1500);
    panel.setSignalRange(2, -25, 15, 2);
    EXPECT_EQ(panel.scroll(2).position, 15);
}

// assign gives destination 100 the open value 11 and the closed value 22. A click to on sets
// Status -1 and writes the closed value; a click to off sets 0 and writes the open value. The last
// write leaves 11, shown as 1.1 %, and the tooltip carries only the name.
TEST_F(PanelTest, DigitalToggleWritesWithoutMarkingChanged)
{
    assign(6, 100, 11, 22);
    panel.digitalClicked(6);
    EXPECT_EQ(channel(6).Status, -1);
    panel.digitalClicked(6);
    EXPECT_EQ(channel(6).Status, 0);
    EXPECT_EQ(writer.calls, (std::vector<WriteCall>{{100, 22, false, true}, {100, 11, false, true}}));
    EXPECT_FALSE(state.FileChanged);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_EQ(panel.caption(6).text, QStringLiteral("Speed Ref\n=1.1 %"));
    EXPECT_EQ(panel.caption(6).tooltip, QStringLiteral("Speed Ref"));

    // Unassigned: the state toggles, nothing is written, the caption stays.
    writer.calls.clear();
    panel.digitalClicked(11);
    EXPECT_EQ(channel(11).Status, -1);
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_EQ(panel.caption(11).text, QStringLiteral("Digital F"));
    EXPECT_EQ(panel.caption(11).tooltip, QStringLiteral("Unassigned"));
}

// The fifth argument of assign loads Status. From any of these values the first click goes to 0
// and writes the open value 11; only the second click goes to -1 and writes 22.
TEST_F(PanelTest, AStoredStateOtherThanOnOrOffCountsAsOffAndTheNextClickSwitchesOn)
{
    for (std::int32_t loaded : {1, -2, 5, std::numeric_limits<std::int32_t>::min()}) {
        assign(8, 100, 11, 22, loaded);
        writer.calls.clear();
        panel.digitalClicked(8);
        EXPECT_EQ(channel(8).Status, 0) << loaded;
        panel.digitalClicked(8);
        EXPECT_EQ(channel(8).Status, -1) << loaded;
        EXPECT_EQ(writer.calls, (std::vector<WriteCall>{{100, 11, false, true}, {100, 22, false, true}})) << loaded;
    }
}

// Only digital channels, 6 to 11, add the value line. Signal channel 5 on Accel Time shows its
// name alone, while digital channel 9 on Speed Ref shows 123 as 12.3 %.
TEST_F(PanelTest, CaptionsShowTheDestinationsCurrentValue)
{
    at(100).Value = 123;
    assign(9, 100);
    assign(5, 101);
    for (int k = 0; k < 12; ++k)
        panel.AssignCaption(k);
    EXPECT_EQ(panel.caption(9).text, QStringLiteral("Speed Ref\n=12.3 %"));
    EXPECT_EQ(panel.caption(5).text, QStringLiteral("Accel Time"));
    // nullptr marks the two assigned channels, which the loop skips.
    const char* const unassigned[] = {"Signal A", "Signal B", "Signal C", "Signal D", "Signal E", nullptr,
                                      "Digital A", "Digital B", "Digital C", nullptr, "Digital E", "Digital F"};
    for (int k = 0; k < 12; ++k) {
        if (unassigned[k]) {
            EXPECT_EQ(panel.caption(k).text, QString::fromLatin1(unassigned[k])) << k;
        }
    }
    // The caption changes only when AssignCaption runs again, and a negative value keeps its one
    // decimal: -5 reads -0.5 %.
    at(100).Value = -5;
    panel.AssignCaption(9);
    EXPECT_EQ(panel.caption(9).text, QStringLiteral("Speed Ref\n=-0.5 %"));
}

// Columns are 1440 wide. A point maps to the first column k whose right edge, 1440*(k+1), is at or
// beyond it, so 1440 is still column 0 and 1441 is column 1. Negative points fall in column 0, and
// past 8640, the sixth edge, there is no column.
TEST(PanelColumns, TheFirstColumnWhoseBoundaryIsAtOrRightOfThePoint)
{
    struct Case {
        int x;
        std::optional<int> column;
    };
    for (const Case& c : {Case{-15, 0}, Case{0, 0}, Case{1440, 0}, Case{1441, 1}, Case{2880, 1}, Case{2881, 2},
                          Case{7200, 4}, Case{7201, 5}, Case{8640, 5}, Case{8641, std::nullopt},
                          Case{9000, std::nullopt}})
        EXPECT_EQ(VirtualOperatorLogic::signalColumnAt(c.x), c.column) << c.x;
}

TEST_F(PanelTest, RefreshControlsRelabelsThenResendsSignals)
{
    // The range is set first so that position 40 stays inside it.
    panel.setSignalRange(0, 0, 10000, 1000);
    panel.setSignalPosition(0, 40);
    panel.setSignalPosition(4, 50);
    writer.calls.clear();
    assign(0, 101);
    assign(4, 100);
    assign(10, 102);
    // RefreshControls rebuilds the captions and resends each assigned signal's position in channel
    // order. It writes nothing for digital channel 10 and calls the change callback.
    int changes = 0;
    panel.setOnChanged([&] { ++changes; });
    EXPECT_TRUE(panel.RefreshControls());
    EXPECT_EQ(writer.calls, (std::vector<WriteCall>{{101, 40, true, false}, {100, 50, true, false}}));
    EXPECT_EQ(panel.caption(0).text, QStringLiteral("Accel Time"));
    EXPECT_EQ(panel.caption(10).tooltip, QStringLiteral("Gain Select"));
    EXPECT_GT(changes, 0);
}

// Each pass starts from a refresh that succeeds, then gives channel 3 a good destination and
// channel 7 a tag outside 0 to 300. The refresh then fails as a whole: no writes and no new
// caption, so channel 3's new assignment does not show.
TEST_F(PanelTest, ADestinationOutsideTheTableFailsRefreshAndCountsAsUnassigned)
{
    for (int bad : {301, -1, 32767}) {
        assign(0, 100);
        assign(3, 0);
        ASSERT_TRUE(panel.RefreshControls());
        writer.calls.clear();
        assign(3, 101);
        assign(7, bad, 1, 2);
        EXPECT_FALSE(panel.RefreshControls()) << bad;
        EXPECT_TRUE(writer.calls.empty());
        // Nothing changed: channel 3 keeps its old caption.
        EXPECT_EQ(panel.caption(3).text, QStringLiteral("Signal D"));
        // Channel 7's bad destination counts as unassigned: a click writes nothing and the caption
        // keeps its default.
        panel.digitalClicked(7);
        EXPECT_TRUE(writer.calls.empty());
        EXPECT_EQ(panel.caption(7).text, QStringLiteral("Digital B"));
        // Clearing channel 7 lets the next pass's first refresh succeed.
        assign(7, 0);
    }
}

}  // namespace
}  // namespace vantrel::test
