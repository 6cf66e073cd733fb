// The main window's own handlers over stand-in windows: the Blocks and Tools entries, the
// Basic Setup gate, the Virtual Operator question, the status panels and the Window menu.
#include "shell/MainWindow.h"

#include "model/ModelFixture.h"
#include "shell/TestWindows.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Each test gets a fresh main window on the fixture's model started from driveLikeTable(). Every
// form opener is swapped for a TestWindow that records its load in journal and reads
// window.FormArgument when it is created, so a test can see which argument each load was given.
// wizardRuns counts runs of the Basic Setup dialog.
struct MainWindowTest : ::testing::Test, ModelFixture {
    MainWindow window;
    WindowJournal journal;
    int wizardRuns = 0;

    MainWindowTest()
    {
        start(driveLikeTable());
        window.attachModel(model);
        window.resize(900, 700);
        window.show();
        auto& w = window.windows();
        // The extra true names thresholds by letter, so argument 1 loads "Threshold B", while
        // relay outputs keep digits, so argument 2 loads "Relay Output 2".
        w.setWindowOpener("FormThresholds", [this] { return numberedWindow(journal, "Threshold ", window.FormArgument, true); });
        w.setWindowOpener("FormRelayOutputs", [this] { return numberedWindow(journal, "Relay Output ", window.FormArgument); });
        w.setWindowOpener("FormViewParameters", [this] {
            return new TestWindow(journal, "Parameter List", window.FormArgument);
        });
        w.setWindowOpener("FormFreqDigOutput", [this] {
            return new TestWindow(journal, "Frequency/Digital Output", window.FormArgument);
        });
        w.setWindowOpener("FormVirtualOperator", [this] { return new TestWindow(journal, "Virtual Operator"); });
        w.setDialogOpener("FormWizardBasic", [this] {
            ++wizardRuns;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        });
    }
    // The override cursor is a stack held by the whole application, so a test that fails while the
    // hourglass is set would otherwise pass it on to the next test.
    ~MainWindowTest() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Fires the named QAction the same way a menu click does.
    void trigger(const char* entry) { window.action(entry)->trigger(); }
    // Returns the title of the widget inside the active MDI subwindow, or an empty string when no
    // child is active.
    QString activeCaption() const
    {
        QMdiSubWindow* active = window.mdiArea()->activeSubWindow();
        return active ? active->widget()->windowTitle() : QString();
    }
};

// Trace: Threshold(1) loads B and leaves the argument at 1. The All entry for relays then loads 1
// and 3 but not the open 2, and 3 ends up active. The All entry for thresholds loads only A, sets
// the argument to 0 even after 9 was written, and leaves the open B focused last.
TEST_F(MainWindowTest, NumberedEntriesAndTheirAllEntry)
{
    trigger("mnuBlockMiscThreshold(1)");
    EXPECT_EQ(journal.loads, QStringList{"Threshold B"});
    EXPECT_EQ(window.FormArgument, 1);
    trigger("mnuBlockRelayOutput(2)");
    trigger("mnuBlockRelayOutputsAll");
    EXPECT_EQ(journal.loads, (QStringList{"Threshold B", "Relay Output 2", "Relay Output 1", "Relay Output 3"}));
    EXPECT_EQ(activeCaption(), "Relay Output 3");
    window.FormArgument = 9;
    trigger("mnuBlockMiscThresholdAll");  // A opens, B is only focused
    EXPECT_EQ(journal.loads.last(), "Threshold A");
    EXPECT_EQ(window.FormArgument, 0);
    EXPECT_EQ(activeCaption(), "Threshold B");
}

// The second entry writes 0 to FormArgument, yet the open list is only raised, so it keeps the 1
// it read at its single load.
TEST_F(MainWindowTest, ListEntriesSetTheArgumentOnlyTheFirstLoadReadsIt)
{
    trigger("mnuListParameters(1)");
    trigger("mnuListParameters(0)");  // the open list comes to the front and keeps its view
    EXPECT_EQ(journal.loads, QStringList{"Parameter List"});
    EXPECT_EQ(window.FormArgument, 0);
    auto* list = static_cast<TestWindow*>(window.mdiArea()->subWindowList().front()->widget());
    EXPECT_EQ(list->argument(), 1);

    window.FormArgument = 5;  // the frequency/digital output reads whatever was written last
    trigger("mnuBlockFreqDigOutput");
    // The frequency/digital output entry leaves FormArgument as it found it.
    EXPECT_EQ(window.FormArgument, 5);
}

// An invalid model shows one exclamation box with only OK and does not run the wizard. A valid
// model runs the wizard once and shows no message. Messages and wizardRuns are reset on each pass,
// so the counts belong to one case only.
TEST_F(MainWindowTest, BasicSetupNeedsAValidModelAndNamesTheWayToOne)
{
    struct Case { std::int32_t model; bool online; const char* text; };
    const Case cases[] = {
        {0, false, "Invalid Drive Model. Choose a valid drive model under\r\nTools|Select Drive Model."},
        {11, true, "Invalid Drive Model. Verify CT ID board is correctly\r\ninstalled on Trigger Board and retry."},
        {3, false, nullptr},
        {23, true, nullptr},
    };
    for (const Case& c : cases) {
        fakes.messages.clear();
        wizardRuns = 0;
        // Writes straight into the model's record, so the handler reads this value without any
        // drive traffic.
        at(TagDriveModel).Value = c.model;
        fakes.online.online = c.online;
        trigger("mnuTutorelsBasic");
        if (c.text) {
            ASSERT_EQ(fakes.messages.shown().size(), 1u) << c.model;
            const RecordedMessage& m = fakes.messages.shown()[0];
            EXPECT_EQ(m.title, "Vantrel Tutorel");
            EXPECT_EQ(m.text, c.text);
            EXPECT_EQ(m.icon, MessageIcon::Exclamation);
            EXPECT_EQ(m.buttons, MessageButtons::Ok);
            EXPECT_EQ(wizardRuns, 0);
        } else {
            EXPECT_TRUE(fakes.messages.shown().empty()) << c.model;
            EXPECT_EQ(wizardRuns, 1);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the hourglass never stays
    }
}

// Answering No loads nothing and leaves the window list and the parameter count as they were. A
// Yes loads the panel once, and a second Yes only raises it. The panel is entry 1 of the window
// list and is a top-level window, not an MDI child.
TEST_F(MainWindowTest, VirtualOperatorAsksFirstAndOpensOnYesOnly)
{
    const std::vector<ParamRecord> before = state.Params;
    fakes.messages.answer(MessageResult::No);
    trigger("mnuToolsVirtualOperator");
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    const RecordedMessage& m = fakes.messages.shown()[0];
    EXPECT_EQ(m.title, "Unassign inputs?");
    EXPECT_EQ(m.text, "In order to use the virtual operator, all inputs must be unassigned!\r\n"
                      "Selecting Yes will automatically unassign all inputs. Select No if you do not wish to "
                      "continue.");
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);
    EXPECT_EQ(m.buttons, MessageButtons::YesNo);
    EXPECT_TRUE(journal.loads.isEmpty());
    EXPECT_EQ(window.windows().count(), 1);
    EXPECT_EQ(state.Params.size(), before.size());

    fakes.messages.answer(MessageResult::Yes);
    trigger("mnuToolsVirtualOperator");
    fakes.messages.answer(MessageResult::Yes);
    trigger("mnuToolsVirtualOperator");  // an open panel only comes to the front
    EXPECT_EQ(journal.loads, QStringList{"Virtual Operator"});
    EXPECT_EQ(window.windows().FindFormByCaption("Virtual Operator"), 1);
    EXPECT_TRUE(window.windows().at(1)->isWindow());
}

// On each tick, panel 2 shows the drive-state text only while online, and panel 3 always shows the
// model name. The emulation hook runs only while offline. For example, state 9 with model 40 gives
// an empty status and "Undefined".
TEST_F(MainWindowTest, TickShowsDriveStateOnlineAndTheModelAlways)
{
    int emulated = 0;
    window.setEmulationHook([&] { ++emulated; });
    struct Case { bool online; std::int32_t driveState; std::int32_t model; const char* status; const char* name; };
    const Case cases[] = {
        {true, 1, 3, "Run", "QZR060-000"},
        {true, 8, 27, "EStop", "QZN150-000"},
        {true, 9, 40, "", "Undefined"},     // no state text; a code beyond the table
        {false, 1, 0, "", "Undefined"},
        {false, 0, 17, "", "QZN020-000"},
    };
    for (const Case& c : cases) {
        emulated = 0;
        fakes.online.online = c.online;
        at(TagDriveState).Value = c.driveState;
        at(TagDriveModel).Value = c.model;
        window.emulationTick();
        EXPECT_EQ(window.panel(2)->text(), c.status) << c.driveState;
        EXPECT_EQ(window.panel(3)->text(), c.name) << c.model;
        EXPECT_EQ(emulated, c.online ? 0 : 1);
    }
    // The tick is driven by a timer named TimerEmulateQel that fires every 500 ms.
    EXPECT_EQ(window.emulationTimer()->objectName(), "TimerEmulateQel");
    EXPECT_EQ(window.emulationTimer()->interval(), 500);
}

// Panels 1 to 5 carry these object names, and panel 1 shows its own key until a state is applied.
// A double click on panel 1 runs the mnuToolsOnline command. The command set here flips the fake
// link and calls applyComStatus, which sets the panel text and the check on the action.
TEST_F(MainWindowTest, StatusBarPanelsAndTheDoubleClickOnPanelOne)
{
    const char* keys[] = {"ComStatus", "DriveStatus", "DriveModel", "Date", "Time"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(window.panel(i)->objectName(), keys[i - 1]);
    EXPECT_EQ(window.panel(1)->text(), "ComStatus");
    EXPECT_FALSE(window.panel(4)->text().isEmpty());

    int toggles = 0;
    window.setCommand("mnuToolsOnline", [&] {
        ++toggles;
        fakes.online.online = !fakes.online.online;
        window.applyComStatus();
    });
    QTest::mouseDClick(window.panel(1), Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(window.panel(1)->text(), "OnLine");
    EXPECT_TRUE(window.action("mnuToolsOnline")->isChecked());
    QTest::mouseDClick(window.panel(1), Qt::LeftButton);
    EXPECT_EQ(window.panel(1)->text(), "OffLine");

    // The port in use stands beside panel 1 while online, whole, and is gone offline.
    window.resize(900, 500);
    // The window is shown and exposed before any geometry is compared, so the status bar has been
    // laid out.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QLabel* port = window.portInUsePanel();
    EXPECT_TRUE(port->isHidden());
    window.showPortInUse(QStringLiteral("rfc2217://[fe80::1]:4001"));
    QApplication::processEvents();
    EXPECT_TRUE(port->isVisible());
    EXPECT_EQ(port->text(), QStringLiteral("rfc2217://[fe80::1]:4001"));
    EXPECT_GE(port->contentsRect().width(), port->fontMetrics().horizontalAdvance(port->text()));
    // Between panels 1 and 2.
    EXPECT_GT(port->geometry().left(), window.panel(1)->geometry().right());
    EXPECT_LT(port->geometry().right(), window.panel(2)->geometry().left());
    // When VANTREL_GRAB is set, a screenshot of the window is saved to the path it names.
    if (qEnvironmentVariableIsSet("VANTREL_GRAB"))
        window.grab().save(qEnvironmentVariable("VANTREL_GRAB"));
    window.showPortInUse(QString());
    EXPECT_TRUE(port->isHidden());
}

// Ten MDI children and one owned window that is not an MDI child are opened. The Window menu lists
// only the first nine, with an "&n " prefix, and each "&" in a caption is doubled so it is not
// read as a mnemonic. After the eight fixed entries come one separator and nine names, ten items
// in all.
TEST_F(MainWindowTest, WindowListNamesUpToNineChildrenAndChecksTheActiveOne)
{
    for (int i = 1; i <= 10; ++i)
        window.windows().addChild(new TestWindow(journal, QStringLiteral("Child & %1").arg(i)))->show();
    window.windows().addOwned(new TestWindow(journal, "Outside"));  // not an MDI child
    window.windows().focus(window.windows().at(3));

    QMenu* menu = window.menu("mnuWindow");
    for (int pass = 0; pass < 2; ++pass) {  // rebuilt, not appended, on every opening
        // Both passes must give exactly ten items; entries added again on each opening would break
        // the counts.
        emit menu->aboutToShow();
        QStringList texts;
        QString checked;
        const QList<QAction*> actions = menu->actions();
        for (qsizetype i = 8; i < actions.size(); ++i) {  // after the eight fixed entries
            texts.append(actions[i]->isSeparator() ? "-" : actions[i]->text());
            if (actions[i]->isChecked())
                checked = actions[i]->text();
        }
        EXPECT_EQ(texts.size(), 10);
        EXPECT_EQ(texts.first(), "-");
        EXPECT_EQ(texts[1], "&1 Child && 1");
        EXPECT_EQ(texts.last(), "&9 Child && 9");
        EXPECT_EQ(checked, "&3 Child && 3");
    }
    // Index 8 is the separator and index 9 is "&1", so index 10 is the second child.
    menu->actions().at(10)->trigger();  // "&2 ..."
    EXPECT_EQ(activeCaption(), "Child & 2");
}

// trigger() starts the dialog's modal loop. The zero-delay timer fires inside that loop, checks
// that the dialog is parented to the main window, and accepts it with Return. Accepting the
// default choice when starting from model 0 stores model 17 and rated current 36.
TEST_F(MainWindowTest, SelectDriveModelIsModalOwnedByTheMainWindowAndStoresTheChoice)
{
    at(TagDriveModel).Value = 0;
    QTimer::singleShot(0, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), "FormSelectDriveModel");
        EXPECT_EQ(dialog->parentWidget(), &window);
        QTest::keyClick(dialog, Qt::Key_Return);  // OK is the default button
    });
    trigger("mnuToolsSelectModel");
    EXPECT_EQ(at(TagDriveModel).Value, 17);
    EXPECT_EQ(at(TagRatedCurrent).Value, 36);
}

}  // namespace
}  // namespace vantrel::test
