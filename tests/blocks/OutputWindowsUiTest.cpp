// The threshold, output and logic windows offscreen in the main window with the real
// registration: the numbered entries, the I/O Tutorel button and the painted switches.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;
using blocks::ButtonKind;

struct OutputWindowsUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    // Members are destroyed in reverse order, so the window goes after the destructor body below
    // and before help and the ModelFixture base it was attached to.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    OutputWindowsUiTest()
    {
        // The preset table is loaded before the window attaches to it, and the block windows are
        // registered last, against that same model, with the RecordingHelp member as their help,
        // so the menu entries the tests trigger exist and Help clicks can be read back from
        // help.shown.
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1100, 800);
        window->show();
        registerBlockWindows(*window, model, help);
    }
    ~OutputWindowsUiTest() override
    {
        // Override cursors stack and each restore pops one, so the loop empties the stack;
        // otherwise a busy cursor left by one test would carry into the next.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // One entry per ParamRecord in table order, so index n is tag n's poll count; comparing two
    // snapshots shows whether opening or closing windows left any poll behind.
    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    void trigger(const char* entry) { window->action(entry)->trigger(); }
    // Sorted so that comparisons do not depend on the MDI area's stacking or activation order.
    QStringList captions() const
    {
        QStringList list;
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            list << sub->widget()->windowTitle();
        list.sort();
        return list;
    }
    // Returns the first subwindow whose widget has this caption; null when there is none or when
    // that widget is not a BlockWindow.
    BlockWindow* blockWindow(const QString& caption) const
    {
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->windowTitle() == caption)
                return qobject_cast<BlockWindow*>(sub->widget());
        return nullptr;
    }
    BlockWindow* activeBlock() const
    {
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<BlockWindow*>(sub->widget()) : nullptr;
    }
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void; callers ASSERT on the result again before using it.
    BlockWindow* open(const char* entry, const QString& caption)
    {
        trigger(entry);
        BlockWindow* w = blockWindow(caption);
        EXPECT_NE(w, nullptr) << caption.toStdString();
        return w;
    }
    // Closed windows are deleted through deferred deletes, so flushing them here makes the windows
    // really go and release their polls before the test compares ReadFlags.
    void closeAll()
    {
        window->windows().closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Dark pixels near a point of the diagram, in twips.
bool inkAt(BlockWindow* w, int xTwips, int yTwips)
{
    // The canvas is grabbed as painted and twips are turned into pixels by dividing by 15: 1560
    // twips is pixel 104. Any of the nine pixels around that point with a grey value under 100
    // counts, which allows for rounding and thin lines.
    const QImage image = w->canvas()->grab().toImage();
    int dark = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            dark += qGray(image.pixel(qRound(xTwips / 15.0) + dx, qRound(yTwips / 15.0) + dy)) < 100 ? 1 : 0;
    return dark > 0;
}

TEST_F(OutputWindowsUiTest, NumberedEntriesOpenTheirNumberOnceAndAllEndsWithTheLast)
{
    const std::vector<int> before = readFlags();
    BlockWindow* two = open("mnuBlockRelayOutput(2)", "Relay Output 2");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->model().instance(), 2);
    // Instance 2's first row is tag 70; instances 1 and 3 below start one tag lower and higher, at
    // 69 and 71.
    EXPECT_EQ(two->model().rowTag(0), 70);
    const std::vector<int> withTwo = readFlags();

    trigger("mnuBlockRelayOutputsAll");
    EXPECT_EQ(captions(), (QStringList{"Relay Output 1", "Relay Output 2", "Relay Output 3"}));
    EXPECT_EQ(blockWindow("Relay Output 2"), two);  // brought forward, not loaded again
    EXPECT_EQ(activeBlock()->windowTitle(), "Relay Output 3");
    EXPECT_EQ(blockWindow("Relay Output 1")->model().rowTag(0), 69);
    EXPECT_EQ(blockWindow("Relay Output 3")->model().rowTag(0), 71);
    // Had window 2 been loaded again, its rows would be polled a second time and tag 70's ReadFlag
    // would have grown.
    EXPECT_EQ(at(70).ReadFlag, withTwo[70]);

    // Each All entry leaves its last window active, so after thresholds A and B and analog outputs
    // 1 and 2 the active window is Analog Output 2; the numbered threshold entry then brings A
    // forward instead of opening a ninth window.
    trigger("mnuBlockMiscThresholdAll");
    trigger("mnuBlockAnalogOutputsAll");
    EXPECT_EQ(activeBlock()->windowTitle(), "Analog Output 2");
    trigger("mnuBlockMiscThreshold(0)");
    EXPECT_EQ(activeBlock()->windowTitle(), "Threshold A");
    EXPECT_EQ(activeBlock()->model().rowTag(0), 177);
    EXPECT_EQ(blockWindow("Threshold B")->model().rowTag(0), 183);
    EXPECT_EQ(blockWindow("Analog Output 2")->model().rowTag(0), 82);
    trigger("mnuBlockFreqDigOutput");
    trigger("mnuBlockFreqDigOutput");
    // Three relay, two threshold and two analog windows plus one Frequency/Digital window: the
    // second trigger of that entry adds nothing.
    EXPECT_EQ(captions().size(), 8);
    EXPECT_EQ(activeBlock()->windowTitle(), "Frequency/Digital Output");

    closeAll();
    EXPECT_TRUE(captions().empty());
    // Every window's polls are released on close, so the whole table returns to its flags from
    // before the test.
    EXPECT_EQ(readFlags(), before);
}

TEST_F(OutputWindowsUiTest, HelpShowsEachWindowsTopic)
{
    const std::pair<const char*, const char*> cases[] = {
        {"mnuBlockMiscThreshold(1)", "Thresholds.htm"},
        {"mnuBlockRelayOutput(3)", "Relay Outputs.htm"},
        {"mnuBlockAnalogOutput(1)", "Analog Outputs.htm"},
        {"mnuBlockFreqDigOutput", "Frequency Digital Output.htm"},
        {"mnuBlockSetpointS", "Setpoints.htm"},
        {"mnuBlockSetpointSum", "Setpoint Sum.htm"},
        {"mnuBlockVloop", "Velocity Loop.htm"},
        {"mnuBlockZeroSpeed", "Zero Speed.htm"},
        {"mnuBlockFieldCrossover", "Field Crossover.htm"},
    };
    for (const auto& [entry, topic] : cases) {
        SCOPED_TRACE(entry);
        // Cleared on every pass, so a size of 1 proves that this click alone asked for exactly one
        // topic.
        help.shown.clear();
        trigger(entry);
        // The entry just triggered leaves its own window active, whether it was opened now or
        // brought forward.
        BlockWindow* w = activeBlock();
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w->button(ButtonKind::Help), Qt::LeftButton);
        ASSERT_EQ(help.shown.size(), 1u);
        EXPECT_EQ(help.shown[0].second, topic);
    }
}

TEST_F(OutputWindowsUiTest, TheIoButtonHandsTheWizardItsOutput)
{
    // mode is written to tag 90 before the window is opened; args is the WizardIOArgs expected in
    // the state at the moment the wizard would open. In this table only the Frequency/Digital rows
    // vary the last field, and it equals mode there.
    struct Case {
        const char* entry;
        const char* caption;
        std::int32_t mode;
        IOWizardArgs args;
    };
    const Case cases[] = {
        {"mnuBlockRelayOutput(1)", "Relay Output 1", 1, {1, 2, 0, 0}},
        {"mnuBlockRelayOutput(3)", "Relay Output 3", 1, {1, 2, 2, 0}},
        {"mnuBlockAnalogOutput(2)", "Analog Output 2", 1, {1, 0, 1, 0}},
        {"mnuBlockFreqDigOutput", "Frequency/Digital Output", 0, {1, 1, 0, 0}},
        {"mnuBlockFreqDigOutput", "Frequency/Digital Output", 1, {1, 1, 0, 1}},
        {"mnuBlockFreqDigOutput", "Frequency/Digital Output", 3, {1, 1, 0, 3}},
    };
    // Thresholds have no I/O button.
    EXPECT_EQ(open("mnuBlockMiscThreshold(0)", "Threshold A")->button(ButtonKind::IOTutorel), nullptr);

    // The opener is replaced by a lambda that copies state.WizardIOArgs when the wizard would
    // open, so the arguments are seen as the button left them; runs counts the openings.
    IOWizardArgs seen{};
    int runs = 0;
    window->windows().setDialogOpener("FormWizardIO", [&] {
        seen = state.WizardIOArgs;
        ++runs;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.caption).arg(c.mode).toStdString());
        // Zeroed on each pass, so arguments left by an earlier case cannot pass for this one.
        state.WizardIOArgs = {0, 0, 0, 0};
        at(90).Value = c.mode;
        BlockWindow* w = open(c.entry, c.caption);
        ASSERT_NE(w, nullptr);
        QPushButton* button = w->button(ButtonKind::IOTutorel);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "I/O Tutorel...");
        EXPECT_EQ(button->toolTip(), "Start I/O Tutorel");
        ASSERT_TRUE(button->isEnabled());
        const int before = runs;
        QTest::mouseClick(button, Qt::LeftButton);
        // Exactly one wizard opening per click.
        EXPECT_EQ(runs, before + 1);
        EXPECT_EQ(seen, c.args);
    }
}

TEST_F(OutputWindowsUiTest, TheRelayBladeIsPaintedOnTheContactItsStatusNames)
{
    BlockWindow* w = open("mnuBlockRelayOutput(1)", "Relay Output 1");
    ASSERT_NE(w, nullptr);
    // A little below the blade's free end (Y 1440), on the line from the pivot (6360, 2160).
    const int probeY = 1560;
    // Interpolates along the line from the pivot to a blade end (x2, 1440) at y 1560, which is
    // 600/720 of the way: bladeX(6480) = 6360 + 120·600/720 = 6460 and bladeX(6240) = 6260.
    auto bladeX = [probeY](int x2) { return 6360 + (x2 - 6360) * (2160 - probeY) / (2160 - 1440); };
    EXPECT_TRUE(inkAt(w, bladeX(6480), probeY));  // released in the design
    EXPECT_FALSE(inkAt(w, bladeX(6240), probeY));
    // Tag 165 at 1 moves the blade to the other contact, and back to 0 restores the design; each
    // change is only checked after refresh() repaints.
    at(165).Value = 1;
    w->refresh();
    EXPECT_TRUE(inkAt(w, bladeX(6240), probeY));
    EXPECT_FALSE(inkAt(w, bladeX(6480), probeY));
    at(165).Value = 0;
    w->refresh();
    EXPECT_TRUE(inkAt(w, bladeX(6480), probeY));
    EXPECT_FALSE(inkAt(w, bladeX(6240), probeY));
}

TEST_F(OutputWindowsUiTest, TheThresholdSwitchIsPaintedOnAndOff)
{
    BlockWindow* w = open("mnuBlockMiscThreshold(1)", "Threshold B");
    ASSERT_NE(w, nullptr);
    // With tags 184 and 185 at 100 and 10, tag 183 at -150 shows ON and at 90 shows OFF; before
    // 183 is set, the preset table's own value shows OFF.
    at(184).Value = 100;
    at(185).Value = 10;
    // On the blade between the pivot (4920, 480) and its end at x 4440: y 300 when ON, 675 OFF.
    const int probeX = 4560;
    // At x 4560 the probe lies 360/480 of the way from the pivot, so ON probes y 480 − 180·3/4 =
    // 345 and OFF probes 480 + 195·360/480 = 626, truncated by integer division.
    auto bladeY = [probeX](int y2) { return 480 + (y2 - 480) * (4920 - probeX) / (4920 - 4440); };
    auto on = [&] { return inkAt(w, probeX, bladeY(300)); };
    auto off = [&] { return inkAt(w, probeX, bladeY(675)); };
    EXPECT_TRUE(off());
    EXPECT_FALSE(on());
    at(183).Value = -150;
    w->refresh();
    EXPECT_TRUE(on());
    EXPECT_FALSE(off());
    at(183).Value = 90;
    w->refresh();
    EXPECT_TRUE(off());
    EXPECT_FALSE(on());
}

TEST_F(OutputWindowsUiTest, TheSetpointsSelectorBladeEndsAtTheSelectedReference)
{
    at(5).Value = 0;  // digital inputs 5 and 6 no longer write the select bits
    at(6).Value = 0;
    BlockWindow* w = open("mnuBlockSetpointS", "Setpoints");
    ASSERT_NE(w, nullptr);
    // Blade ends (frame 3480, 1200): Reference 0 to 3.
    const QPoint ends[] = {{3840, 1320}, {3720, 1680}, {3720, 2040}, {3840, 2400}};
    // A point on the blade a quarter of the way back from its end towards the pivot (4200, 1860).
    auto nearEnd = [](QPoint end) { return QPoint(end.x() + (4200 - end.x()) / 4, end.y() + (1860 - end.y()) / 4); };
    // True only when the end for the selection has ink and the other three do not; nearEnd(3840,
    // 1320), for example, probes (3930, 1455).
    auto shows = [&](int selection) {
        for (int other = 0; other < 4; ++other) {
            const QPoint p = nearEnd(ends[other]);
            if (inkAt(w, p.x(), p.y()) != (other == selection))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(shows(0));  // the design
    // Tag 215 weighs 2 and tag 216 weighs 1, and a 2 in tag 215 selects like a 1: (2, 1) still
    // shows Reference 3.
    for (const auto& [msb, lsb, selection] : {std::tuple{0, 1, 1}, std::tuple{1, 0, 2}, std::tuple{1, 1, 3},
                                              std::tuple{2, 1, 3}, std::tuple{0, 0, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(msb).arg(lsb).toStdString());
        at(215).Value = msb;
        at(216).Value = lsb;
        w->refresh();
        EXPECT_TRUE(shows(selection));
    }

    // A double click on the selector steps it once: the press acts, the double click adds
    // nothing. Qt delivers a double click as a click followed by a double-click event.
    const QPoint centre((3480 + 975 / 2) / 15, (1200 + 1335 / 2) / 15);
    QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, centre);
    // The loop left both select tags at 0, so the single step lands on Reference 1, with tag 215
    // at 0 and tag 216 at 1.
    EXPECT_EQ(at(215).Value, 0);
    EXPECT_EQ(at(216).Value, 1);
    w->refresh();
    EXPECT_TRUE(shows(1));
}

}  // namespace
}  // namespace vantrel::test
