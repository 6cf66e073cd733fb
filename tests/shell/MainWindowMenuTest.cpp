// The whole menu tree of the main window, entry by entry: names, captions, shortcuts and the
// enabled state offline and online, with and without the commands and windows connected.
#include "shell/MainWindow.h"

#include "model/ModelFixture.h"
#include "shell/TestWindows.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// One expected menu entry, in the order that walk visits the menu bar.
struct Row {
    // Nesting level: 0 for the menu bar titles, one more for each submenu.
    int depth;
    // Expected objectName of the action.
    const char* name;
    // Expected text with its & mnemonic, or "-" for a separator.
    const char* caption;
    const char* shortcut;  // "" none
    const char* needs;     // "" nothing, "C" a command, otherwise the window's opener
    char state;            // 'e' enabled, 'f' offline only, 'n' online only
};

// clang-format off
const Row kExpected[] = {
    {0, "mnuFile", "&File", "", "", 'e'},
    {1, "mnuFileNew", "&New", "Ctrl+N", "C", 'f'},
    {1, "mnuFileOpen", "&Open...", "Ctrl+O", "C", 'e'},
    {1, "mnuFileSave(0)", "&Save", "Ctrl+S", "C", 'e'},
    {1, "mnuFileSave(1)", "Save &As...", "", "C", 'e'},
    {1, "mnuFileSeparator(0)", "-", "", "", 'e'},
    {1, "mnuFileRead", "&Read Settings from Drive", "", "C", 'f'},
    {1, "mnuFileWrite", "&Write Settings to Drive", "", "C", 'f'},
    {1, "mnuSettingsSeparator", "-", "", "", 'e'},
    {1, "mnuFileNotes", "No&tes", "", "C", 'e'},
    {1, "mnuPrintSeparator", "-", "", "", 'e'},
    {1, "mnuFilePrint", "&Print...", "Ctrl+P", "C", 'e'},
    {1, "mnuExitSeparator", "-", "", "", 'e'},
    {1, "mnuFileExit", "E&xit", "", "", 'e'},
    {0, "mnuOptions", "&Options", "", "", 'e'},
    {1, "mnuOptionsCommunications", "&Communications", "", "C", 'e'},
    {1, "mnuOptionsColorSettings", "Color &Settings", "", "", 'e'},
    {1, "mnuOptionsShowTipsonStartup", "Show Tips on Startup", "", "", 'e'},
    {0, "mnuBlock", "&Blocks", "", "", 'e'},
    {1, "mnuBlockAccelDecel", "&Accel/Decel", "", "FormAccelDecel", 'e'},
    {1, "mnuBlockApplications", "Applicatio&ns", "", "", 'e'},
    {2, "mnuBlockAuxPI", "A&ux PI Loop", "", "FormAuxPI", 'e'},
    {2, "mnuBlockWSCalc", "&Winder Speed Calculator", "", "FormWinderSpeedCalculator", 'e'},
    {1, "mnuBlockCalibration", "&Calibration", "", "FormCalibration", 'e'},
    {1, "mnuBlockCloop", "Cu&rrent Loop", "", "FormCurrentLoop", 'e'},
    {1, "mnuBlockDiagnostics", "&Diagnostics", "", "FormDiagnostics", 'e'},
    {1, "mnuBlockFaultLog", "&Fault Log", "", "FormFaultLog", 'e'},
    {1, "mnuBlockFaultLogic", "Fault Lo&gic", "", "FormFaultLogic", 'e'},
    {1, "mnuBlockFieldCrossover", "Fie&ld Crossover", "", "FormFieldCrossover", 'e'},
    {1, "mnuBlockFloop", "Field Loo&p", "", "FormFieldLoop", 'e'},
    {1, "mnuBlockInputs", "&Inputs", "", "", 'e'},
    {2, "mnuBlockAnalogInputs", "&Analog Inputs", "", "", 'e'},
    {3, "mnuBlockAnalogInputsAll", "&All", "", "FormAnalogInputs", 'e'},
    {3, "mnuBlockAnalogInput(1)", "Analog Input &1", "", "FormAnalogInputs", 'e'},
    {3, "mnuBlockAnalogInput(2)", "Analog Input &2", "", "FormAnalogInputs", 'e'},
    {3, "mnuBlockAnalogInput(3)", "Analog Input &3", "", "FormAnalogInputs", 'e'},
    {3, "mnuBlockAnalogInput(4)", "Analog Input &4", "", "FormAnalogInputs", 'e'},
    {3, "mnuBlockAnalogInput(5)", "Analog Input &5", "", "FormAnalogInputs", 'e'},
    {2, "mnuBlockDigitalInputs", "&Digital Inputs", "", "", 'e'},
    {3, "mnuBlockDigitalInputsAll", "&All", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(1)", "Digital Input &1", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(2)", "Digital Input &2", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(3)", "Digital Input &3", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(4)", "Digital Input &4", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(5)", "Digital Input &5", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(6)", "Digital Input &6", "", "FormDigitalInputs", 'e'},
    {3, "mnuBlockDigitalInput(7)", "Digital Input &7", "", "FormDigitalInputs", 'e'},
    {2, "mnuBlockFreqInput", "&Frequency Input", "", "FormFreqInput", 'e'},
    {1, "mnuBlockMisc", "&Miscellaneous", "", "", 'e'},
    {2, "mnuBlockAuxillary", "&Auxillary", "", "FormAux", 'e'},
    {2, "mnuBlockDateTime", "&Date/Time", "", "FormDateTime", 'e'},
    {2, "mnuBlockInternalLinks", "&Internal Links", "", "FormInternalLinks", 'e'},
    {2, "mnuBlockMinMax", "&Min/Max", "", "FormMinMax", 'e'},
    {2, "mnuBlockMOP", "M&OP", "", "FormMOP", 'e'},
    {2, "mnuBlockSystem", "&System", "", "FormSystem", 'e'},
    {2, "mnuBlockTimer", "&Timer", "", "FormTimer", 'e'},
    {2, "mnuBlockthresholds", "T&hresholds", "", "", 'e'},
    {3, "mnuBlockMiscThresholdAll", "A&ll", "", "FormThresholds", 'e'},
    {3, "mnuBlockMiscThreshold(0)", "Threshold &A", "", "FormThresholds", 'e'},
    {3, "mnuBlockMiscThreshold(1)", "Threshold &B", "", "FormThresholds", 'e'},
    {1, "mnuBlockOutputs", "&Outputs", "", "", 'e'},
    {2, "mnuBlockAnalogOut", "&Analog Outputs", "", "", 'e'},
    {3, "mnuBlockAnalogOutputsAll", "&All", "", "FormAnalogOutputs", 'e'},
    {3, "mnuBlockAnalogOutput(1)", "Analog Output &1", "", "FormAnalogOutputs", 'e'},
    {3, "mnuBlockAnalogOutput(2)", "Analog Output &2", "", "FormAnalogOutputs", 'e'},
    {2, "mnuBlockFreqDigOutput", "&Frequency/Digital Output", "", "FormFreqDigOutput", 'e'},
    {2, "mnuBlockRelayOutputs", "&Relay Outputs", "", "", 'e'},
    {3, "mnuBlockRelayOutputsAll", "&All", "", "FormRelayOutputs", 'e'},
    {3, "mnuBlockRelayOutput(1)", "Relay Output &1", "", "FormRelayOutputs", 'e'},
    {3, "mnuBlockRelayOutput(2)", "Relay Output &2", "", "FormRelayOutputs", 'e'},
    {3, "mnuBlockRelayOutput(3)", "Relay Output &3", "", "FormRelayOutputs", 'e'},
    {1, "mnuBlockSetpointS", "&Setpoints", "", "FormSetpoints", 'e'},
    {1, "mnuBlockSetpointSum", "Se&tpoint Sum", "", "FormSetpointSum", 'e'},
    {1, "mnuBlockStartStopLogic", "Start/Stop Log&ic", "", "FormStartStopLogic", 'e'},
    {1, "mnuBlockVloop", "&Velocity Loop", "", "FormVelocityLoop", 'e'},
    {1, "mnuBlockZeroSpeed", "&Zero Speed Logic", "", "FormZeroSpeedLogic", 'e'},
    {1, "mnuViewSeparator", "-", "", "", 'e'},
    {1, "mnuBlockCustom", "C&ustom", "", "FormCustom", 'e'},
    {0, "mnuTools", "&Tools", "", "", 'e'},
    {1, "mnuToolsOnline", "&Online", "", "C", 'e'},
    {1, "mnuToolsSelectModel", "&Select Drive Model...", "", "", 'f'},
    {1, "mnuListParameters(0)", "List &All Parameters", "", "FormViewParameters", 'e'},
    {1, "mnuListParameters(1)", "List Parameters &Changed from Defaults...", "", "FormViewParameters", 'e'},
    {1, "mnuToolsCompare", "Co&mpare...", "", "FormCompare", 'e'},
    {1, "mnuToolsChangeJournal", "Change &Journal...", "", "FormChangeJournal", 'e'},
    {1, "mnuToolsSeparator", "-", "", "", 'e'},
    {1, "mnuToolsReInitDrive(1)", "Re-&Initialize Drive", "", "C", 'n'},
    {1, "mnuToolsReInitDrive(2)", "&Reset Drive", "", "C", 'n'},
    {1, "mnuToolsLoadDrive", "&Load Drive Parameters from EE", "", "C", 'n'},
    {1, "mnuToolsSaveDrive", "S&ave Drive Parameters to EE", "", "C", 'n'},
    {1, "mnuToolsSeparator2", "-", "", "", 'e'},
    {1, "mnuToolsIOSimulator", "I/O Simulator", "", "FormIOSimulator", 'f'},
    {1, "mnuToolsVirtualOperator", "Virtual Operator", "", "FormVirtualOperator", 'e'},
    {1, "mnuToolsTrend", "&Trend...", "", "FormTrend", 'e'},
    {0, "mnuTutorels", "&Tutorels", "", "", 'e'},
    {1, "mnuTutorelsBasic", "&Basic Setup...", "", "FormWizardBasic", 'e'},
    {1, "mnuTutorelIO", "&Inputs/Outputs...", "", "FormWizardIO", 'e'},
    {0, "mnuDebug", "Debug", "", "", 'e'},
    {1, "mnuDebugDebug", "&Debug", "", "", 'e'},
    {1, "mnuDebugShowall", "&Show All", "", "", 'e'},
    {0, "mnuCheckout", "&Checkout", "", "", 'e'},
    {1, "mnuCheckoutCheckout", "&Checkout", "", "", 'e'},
    {0, "mnuWindow", "&Window", "", "", 'e'},
    {1, "mnuWindowCascade", "&Cascade", "", "", 'e'},
    {1, "mnuWindowTileHorizontal", "Tile &Horizontal", "", "", 'e'},
    {1, "mnuWindowTileVertical", "Tile &Vertical", "", "", 'e'},
    {1, "mnuWindowArrangeIcons", "&Arrange Icons", "", "", 'e'},
    {1, "mnuWindowSeparator", "-", "", "", 'e'},
    {1, "mnuWindowMinimizeAll", "&Minimize All", "", "", 'e'},
    {1, "mnuWindowRestoreAll", "&Restore All", "", "", 'e'},
    {1, "mnuWindowCloseAll", "C&lose All", "", "", 'e'},
    {0, "mnuHelp", "&Help", "", "", 'e'},
    {1, "mnuHelpContents", "&Contents", "", "C", 'e'},
    {1, "mnuHelpSearch", "&Search for Help On...", "", "C", 'e'},
    {1, "mnuVelmaroxWeb", "&Velmarox on the Web", "", "C", 'e'},
    {1, "mnuHelpZolteQelManual", "&Zolte Qel Manual", "", "C", 'e'},
    {1, "mnuHelpAbout", "&About...", "", "C", 'e'},
};
// clang-format on

struct Seen {
    // Nesting level at which walk found the action.
    int depth;
    QAction* action;
};

// Depth-first walk: each action is recorded before the contents of its submenu, so submenu entries
// follow their parent just as they do in kExpected. Separators are actions too and take their
// place in the list.
void walk(const QList<QAction*>& actions, int depth, std::vector<Seen>& out)
{
    for (QAction* a : actions) {
        out.push_back({depth, a});
        if (a->menu())
            walk(a->menu()->actions(), depth + 1, out);
    }
}

// Menu fixture; journal collects the TestWindow instances that connectEverything's openers create.
struct MainWindowMenuTest : ::testing::Test, ModelFixture {
    MainWindow window;
    WindowJournal journal;

    MainWindowMenuTest()
    {
        // The model is loaded and attached before any test, so the window can work out the enabled
        // state of its menu entries from it.
        start(driveLikeTable());
        window.attachModel(model);
    }
    // The whole menu tree, flattened in walk order.
    std::vector<Seen> tree()
    {
        std::vector<Seen> seen;
        walk(window.menuBar()->actions(), 0, seen);
        return seen;
    }
    // Gives every row its requirement: "C" rows get a no-op command under the row's name,
    // FormWizard names get a dialog opener, and other names get a window opener. Rows that share
    // an opener, such as the analog input rows, register the same name again.
    void connectEverything()
    {
        for (const Row& row : kExpected) {
            const QString needs = QString::fromLatin1(row.needs);
            if (needs == "C")
                window.setCommand(row.name, [] {});
            else if (needs.startsWith("FormWizard"))
                window.windows().setDialogOpener(needs, [] {});
            else if (!needs.isEmpty())
                window.windows().setWindowOpener(needs, [this, needs] { return new TestWindow(journal, needs); });
        }
    }
    // Sets the fake port's online flag, lets applyComStatus recompute the enabled states, and then
    // compares every entry with its row.
    void checkTree(bool online, bool connected)
    {
        fakes.online.online = online;
        window.applyComStatus();
        const std::vector<Seen> seen = tree();
        // The counts must match exactly, because rows and actions are paired by index; one extra
        // or missing entry would shift every later comparison.
        ASSERT_EQ(seen.size(), std::size(kExpected));
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const Row& row = kExpected[i];
            QAction* a = seen[i].action;
            SCOPED_TRACE(row.name);
            EXPECT_EQ(seen[i].depth, row.depth);
            EXPECT_EQ(a->objectName(), row.name);
            // A separator has no text, so it is compared as "-".
            EXPECT_EQ(a->isSeparator() ? QStringLiteral("-") : a->text(), row.caption);
            // An action without a shortcut yields an empty string, which matches "" in the table.
            EXPECT_EQ(a->shortcut().toString(), row.shortcut);
            // Every entry is visible until hideDeveloperMenus runs.
            EXPECT_TRUE(a->isVisible());
            const bool needsSomething = *row.needs != '\0';
            // 'e' always passes; otherwise the entry is enabled only when (state == 'n') equals
            // online. For 'f' online: false == true fails, so the entry is disabled; for 'f'
            // offline: false == false passes.
            const bool byState = row.state == 'e' || (row.state == 'n') == online;
            // Both conditions must hold. For example, mnuFileOpen ('e', needs "C") stays disabled
            // until its command is connected, and mnuFileNew ('f', "C") stays disabled while
            // online even when connected.
            EXPECT_EQ(a->isEnabled(), byState && (connected || !needsSomething));
        }
    }
};

TEST_F(MainWindowMenuTest, TreeOfflineAndOnlineWithNothingConnected)
{
    // With nothing connected, only rows that need nothing can be enabled, and then only in the
    // right port state.
    checkTree(false, false);
    checkTree(true, false);
}

TEST_F(MainWindowMenuTest, TreeOfflineAndOnlineWithEverythingConnected)
{
    connectEverything();
    checkTree(false, true);
    checkTree(true, true);
    // Going offline again must restore the offline-only entries that the online pass disabled.
    checkTree(false, true);
}

TEST_F(MainWindowMenuTest, CheckMarksFollowTheirOwners)
{
    // The tips item is checkable and starts checked; each trigger toggles it.
    QAction* tips = window.action("mnuOptionsShowTipsonStartup");
    ASSERT_TRUE(tips->isCheckable());
    EXPECT_TRUE(tips->isChecked());
    tips->trigger();
    EXPECT_FALSE(tips->isChecked());
    tips->trigger();
    EXPECT_TRUE(tips->isChecked());

    // The online mark shows the port state, also after a toggle that was cancelled.
    QAction* online = window.action("mnuToolsOnline");
    // The command only counts calls; the port stays offline, so the mark stays unchecked although
    // the user toggled it.
    int toggles = 0;
    window.setCommand("mnuToolsOnline", [&] { ++toggles; });
    online->trigger();
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(online->isChecked());
    // This command brings the fake port online, so after the trigger the mark checks and the
    // offline-only New entry disables; the trigger therefore applies the port state again.
    window.setCommand("mnuToolsOnline", [&] { fakes.online.online = true; });
    online->trigger();
    EXPECT_TRUE(online->isChecked());
    EXPECT_FALSE(window.action("mnuFileNew")->isEnabled());
}

TEST_F(MainWindowMenuTest, DeveloperMenusHideWithTheirItems)
{
    // The Debug and Checkout titles hide while the Window title stays visible.
    window.hideDeveloperMenus();
    EXPECT_FALSE(window.action("mnuDebug")->isVisible());
    EXPECT_FALSE(window.action("mnuCheckout")->isVisible());
    EXPECT_TRUE(window.action("mnuWindow")->isVisible());
}

}  // namespace
}  // namespace vantrel::test
