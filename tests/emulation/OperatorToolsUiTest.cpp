// The operator tools offscreen, inside the real main window with the real registration: the
// Tools entries, the I/O simulator's controls and Qt's own signals, help and F1.
#include "emulation/ui/FormIOSimulator.h"
#include "emulation/ui/FormVirtualOperator.h"
#include "emulation/ui/FormVirtualOperatorSetup.h"
#include "emulation/VirtualOperatorSetupLogic.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "model/ValueText.h"
#include "shell/QtMessagePrompt.h"
#include "shell/QtWindowFinder.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "help/HelpTopics.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/ScrollBarParts.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace vantrel::test {
namespace {

// Each test gets a fresh model from ModelFixture (state, fakes and at()), a shown main window
// attached to it with the operator tools registered, and a RecordingHelp that keeps every help
// request as a caller and topic pair.
struct OperatorToolsUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    // As a member it is destroyed before the ModelFixture base, so the window never outlives the
    // model it is attached to.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    OperatorToolsUiTest()
    {
        // The shipped presets are loaded into the model before the window attaches to it.
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        // Adds the Tools entries that the tests below trigger by object name, such as
        // mnuToolsIOSimulator and mnuToolsVirtualOperator.
        registerOperatorTools(*window, model, help);
    }
    void goOnline(bool online)
    {
        // Only the fake's flag changes; applyComStatus makes the window read it again, and that is
        // what enables or disables the Tools entries.
        fakes.online.online = online;
        window->applyComStatus();
    }
    FormIOSimulator* simulator() const
    {
        // The simulator is an MDI child, so it is found through each sub-window's widget; nullptr
        // when none is open.
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* form = qobject_cast<FormIOSimulator*>(sub->widget()))
                return form;
        return nullptr;
    }
    FormIOSimulator* openSimulator()
    {
        // A second trigger does not add a second sub-window, as the first test checks, so this
        // returns the open one.
        window->action("mnuToolsIOSimulator")->trigger();
        return simulator();
    }
    FormVirtualOperator* panel() const
    {
        // The panel is a top-level window, not an MDI child; only a visible one counts, so a panel
        // that is closed but not yet deleted is not returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<FormVirtualOperator*>(w); form && form->isVisible())
                return form;
        return nullptr;
    }
    FormVirtualOperator* openPanel()
    {
        // The Tools entry first asks whether to unassign inputs; the fake prompt is primed with
        // Yes so that the panel opens.
        fakes.messages.answer(MessageResult::Yes);
        window->action("mnuToolsVirtualOperator")->trigger();
        return panel();
    }
    // Open and the active window, so that it has the keyboard.
    FormVirtualOperator* openActivePanel()
    {
        FormVirtualOperator* form = openPanel();
        // Key events and Tab focus go only to the active window, so keyboard tests must wait for
        // activation; nullptr when it never comes.
        return form && QTest::qWaitForWindowActive(form) ? form : nullptr;
    }
    // Tab pressed as the user does, from the control with the focus, until the target has it;
    // false when Tab never reaches it.
    static bool tabTo(QWidget* target)
    {
        // At most 40 presses, so a target outside the Tab chain ends the loop. With no focus
        // widget yet, Tab is sent to the target's window so the focus enters its chain.
        for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
            QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : target->window();
            QTest::keyClick(from, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }
    // Loads a parameter file that assigns Signal B to tag 100 and Digital B to tag 101, finding
    // the panel as the program does.
    void loadChannelsFromAFile();
    template <typename T>
    static T* child(QWidget* w, const QString& name)
    {
        // A missing child is reported by name as a non-fatal failure, and the lookup still returns
        // nullptr.
        T* found = w->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

TEST_F(OperatorToolsUiTest, TheSimulatorEntryOpensOneWindowAndOnlyOffline)
{
    QAction* entry = window->action("mnuToolsIOSimulator");
    ASSERT_NE(entry, nullptr);
    // Enabled offline only: after the window reads an online state the entry is disabled, and
    // going off line enables it again.
    EXPECT_TRUE(entry->isEnabled());
    goOnline(true);
    EXPECT_FALSE(entry->isEnabled());
    goOnline(false);

    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("I/O Simulator"));
    // The window opens at a fixed size, and its sub-window frame has no maximise button.
    EXPECT_EQ(form->size(), QSize(436, 342));
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Triggering again brings back the open window rather than adding one.
    openSimulator();
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    // The form refreshes itself every 500 ms while it is open.
    EXPECT_EQ(form->refreshTimer()->interval(), 500);
    EXPECT_TRUE(form->refreshTimer()->isActive());
}

TEST_F(OperatorToolsUiTest, InputsFollowTheOnlineStateAndTheListsStayEnabled)
{
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    // These controls set inputs and are disabled while on line; the two lists below only choose
    // which input is shown, so they stay enabled.
    const QStringList inputs = {QStringLiteral("HScrollAnalogInputStatus"), QStringLiteral("HScrollFreqInputStatus"),
                                QStringLiteral("OptionDigitalInputState(0)"),
                                QStringLiteral("OptionDigitalInputState(1)")};
    const QStringList lists = {QStringLiteral("ComboAnalogInput"), QStringLiteral("ComboDigitalInput")};
    for (const QString& name : inputs)
        EXPECT_TRUE(child<QWidget>(form, name)->isEnabled()) << name.toStdString();

    // A window opened offline stays open online.
    goOnline(true);
    // refresh is called directly instead of waiting for the 500 ms timer, so the check does not
    // depend on timing.
    form->refresh();
    for (const QString& name : inputs)
        EXPECT_FALSE(child<QWidget>(form, name)->isEnabled()) << name.toStdString();
    for (const QString& name : lists)
        EXPECT_TRUE(child<QWidget>(form, name)->isEnabled()) << name.toStdString();
    goOnline(false);
    form->refresh();
    for (const QString& name : inputs)
        EXPECT_TRUE(child<QWidget>(form, name)->isEnabled()) << name.toStdString();
}

TEST_F(OperatorToolsUiTest, SelectingAnotherAnalogInputNeverWritesThePreviousPosition)
{
    // Input 1 bipolar volts at the top of its range; input 2 unipolar current, low.
    at(33).Value = 1;
    // Tags 139 and 140 hold the positions of inputs 1 and 2, as the bar checks below show; the
    // other four tags give each input the kind named in the comment above.
    at(28).Value = 1;
    at(139).Value = 2047;
    at(34).Value = 0;
    at(29).Value = 0;
    at(140).Value = 7;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboAnalogInput"));
    auto* scroll = child<QScrollBar>(form, QStringLiteral("HScrollAnalogInputStatus"));
    // Five analog inputs; row 0 is shown first, at the stored 2047, with -10 V at the bar's low
    // end.
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Analog Input 1"));
    EXPECT_EQ(scroll->value(), 2047);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelMin"))->text(), QStringLiteral("-10 V"));

    // Choosing another input changes the bar's range and value to the new input's. Neither tag may
    // change: the bar's new value must not be stored into the input just left, nor the old
    // position into the new one.
    combo->setCurrentIndex(1);
    EXPECT_EQ(at(140).Value, 7);
    EXPECT_EQ(at(139).Value, 2047);
    // A unipolar input spans 0 to 4095; the bipolar input 1 reaches -2048 below.
    EXPECT_EQ(scroll->minimum(), 0);
    EXPECT_EQ(scroll->maximum(), 4095);
    EXPECT_EQ(scroll->value(), 7);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelMax"))->text(), QStringLiteral("20 mA"));

    // And back: input 2's position does not land in input 1 either.
    combo->setCurrentIndex(0);
    EXPECT_EQ(at(139).Value, 2047);
    EXPECT_EQ(at(140).Value, 7);

    // The user's scroll stores into the selected input, with its text.
    scroll->setValue(-2048);
    // A move made by the user does store: -2048 lands in tag 139 and reads -10.00 V.
    EXPECT_EQ(at(139).Value, -2048);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelAnalogInputStatus"))->text(), QStringLiteral("-10.00 V"));
}

TEST_F(OperatorToolsUiTest, DigitalOptionsShowAndStoreTheSelectedInput)
{
    // Row 1 of the list shows tag 133 and row 2 shows tag 134, as the writes below show; 1 checks
    // Closed and 0 checks Open.
    at(133).Value = 1;
    at(134).Value = 9;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboDigitalInput"));
    auto* open = child<QRadioButton>(form, QStringLiteral("OptionDigitalInputState(0)"));
    auto* closed = child<QRadioButton>(form, QStringLiteral("OptionDigitalInputState(1)"));
    // Seven digital inputs; row 0 shows Open at first.
    EXPECT_EQ(combo->count(), 7);
    EXPECT_TRUE(open->isChecked());

    combo->setCurrentIndex(1);
    EXPECT_TRUE(closed->isChecked());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(at(133).Value, 0);

    combo->setCurrentIndex(2);
    // Tag 134 holds 9, which is neither 0 nor 1, so neither option is checked and selecting the
    // row writes nothing.
    EXPECT_FALSE(open->isChecked());
    EXPECT_FALSE(closed->isChecked());
    EXPECT_EQ(at(134).Value, 9);
    QTest::mouseClick(closed, Qt::LeftButton);
    EXPECT_EQ(at(134).Value, 1);
    // Clicking on row 2 stores only into tag 134; row 1's tag keeps its 0.
    EXPECT_EQ(at(133).Value, 0);
}

TEST_F(OperatorToolsUiTest, FrequencyAndOutputsShowTheTable)
{
    // The frequency bar moves in steps of 10 Hz: the stored 125 shows as 12 steps on the bar and
    // is written back as 12 × 10 = 120 when the form opens.
    at(164).Value = 125;
    at(168).Value = 2048;
    at(90).Value = 0;
    at(170).Value = 1500;
    at(166).Value = 1;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(child<QScrollBar>(form, QStringLiteral("HScrollFreqInputStatus"))->value(), 12);
    EXPECT_EQ(at(164).Value, 120);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelFreqInputStatus"))->text(), QStringLiteral("120 Hz"));
    // The output texts follow the stored tags: 2048 in tag 168 with tag 90 at 0 reads 5.0 Volts,
    // 1500 in tag 170 reads 1500 Hz, and 1 in tag 166 shows relay 2 energized.
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelAnalogOutput(0)"))->text(), QStringLiteral("5.0 Volts"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelFreqDigOutput"))->text(), QStringLiteral("Output = 1500 Hz"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelRelayOutput(1)"))->text(),
              QStringLiteral("Output 2 = On (Energized)"));

    // 6000 steps × 10 stores 60000.
    child<QScrollBar>(form, QStringLiteral("HScrollFreqInputStatus"))->setValue(6000);
    EXPECT_EQ(at(164).Value, 60000);
}

TEST_F(OperatorToolsUiTest, HelpAndF1ShowTheSimulatorTopic)
{
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    // Help is asked for twice, once by the button and once by F1.
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandHelp")), Qt::LeftButton);
    // F1 reaches only a widget in the active window, and the simulator lives inside the main
    // window, so the main window is made active again after the Help click.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboAnalogInput"));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F1);
    // Both requests name the form as caller, not the combo that had the focus, and both name the
    // simulator topic.
    ASSERT_EQ(help.shown.size(), 2u);
    for (const auto& [caller, topic] : help.shown) {
        EXPECT_EQ(caller, form);
        EXPECT_EQ(topic, QString::fromLatin1(topic::IOSimulator));
    }
}

TEST_F(OperatorToolsUiTest, CloseKeepsTheStatusValues)
{
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    child<QScrollBar>(form, QStringLiteral("HScrollAnalogInputStatus"))->setValue(1234);
    // The sub-window goes away through the event loop, so the count is polled; the position set
    // before closing stays in the model.
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandClose")), Qt::LeftButton);
    QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(at(139).Value, 1234);
}

TEST_F(OperatorToolsUiTest, Screenshots)
{
    // A closed digital input, an energised relay and a set analog output, so that the picture
    // saved for review shows live values.
    at(133).Value = 1;
    at(166).Value = 1;
    at(168).Value = 2048;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    // The build supplies the folder; mkpath creates it when it is missing.
    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // The sub-window is grabbed, not the form alone, so that its frame is part of the picture.
    EXPECT_TRUE(form->parentWidget()->grab().save(folder.filePath(QStringLiteral("FormIOSimulator.png"))));
}

TEST_F(OperatorToolsUiTest, VirtualOperatorOpensOnYesOnceAndJoinsTheWindowCommands)
{
    QAction* entry = window->action("mnuToolsVirtualOperator");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    goOnline(true);
    // Unlike the simulator's entry, this one stays enabled while on line.
    EXPECT_TRUE(entry->isEnabled());
    goOnline(false);

    // Answering No opens nothing, after exactly one question with that title.
    fakes.messages.answer(MessageResult::No);
    entry->trigger();
    EXPECT_EQ(panel(), nullptr);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Unassign inputs?"));

    // Yes unassigns: tag 1, set here to 239, is cleared to 0 and tag 245 becomes 1, and the
    // title's trailing "*]" marks the model as changed.
    at(1).Value = 239;
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Virtual Operator"));
    // A top-level window parented to the main window, not an MDI child, with neither a minimise
    // nor a maximise button.
    EXPECT_EQ(form->parentWidget(), window.get());
    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->size(), QSize(595, 538));
    EXPECT_EQ(at(1).Value, 0);
    EXPECT_EQ(at(245).Value, 1);
    EXPECT_TRUE(fakes.title.last().endsWith(QStringLiteral("*]"))) << fakes.title.last().toStdString();

    // A second Yes brings the open panel forward without loading it again.
    at(1).Value = 239;
    EXPECT_EQ(openPanel(), form);
    EXPECT_EQ(at(1).Value, 239);
    // Counts every panel among the top-level widgets, hidden ones included, so a second hidden
    // panel would fail too.
    int panels = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        panels += qobject_cast<FormVirtualOperator*>(w) != nullptr;
    EXPECT_EQ(panels, 1);

    // The Window commands reach the panel although it is not an MDI child.
    window->action("mnuWindowMinimizeAll")->trigger();
    EXPECT_TRUE(form->isMinimized());
    window->action("mnuWindowRestoreAll")->trigger();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    // The Tools entry brings a minimised panel back too.
    window->action("mnuWindowMinimizeAll")->trigger();
    EXPECT_EQ(openPanel(), form);
    EXPECT_FALSE(form->isMinimized());
    // QPointer turns null once the panel is deleted; Close All deletes it through the event loop,
    // so QTRY_VERIFY polls.
    QPointer<FormVirtualOperator> watch(form);
    window->action("mnuWindowCloseAll")->trigger();
    QTRY_VERIFY(watch.isNull());
}

TEST_F(OperatorToolsUiTest, RunStopAndJogGateCloseAndJog)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    auto* close = child<QPushButton>(form, QStringLiteral("CommandClose"));
    auto* jog = child<QPushButton>(form, QStringLiteral("CommandJog"));
    // Run writes 1 to tag 239 and disables Close and Jog until Stop writes 0.
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandRun")), Qt::LeftButton);
    EXPECT_EQ(at(239).Value, 1);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(jog->isEnabled());
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandStop")), Qt::LeftButton);
    EXPECT_EQ(at(239).Value, 0);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_TRUE(jog->isEnabled());

    // Any button jogs.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // Jog drives tag 241: 1 while a button is held, 0 on its release, and Close is disabled
        // meanwhile.
        QTest::mousePress(jog, button);
        EXPECT_EQ(at(241).Value, 1);
        EXPECT_FALSE(close->isEnabled());
        QTest::mouseRelease(jog, button);
        EXPECT_EQ(at(241).Value, 0);
        EXPECT_TRUE(close->isEnabled());
    }

    // A release that cannot arrive: the panel loses activation while Jog is held.
    QTest::mousePress(jog, Qt::LeftButton);
    EXPECT_EQ(at(241).Value, 1);
    // Sent directly, this deactivation stands for the window losing activation with the button
    // still down; the panel ends the jog on it, so the late release that follows writes nothing
    // new.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(form, &deactivate);
    EXPECT_EQ(at(241).Value, 0);
    EXPECT_TRUE(close->isEnabled());
    QTest::mouseRelease(jog, Qt::LeftButton);
    EXPECT_EQ(at(241).Value, 0);
}

// Space on Jog jogs as a held mouse button does, and the button draws pressed exactly while the
// drive jogs: the key's repeats keep it going, its release or the focus leaving end it.
TEST_F(OperatorToolsUiTest, SpaceOnJogJogsWhileHeld)
{
    FormVirtualOperator* form = openActivePanel();
    ASSERT_NE(form, nullptr);
    auto* close = child<QPushButton>(form, QStringLiteral("CommandClose"));
    auto* jog = child<QPushButton>(form, QStringLiteral("CommandJog"));
    // The focus is reached by Tab, as a user reaches it, so that the panel's own focus handling
    // runs.
    ASSERT_TRUE(tabTo(jog));

    QTest::keyPress(jog, Qt::Key_Space);
    EXPECT_EQ(at(241).Value, 1);
    EXPECT_EQ(at(241).WriteFlag, 2);
    EXPECT_FALSE(close->isEnabled());
    EXPECT_TRUE(jog->isDown());
    // Held, the keyboard repeats the key: a release and a press, both marked as repeats.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(jog, &release);
        QApplication::sendEvent(jog, &press);
        EXPECT_EQ(at(241).Value, 1);
        EXPECT_FALSE(close->isEnabled());
    }
    QTest::keyRelease(jog, Qt::Key_Space);
    EXPECT_EQ(at(241).Value, 0);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(jog->isDown());

    // Tab while Space is held: the focus leaves (passing Close, disabled while Jog is held) and
    // the jog ends with it.
    QTest::keyPress(jog, Qt::Key_Space);
    EXPECT_EQ(at(241).Value, 1);
    // Tab goes to the widget that has the focus; the ASSERT makes sure the focus really left Jog
    // before the jog's end is checked.
    QTest::keyClick(jog, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), jog);
    EXPECT_EQ(at(241).Value, 0);
    EXPECT_TRUE(close->isEnabled());
    EXPECT_FALSE(jog->isDown());
}

// Return and Enter press the panel's button that has the keyboard, as Space does, reached by Tab:
// Setup... opens the setup dialog, Run runs and Stop stops the drive, a digital input switches,
// Help shows the topic, Jog jogs while the key is held, Close closes. A held key presses once: its
// repeats switch nothing and open nothing again.
TEST_F(OperatorToolsUiTest, ReturnPressesThePanelsFocusedButton)
{
    // Channel 7 is a digital input on tag 88 with Open 0 and Closed 1, so each press toggles its
    // Status between 0 and -1 and tag 88 between 0 and 1, as the rows expect.
    state.VirtualSettings[7] = VirtualSetting{88, 0, 1, 0};
    // Three auto-repeated release and press pairs, each sent to whichever widget has the focus at
    // that moment.
    const auto repeats = [](Qt::Key key) {
        for (int i = 0; i < 3; ++i) {
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral("\r"), true);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(QApplication::focusWidget(), &release);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    };
    // Counted by the single-shot timer set up in each pass of the loop.
    int setupsOpened = 0;
    // The rows run in order and share state: Stop follows Run, the second digital row turns back
    // what the first set, and Close comes last because it deletes the panel. Only Jog's two checks
    // differ, since only Jog ends on the release.
    const struct {
        const char* button;
        Qt::Key key;
        std::function<bool()> whileHeld;  // what the press did, checked with the key held
        std::function<bool()> released;   // and once it is released
    } rows[] = {
        {"CommandRun", Qt::Key_Return, [&] { return at(239).Value == 1; }, [&] { return at(239).Value == 1; }},
        {"CommandStop", Qt::Key_Enter, [&] { return at(239).Value == 0; }, [&] { return at(239).Value == 0; }},
        {"CommandDigital(7)", Qt::Key_Return, [&] { return state.VirtualSettings[7].Status == -1 && at(88).Value == 1; },
         [&] { return state.VirtualSettings[7].Status == -1; }},
        {"CommandDigital(7)", Qt::Key_Enter, [&] { return state.VirtualSettings[7].Status == 0 && at(88).Value == 0; },
         [&] { return state.VirtualSettings[7].Status == 0; }},
        {"CommandJog", Qt::Key_Return, [&] { return at(241).Value == 1; }, [&] { return at(241).Value == 0; }},
        {"CommandSetup", Qt::Key_Return, [&] { return setupsOpened == 1; }, [&] { return setupsOpened == 1; }},
        {"CommandHelp", Qt::Key_Return, [&] { return help.shown.size() == 1; }, [&] { return help.shown.size() == 1; }},
        {"CommandClose", Qt::Key_Return, [&] { return panel() == nullptr; }, [&] { return panel() == nullptr; }},
    };
    // A QPointer, so a panel deleted by Close reads as null instead of dangling.
    const QPointer<FormVirtualOperator> form = openActivePanel();
    ASSERT_FALSE(form.isNull());
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.button) + (row.key == Qt::Key_Return ? " Return" : " Enter"));
        ASSERT_FALSE(form.isNull());
        // The window system hands the keyboard back once a dialog closes; offscreen, the test does.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        ASSERT_TRUE(tabTo(child<QPushButton>(form, QString::fromLatin1(row.button))));
        // Cleared for each row, so the Help row sees exactly its own request.
        help.shown.clear();
        // The setup dialog, modal, counted and closed with Esc from inside its own loop.
        setupsOpened = 0;
        // The timer fires inside the setup dialog's modal loop, which the key press starts, so it
        // can find the dialog as the active modal widget and close it with Esc. For the other rows
        // it finds no dialog and does nothing.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<FormVirtualOperatorSetup*>(QApplication::activeModalWidget())) {
                ++setupsOpened;
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        QTest::keyPress(QApplication::focusWidget(), row.key);
        // qWaitFor runs the event loop for up to 2 s, so effects that arrive later, such as the
        // panel's deletion, can land.
        EXPECT_TRUE(QTest::qWaitFor(row.whileHeld, 2000));
        // After Close the focus is no longer on the panel; repeats and the release are then
        // skipped, because they would go to some other widget.
        const bool stillOnThePanel = form && form->isAncestorOf(QApplication::focusWidget());
        if (stillOnThePanel)
            repeats(row.key);
        EXPECT_TRUE(row.whileHeld());
        if (stillOnThePanel)
            QTest::keyRelease(QApplication::focusWidget(), row.key);
        EXPECT_TRUE(row.released());
    }
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
}

// The close box and Alt+F4 reach the panel as the window system's close request to its window.
// While Close is disabled (the drive runs, or Jog is held by the mouse or by Space) the panel
// refuses it and nothing is written; stopped, the same request closes it.
TEST_F(OperatorToolsUiTest, ThePanelRefusesTheWindowSystemsCloseWhileRunningOrJogging)
{
    FormVirtualOperator* form = openActivePanel();
    ASSERT_NE(form, nullptr);
    auto* run = child<QPushButton>(form, QStringLiteral("CommandRun"));
    auto* stop = child<QPushButton>(form, QStringLiteral("CommandStop"));
    auto* jog = child<QPushButton>(form, QStringLiteral("CommandJog"));
    auto* close = child<QPushButton>(form, QStringLiteral("CommandClose"));
    QPointer<FormVirtualOperator> watch(form);
    // Sent to the QWindow, as the window system sends a close box or Alt+F4, rather than calling
    // close() on the widget; the result is whether the panel accepted it.
    const auto closeRequest = [&] {
        QCloseEvent event;
        QApplication::sendEvent(form->windowHandle(), &event);
        return event.isAccepted();
    };

    // Three ways that disable Close; each one is ended before the next begins.
    const struct {
        const char* state;
        std::function<void()> begin, end;
    } states[] = {
        {"RUN", [&] { QTest::mouseClick(run, Qt::LeftButton); }, [&] { QTest::mouseClick(stop, Qt::LeftButton); }},
        {"JOG held by the mouse", [&] { QTest::mousePress(jog, Qt::LeftButton); },
         [&] { QTest::mouseRelease(jog, Qt::LeftButton); }},
        {"JOG held by Space",
         [&] {
             // An ASSERT in a lambda returns only from the lambda; the check on Close right after
             // begin() still stops the loop when Tab misses.
             ASSERT_TRUE(tabTo(jog));
             QTest::keyPress(jog, Qt::Key_Space);
         },
         [&] { QTest::keyRelease(jog, Qt::Key_Space); }},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        s.begin();
        ASSERT_FALSE(close->isEnabled());
        // A copy of every parameter, to show that the refused close wrote nothing.
        const auto before = state.Params;
        EXPECT_FALSE(closeRequest());
        // Lets any deletion that was posted run before checking that the panel survived.
        QCoreApplication::processEvents();
        ASSERT_FALSE(watch.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(close->isEnabled());
        for (std::size_t tag = 0; tag < before.size(); ++tag) {
            EXPECT_EQ(state.Params[tag].Value, before[tag].Value) << tag;
            EXPECT_EQ(state.Params[tag].WriteFlag, before[tag].WriteFlag) << tag;
        }
        s.end();
        EXPECT_TRUE(close->isEnabled());
        // Each end leaves both the run tag and the jog tag at 0, so the next state starts from a
        // stopped drive.
        EXPECT_EQ(at(239).Value, 0);
        EXPECT_EQ(at(241).Value, 0);
    }
    // Stopped, the same request is accepted and the panel is deleted.
    EXPECT_TRUE(closeRequest());
    QTRY_VERIFY(watch.isNull());
}

// Window > Close All and leaving the program close a running panel as they always did: closing
// writes nothing, so the drive runs on. Opened again, the panel shows it running.
TEST_F(OperatorToolsUiTest, CloseAllAndLeavingTheProgramCloseARunningPanelThatReopensRunning)
{
    const struct {
        const char* how;
        std::function<void()> close;
    } closings[] = {
        {"Window > Close All", [&] { window->action("mnuWindowCloseAll")->trigger(); }},
        {"leaving the program", [&] { window->close(); }},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        // Shown again on every pass, because the second way closes the main window.
        window->show();
        FormVirtualOperator* form = openPanel();
        ASSERT_NE(form, nullptr);
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandRun")), Qt::LeftButton);
        // The snapshot is taken after Run, so any difference would be a write made by closing; tag
        // 239 stays 1.
        const auto before = state.Params;
        QPointer<FormVirtualOperator> watch(form);
        closing.close();
        QTRY_VERIFY(watch.isNull());
        for (std::size_t tag = 0; tag < before.size(); ++tag) {
            EXPECT_EQ(state.Params[tag].Value, before[tag].Value) << tag;
            EXPECT_EQ(state.Params[tag].WriteFlag, before[tag].WriteFlag) << tag;
        }
        EXPECT_EQ(at(239).Value, 1);

        window->show();
        form = openPanel();
        // A reopened panel reads the running state: Close and Jog start disabled until Stop.
        ASSERT_NE(form, nullptr);
        auto* close = child<QPushButton>(form, QStringLiteral("CommandClose"));
        auto* jog = child<QPushButton>(form, QStringLiteral("CommandJog"));
        EXPECT_FALSE(close->isEnabled());
        EXPECT_FALSE(jog->isEnabled());
        QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandStop")), Qt::LeftButton);
        EXPECT_EQ(at(239).Value, 0);
        EXPECT_TRUE(close->isEnabled());
        EXPECT_TRUE(jog->isEnabled());
        // The stopped panel is closed before the next pass, so each pass opens a fresh one.
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(panel() == nullptr);
    }
}

// Every Tab stop of the panel shows that it has the keyboard: the control and a few pixels around
// it, grabbed with the focus Tabbed onto it and again once Tab has taken the focus on, differ.
// The panel with the focus on a few of them goes into the build tree for review.
TEST_F(OperatorToolsUiTest, EveryTabStopDrawsItsFocus)
{
    // A signal on channel 1 and a digital input on channel 7 are assigned; every listed stop,
    // assigned or not, must be reachable by Tab.
    state.VirtualSettings[1] = VirtualSetting{100, 0, 1000, 0};
    state.VirtualSettings[7] = VirtualSetting{88, 0, 0, 0};
    FormVirtualOperator* form = openActivePanel();
    ASSERT_NE(form, nullptr);
    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QStringList reviewed = {QStringLiteral("CommandJog"), QStringLiteral("CommandSetup"),
                                  QStringLiteral("VScrollSignal(1)"), QStringLiteral("CommandDigital(7)")};

    // In Tab order: six buttons, signal bars 0 to 5, then digital buttons 6 to 11.
    const char* const stops[] = {
        "CommandRun",       "CommandStop",       "CommandJog",        "CommandClose",      "CommandSetup",
        "CommandHelp",      "VScrollSignal(0)",  "VScrollSignal(1)",  "VScrollSignal(2)",  "VScrollSignal(3)",
        "VScrollSignal(4)", "VScrollSignal(5)",  "CommandDigital(6)", "CommandDigital(7)", "CommandDigital(8)",
        "CommandDigital(9)", "CommandDigital(10)", "CommandDigital(11)",
    };
    for (const char* name : stops) {
        SCOPED_TRACE(name);
        auto* control = child<QWidget>(form, QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(tabTo(control));
        // The control plus 3 pixels on every side, in panel coordinates, so a focus frame drawn
        // just outside the control is caught.
        const QRect around = QRect(control->mapTo(form, QPoint(0, 0)), control->size()).adjusted(-3, -3, 3, 3);
        const QImage focused = form->grab(around).toImage();
        if (reviewed.contains(QString::fromLatin1(name))) {
            const QString file = QStringLiteral("FormVirtualOperator-focus-%1.png")
                                     .arg(QString::fromLatin1(name).remove(QLatin1Char('(')).remove(QLatin1Char(')')));
            EXPECT_TRUE(form->grab().save(folder.filePath(file)));
        }
        // Tab moves the focus on, and the same area is grabbed again without it.
        QTest::keyClick(control, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), control);
        const QImage unfocused = form->grab(around).toImage();
        ASSERT_EQ(focused.size(), unfocused.size());
        int marked = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x) {
                const QColor a = focused.pixelColor(x, y);
                const QColor b = unfocused.pixelColor(x, y);
                // A pixel counts when any colour channel differs by more than 24 of 255, so faint
                // differences in edge smoothing are not counted.
                marked += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                    std::abs(a.blue() - b.blue())}) > 24;
            }
        // A mark a user sees: more than a few stray pixels.
        EXPECT_GE(marked, 40);
    }
}

TEST_F(OperatorToolsUiTest, TheChannelMenuOpensForTheColumnUnderThePointer)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    auto* frame = child<QWidget>(form, QStringLiteral("FrameSignal"));
    // x is in frame coordinates: 96 still falls in channel 0 and 97 already in channel 1, 576 is
    // the last pixel of channel 5, and 577 lies right of every column.
    struct Case {
        int x;  // pixels in the frame
        int channel;
    };
    for (const Case& c : {Case{96, 0}, Case{97, 1}, Case{300, 3}, Case{576, 5}}) {
        // 99 is no channel, so an unchanged value shows that no menu set it.
        window->FormArgument = 99;
        bool shown = false;
        // The menu runs its own popup loop, started by the press; the timer fires inside it,
        // checks for a single Properties entry and closes the menu so that mousePress returns.
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu->actions().size() == 1 && menu->actions()[0]->text() == QStringLiteral("Properties");
                menu->close();
            }
        });
        QTest::mousePress(frame, Qt::RightButton, {}, QPoint(c.x, 200));
        EXPECT_TRUE(shown) << c.x;
        EXPECT_EQ(window->FormArgument, c.channel) << c.x;
    }
    // Right of the last boundary: no menu.
    window->FormArgument = 99;
    QTest::mousePress(frame, Qt::RightButton, {}, QPoint(577, 200));
    EXPECT_EQ(window->FormArgument, 99);

    // A right-button release over a digital button opens it for that channel.
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            shown = true;
            menu->close();
        }
    });
    auto* digital = child<QPushButton>(form, QStringLiteral("CommandDigital(9)"));
    // On a digital button it is the right-button release, not the press, that opens the menu.
    QTest::mouseRelease(digital, Qt::RightButton);
    EXPECT_TRUE(shown);
    EXPECT_EQ(window->FormArgument, 9);
}

// The middle of a part of a scroll bar.
QPoint scrollBarPart(const QScrollBar* bar, QStyle::SubControl part)
{
    // The centre of an empty rectangle means nothing, so one is accepted only when the bar's range
    // is empty.
    const QRect rect = scrollBarPartRect(bar, part);
    // With Gain equal to Bias the thumb fills the trough.
    EXPECT_TRUE(!rect.isEmpty() || bar->minimum() == bar->maximum()) << part;
    return rect.center();
}

// What a user does to a scroll bar: its arrows and trough clicked, its wheel turned, its keys
// pressed while it has the focus.
enum class ScrollInput {
    UpArrow,
    DownArrow,
    PageAbove,
    PageBelow,
    WheelUp,
    WheelDown,
    UpKey,
    DownKey,
    PageUpKey,
    PageDownKey,
    HomeKey,
    EndKey,
};

void give(QScrollBar* bar, ScrollInput input)
{
    // One notch as Qt counts it (120 in angleDelta), sent straight to the bar at its centre, with
    // no pixel delta.
    const auto wheel = [bar](int delta) {
        const QPointF at = QRectF(bar->rect()).center();
        QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &event);
    };
    // The arrows and the trough are clicked at the middle of their part; the key inputs need the
    // bar to have the focus.
    switch (input) {
    case ScrollInput::UpArrow:
        QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarSubLine));
        break;
    case ScrollInput::DownArrow:
        QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarAddLine));
        break;
    case ScrollInput::PageAbove:
        QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarSubPage));
        break;
    case ScrollInput::PageBelow:
        QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarAddPage));
        break;
    case ScrollInput::WheelUp: wheel(120); break;
    case ScrollInput::WheelDown: wheel(-120); break;
    case ScrollInput::UpKey: QTest::keyClick(bar, Qt::Key_Up); break;
    case ScrollInput::DownKey: QTest::keyClick(bar, Qt::Key_Down); break;
    case ScrollInput::PageUpKey: QTest::keyClick(bar, Qt::Key_PageUp); break;
    case ScrollInput::PageDownKey: QTest::keyClick(bar, Qt::Key_PageDown); break;
    case ScrollInput::HomeKey: QTest::keyClick(bar, Qt::Key_Home); break;
    case ScrollInput::EndKey: QTest::keyClick(bar, Qt::Key_End); break;
    }
}

TEST_F(OperatorToolsUiTest, ASignalAssignedInTheDialogDrivesItsDestination)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    // The dialog is built directly for channel 2, parented to the panel and sharing its logic, so
    // it opens with that channel selected.
    FormVirtualOperatorSetup dialog(model, form->logic(), 2, &help, form);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Visual Operator Setup"));
    EXPECT_EQ(dialog.size(), QSize(452, 140));
    dialog.show();
    auto* apply = child<QPushButton>(&dialog, QStringLiteral("CommandApply"));
    // Apply stays disabled until something in the dialog changes.
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(child<QComboBox>(&dialog, QStringLiteral("ComboInput"))->currentIndex(), 2);

    // A percentage with two decimals from the shipped table: tag 48, -100.00 to 100.00.
    auto* destination = child<QComboBox>(&dialog, QStringLiteral("ComboDestination"));
    const int row = destination->findText(QStringLiteral("48 "), Qt::MatchStartsWith);
    ASSERT_GE(row, 0);
    destination->setCurrentIndex(row);
    EXPECT_TRUE(apply->isEnabled());
    auto* bias = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(0)"));
    auto* gain = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(1)"));
    bias->setText(QStringLiteral("0"));
    gain->setText(QStringLiteral("15"));
    // Apply stores without closing the dialog; the Gain is kept in hundredths for this two-decimal
    // percentage, so the 15 typed becomes 1500.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(state.VirtualSettings[2].Destination, 48);

    auto* bar = child<QScrollBar>(form, QStringLiteral("VScrollSignal(2)"));
    const std::int32_t top = state.VirtualSettings[2].GainClosed;
    ASSERT_EQ(top, 1500);
    // The thumb stays at position 0, the Bias, drawn at the bottom; Home takes it to the Gain at the top.
    EXPECT_EQ(at(48).Value, 0);
    EXPECT_GT(scrollBarPart(bar, QStyle::SC_ScrollBarSlider).y(), bar->height() / 2);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Focus given as if by Tab, so the keys below reach the bar.
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(at(48).Value, top);
    EXPECT_LT(scrollBarPart(bar, QStyle::SC_ScrollBarSlider).y(), bar->height() / 2);
    // The name is in the label as far as it fits, and whole in its tooltip.
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelInputName(2)"))->toolTip(), at(48).Name);
    // The value label shows the formatted value of the tag.
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelSignalValue(2)"))->text(),
              FormatParameterValue(top, at(48).Attributes));
}

// Every input of a signal bar moves the value towards the end it points at, up towards the
// value at the top (Gain), whichever of Gain and Bias is the larger, by the bar's own step.
TEST_F(OperatorToolsUiTest, SignalBarInputsMoveTheValueTowardsTheEndTheyPointAt)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    constexpr int kChannel = 1;
    constexpr int kTag = 48;  // a percentage with two decimals, -100.00 to 100.00
    constexpr std::int32_t kStart = 750;
    // A wheel notch moves Qt's scroll-lines setting times the single step, and the single step is
    // 1 here, as the arrow cases show.
    const int wheelStep = QApplication::wheelScrollLines();
    enum Towards { Top, Bottom };
    struct Case {
        ScrollInput input;
        const char* name;
        Towards towards;
        std::int32_t step;  // 0: all the way to that end
    };
    // Page moves are 150, a tenth of the 1500 span, which is what signalLargeChange gives for
    // these setups.
    const Case cases[] = {
        {ScrollInput::UpArrow, "up arrow", Top, 1},
        {ScrollInput::DownArrow, "down arrow", Bottom, 1},
        {ScrollInput::PageAbove, "click above the thumb", Top, 150},
        {ScrollInput::PageBelow, "click below the thumb", Bottom, 150},
        {ScrollInput::WheelUp, "wheel up", Top, wheelStep},
        {ScrollInput::WheelDown, "wheel down", Bottom, wheelStep},
        {ScrollInput::UpKey, "Up", Top, 1},
        {ScrollInput::DownKey, "Down", Bottom, 1},
        {ScrollInput::PageUpKey, "Page Up", Top, 150},
        {ScrollInput::PageDownKey, "Page Down", Bottom, 150},
        {ScrollInput::HomeKey, "Home", Top, 0},
        {ScrollInput::EndKey, "End", Bottom, 0},
    };
    struct Setup {
        std::int32_t bias;
        std::int32_t gain;
    };
    auto* bar = child<QScrollBar>(form, QStringLiteral("VScrollSignal(1)"));
    auto* label = child<QLabel>(form, QStringLiteral("LabelSignalValue(1)"));
    // Gain above Bias, Gain below Bias, and both equal; with both equal the range is empty and
    // every input must leave the value at 1500.
    for (const Setup setup : {Setup{0, 1500}, Setup{1500, 0}, Setup{1500, 1500}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", Bias " << setup.bias << ", Gain " << setup.gain);
            // As the setup dialog's Apply leaves it, with the thumb half-way.
            state.VirtualSettings[kChannel] = VirtualSetting{kTag, setup.bias, setup.gain, 0};
            // Range, large change and position are set as Apply leaves them; with 0 and 1500
            // either way round, 750 lies inside the range and the start is 750.
            form->logic().setSignalRange(kChannel, setup.gain, setup.bias, signalLargeChange(setup.bias, setup.gain));
            form->logic().setSignalPosition(kChannel, std::clamp(kStart, std::min(setup.bias, setup.gain),
                                                                 std::max(setup.bias, setup.gain)));
            // Read from the model, because setSignalPosition writes the position through to the
            // tag.
            const std::int32_t start = at(kTag).Value;
            bar->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(bar->hasFocus());

            give(bar, c.input);

            // Worked through: Bias 0, Gain 1500, start 750, click below the thumb: end 0 < 750, so
            // expected = max(0, 750 - 150) = 600. With both at 1500 every case expects 1500.
            const std::int32_t end = c.towards == Top ? setup.gain : setup.bias;
            std::int32_t expected = end;
            if (c.step != 0)
                expected = end > start ? std::min(end, start + c.step) : std::max(end, start - c.step);
            EXPECT_EQ(at(kTag).Value, expected);
            // The channel's Status follows the value the bar stored.
            EXPECT_EQ(state.VirtualSettings[kChannel].Status, expected);
            EXPECT_EQ(label->text().toStdString(), FormatParameterValue(expected, at(kTag).Attributes).toStdString());
        }
    }
}

// Dragging the thumb up moves the value towards the top's, as the other inputs do.
TEST_F(OperatorToolsUiTest, DraggingASignalThumbUpMovesTowardsTheTop)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    auto* bar = child<QScrollBar>(form, QStringLiteral("VScrollSignal(0)"));
    for (const auto& [bias, gain] : {std::pair{0, 1500}, std::pair{1500, 0}}) {
        SCOPED_TRACE(::testing::Message() << "Bias " << bias << ", Gain " << gain);
        state.VirtualSettings[0] = VirtualSetting{48, bias, gain, 0};
        form->logic().setSignalRange(0, gain, bias, signalLargeChange(bias, gain));
        // 750 sits half-way in both setups, leaving room to move either way.
        form->logic().setSignalPosition(0, 750);
        const QPoint thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
        // The thumb is dragged 40 pixels up. With Bias 1500 and Gain 0 the value must fall, so the
        // sign is flipped before comparing with 150.
        QTest::mouseMove(bar, thumb - QPoint(0, 40));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, thumb - QPoint(0, 40));
        const std::int32_t moved = at(48).Value - 750;
        EXPECT_GT(gain > bias ? moved : -moved, 150) << at(48).Value;
    }
}

TEST_F(OperatorToolsUiTest, DialogKeysFocusAndMessages)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    FormVirtualOperatorSetup dialog(model, form->logic(), 0, &help, form);
    dialog.show();
    // Makes the dialog the active window, so that focus and key events reach it.
    QApplication::setActiveWindow(&dialog);
    auto* bias = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(0)"));
    auto* gain = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(1)"));
    bias->setText(QStringLiteral("12"));
    gain->setText(QStringLiteral("34"));

    // Select-all on focus, by Tab and by a click.
    bias->setFocus();
    QTest::keyClick(bias, Qt::Key_Tab);
    // Polled, because the select-all on focus can arrive through the event loop.
    QTRY_COMPARE(gain->selectedText(), QStringLiteral("34"));
    QTest::mouseClick(bias, Qt::LeftButton);
    QTRY_COMPARE(bias->selectedText(), QStringLiteral("12"));

    // Enter presses nothing; Esc cancels.
    QTest::keyClick(bias, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // BiasOpen still 0 shows that Return did not press Apply.
    EXPECT_EQ(state.VirtualSettings[0].BiasOpen, 0);

    // A refused Apply puts the focus in the offending box.
    gain->setText(QStringLiteral("not a number"));
    // The Gain that is not a number is refused with a message, and the focus goes to the Gain box.
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("CommandApply")), Qt::LeftButton);
    ASSERT_FALSE(fakes.messages.shown().empty());
    EXPECT_EQ(fakes.messages.shown().back().text, QStringLiteral("Please enter a numerical value for the Gain."));
    QTRY_VERIFY(gain->hasFocus());

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    // Esc rejects the dialog and hides it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Reached by Tab, a button is pressed by Return as by Space: Apply stores what was typed, Help
// shows the dialog's topic, Cancel closes it.
TEST_F(OperatorToolsUiTest, ReturnPressesTheFocusedButtonOfTheSetupDialog)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    FormVirtualOperatorSetup dialog(model, form->logic(), 0, &help, form);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* bias = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(0)"));
    bias->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(bias->hasFocus());
    QTest::keyClicks(bias, QStringLiteral("12"));
    // At most 20 presses, always from the current focus widget; the Bias box has the focus when
    // the first search starts.
    auto tabTo = [&](const char* name) {
        QWidget* target = child<QPushButton>(&dialog, QString::fromLatin1(name));
        for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo("CommandApply"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(state.VirtualSettings[0].BiasOpen, 12);
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_TRUE(tabTo("CommandHelp"));
    help.shown.clear();
    // Keypad Enter carries KeypadModifier, as a real keyboard sends it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(help.shown.size(), 1u);
    EXPECT_EQ(help.shown[0],
              std::make_pair(static_cast<QWidget*>(&dialog), QString::fromLatin1(topic::VirtualOperatorSetup)));

    ASSERT_TRUE(tabTo("CommandCancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(OperatorToolsUiTest, ApplyEnablesOnAnyEntryAndCancelKeepsWhatApplyStored)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    // Channel 6 is a digital input, so its first box is labelled Open Value.
    FormVirtualOperatorSetup dialog(model, form->logic(), 6, &help, form);
    dialog.show();
    auto* apply = child<QPushButton>(&dialog, QStringLiteral("CommandApply"));
    auto* bias = child<QLineEdit>(&dialog, QStringLiteral("TextBiasGain(0)"));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(child<QLabel>(&dialog, QStringLiteral("LabelBiasGain(0)"))->text(), QStringLiteral("Open Value"));
    QTest::keyClicks(bias, QStringLiteral("7"));
    EXPECT_TRUE(apply->isEnabled());

    bias->setText(QStringLiteral("5"));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(state.VirtualSettings[6].BiasOpen, 5);
    // Typed after Apply and then cancelled: the 9 is dropped and the 5 that Apply stored stays.
    bias->setText(QStringLiteral("9"));
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("CommandCancel")), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(state.VirtualSettings[6].BiasOpen, 5);
}

TEST_F(OperatorToolsUiTest, DialogMessagesBelongToTheDialog)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    // The program's own prompt, owned by the main window.
    QtMessagePrompt prompt(window.get());
    // The program's real prompt replaces the fake, so a real QMessageBox appears; the fake is put
    // back after the click.
    fakes.seam.messages = &prompt;
    // Channel 1 already drives tag 8, so choosing tag 8 for channel 0 conflicts.
    state.VirtualSettings[1].Destination = 8;
    FormVirtualOperatorSetup dialog(model, form->logic(), 0, &help, form);
    dialog.show();
    auto* destination = child<QComboBox>(&dialog, QStringLiteral("ComboDestination"));
    destination->setCurrentIndex(destination->findText(QStringLiteral("8 "), Qt::MatchStartsWith));

    QWidget* owner = nullptr;
    QString text;
    // Runs inside the message box's modal loop; records the owner and text, then accepts the box
    // so the click returns.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            owner = box->parentWidget();
            text = box->text();
            box->accept();
        }
    });
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("CommandApply")), Qt::LeftButton);
    fakes.seam.messages = &fakes.messages;
    EXPECT_EQ(text, QStringLiteral("Conflict"));
    // The box is owned by the dialog, although the prompt was built with the main window.
    EXPECT_EQ(owner, &dialog);
}

TEST_F(OperatorToolsUiTest, HelpAndF1ShowThePanelAndDialogTopics)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandHelp")), Qt::LeftButton);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    auto* bar = child<QScrollBar>(form, QStringLiteral("VScrollSignal(0)"));
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_F1);
    FormVirtualOperatorSetup dialog(model, form->logic(), 0, &help, form);
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, QStringLiteral("CommandHelp")), Qt::LeftButton);
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* input = child<QComboBox>(&dialog, QStringLiteral("ComboInput"));
    input->setFocus();
    QTRY_VERIFY(input->hasFocus());
    QTest::keyClick(input, Qt::Key_F1);

    // In order: the panel's Help button, F1 with a signal bar focused, the dialog's Help button,
    // and F1 in the dialog. The caller is always the panel or the dialog, never the focused child.
    ASSERT_EQ(help.shown.size(), 4u);
    EXPECT_EQ(help.shown[0], std::make_pair(static_cast<QWidget*>(form), QString::fromLatin1(topic::VirtualOperator)));
    EXPECT_EQ(help.shown[1], std::make_pair(static_cast<QWidget*>(form), QString::fromLatin1(topic::VirtualOperator)));
    EXPECT_EQ(help.shown[2],
              std::make_pair(static_cast<QWidget*>(&dialog), QString::fromLatin1(topic::VirtualOperatorSetup)));
    EXPECT_EQ(help.shown[3],
              std::make_pair(static_cast<QWidget*>(&dialog), QString::fromLatin1(topic::VirtualOperatorSetup)));
}

// Also one that Window > Minimize All has taken off the screen: it is still open.
TEST_F(OperatorToolsUiTest, AFileLoadRelabelsTheOpenPanel)
{
    for (const bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "shown");
        FormVirtualOperator* form = openPanel();
        ASSERT_NE(form, nullptr);
        // All channels are cleared and the panel redrawn, so any labels afterwards come from the
        // load.
        state.VirtualSettings = VirtualSettingArray{};
        form->RefreshControls();
        if (minimised)
            window->action("mnuWindowMinimizeAll")->trigger();
        // The load goes through ParameterFiles, which finds the open panel itself, minimised or
        // not.
        loadChannelsFromAFile();
        EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelInputName(1)"))->toolTip(), at(100).Name);
        EXPECT_EQ(child<QPushButton>(form, QStringLiteral("CommandDigital(7)"))->toolTip(), at(101).Name);
        EXPECT_EQ(state.VirtualSettings[1].Destination, 100);
    }
}

void OperatorToolsUiTest::loadChannelsFromAFile()
{
    // The directory and its file are removed when the function returns, after the load has read
    // them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("panel.Qel"));
    ParameterFileContent content;
    // The file carries the current parameters, so only the channel assignments differ from the
    // model.
    content.Settings = state.Params;
    content.Notes = QStringLiteral(" ");
    VirtualSettingArray channels{};
    channels[1] = VirtualSetting{100, 0, 0, 0};
    channels[7] = VirtualSetting{101, 0, 0, 0};
    content.Channels = channels;
    // writeParameterFile returns nullopt on success and an error otherwise.
    ASSERT_EQ(writeParameterFile(path, content), std::nullopt);

    QtWindowFinder finder;
    // Only the window finder is supplied; it is how the load reaches the open panel.
    FileSeam seam{nullptr, &finder, nullptr, nullptr};
    ParameterFiles files(model, seam, dir.path());
    ASSERT_TRUE(files.LoadSettingsFromFile(path));
}

// The room a push button gives its caption, as its style lays it out.
QRect captionRoom(const QPushButton* button)
{
    // The option is set up from the button and its text, so the style works out the same contents
    // rectangle it uses when painting.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// Lines of text that fit a room: none wider, all of them together no taller.
::testing::AssertionResult linesFit(const QStringList& lines, const QFontMetrics& metrics, const QRect& room)
{
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            return ::testing::AssertionFailure() << '"' << line.toStdString() << "\" needs "
                                                 << metrics.horizontalAdvance(line) << " px, the room is "
                                                 << room.width();
    // The first line's height plus one line spacing for each further line: three lines at height
    // 16 with spacing 17 need 16 + 2 × 17 = 50 px.
    const int height = metrics.height() + static_cast<int>(lines.size() - 1) * metrics.lineSpacing();
    if (height > room.height())
        return ::testing::AssertionFailure() << lines.size() << " lines need " << height << " px, the room is "
                                             << room.height();
    return ::testing::AssertionSuccess();
}

// Every parameter the setup dialog offers shows its whole name on the panel, wrapped over lines
// of its column, in a signal's name label and a digital button's caption above its value.
TEST_F(OperatorToolsUiTest, EveryDestinationShowsItsWholeName)
{
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    auto* name = child<QLabel>(form, QStringLiteral("LabelInputName(2)"));
    auto* value = child<QLabel>(form, QStringLiteral("LabelSignalValue(2)"));
    auto* bar = child<QScrollBar>(form, QStringLiteral("VScrollSignal(2)"));
    auto* digital = child<QPushButton>(form, QStringLiteral("CommandDigital(8)"));
    // The name, the value and the bar must not overlap one another.
    EXPECT_FALSE(name->geometry().intersects(value->geometry()));
    EXPECT_FALSE(name->geometry().intersects(bar->geometry()));
    EXPECT_FALSE(value->geometry().intersects(bar->geometry()));
    // Inside their frames, clear of the frame's line and title.
    for (QWidget* w : std::initializer_list<QWidget*>{name, value, bar, digital}) {
        auto* frame = qobject_cast<QGroupBox*>(w->parentWidget());
        ASSERT_NE(frame, nullptr);
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The area inside the frame's line and below its title.
        const QRect contents =
            frame->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, frame);
        EXPECT_TRUE(contents.contains(w->geometry())) << w->objectName().toStdString();
    }

    int shown = 0;
    // Every writable tag from 1 to ParamsUB; read-only tags are skipped.
    for (int tag = 1; tag <= state.ParamsUB; ++tag) {
        if (at(tag).Attributes & AttrReadOnly)
            continue;
        SCOPED_TRACE(::testing::Message() << tag << " " << at(tag).Name.toStdString());
        state.VirtualSettings[2].Destination = static_cast<std::int16_t>(tag);
        state.VirtualSettings[8].Destination = static_cast<std::int16_t>(tag);
        // Recomputes both captions for the new destination.
        form->logic().AssignCaption(2);
        form->logic().AssignCaption(8);

        const QStringList nameLines = name->text().split(QLatin1Char('\n'));
        // Joined with spaces the lines give back the name, so wrapping only turns spaces into line
        // breaks and cuts nothing off.
        EXPECT_EQ(nameLines.join(QLatin1Char(' ')).toStdString(), at(tag).Name.toStdString());
        EXPECT_TRUE(linesFit(nameLines, name->fontMetrics(), name->contentsRect()));
        EXPECT_EQ(name->toolTip(), at(tag).Name);

        QStringList captionLines = digital->text().split(QLatin1Char('\n'));
        // The last line of a digital caption is "=" followed by the formatted value.
        const QString valueLine = captionLines.takeLast();
        EXPECT_EQ(captionLines.join(QLatin1Char(' ')).toStdString(), at(tag).Name.toStdString());
        EXPECT_EQ(valueLine, QLatin1Char('=') + FormatParameterValue(at(tag).Value, at(tag).Attributes));
        // The value line is added back, so the name lines and the value must fit in the caption
        // room together.
        EXPECT_TRUE(linesFit(captionLines << valueLine, digital->fontMetrics(), captionRoom(digital)));
        EXPECT_EQ(digital->toolTip(), at(tag).Name);
        ++shown;
    }
    // More than 200 names checked, so a loop that skipped most tags would fail.
    EXPECT_GT(shown, 200);
}

TEST_F(OperatorToolsUiTest, PanelScreenshots)
{
    // Some of the longest names among short ones.
    state.VirtualSettings[0] = VirtualSetting{91, 0, 1000, 0};
    state.VirtualSettings[1] = VirtualSetting{100, 0, 1000, 0};
    state.VirtualSettings[2] = VirtualSetting{65, 0, 1000, 0};
    state.VirtualSettings[3] = VirtualSetting{239, 0, 1, 0};
    state.VirtualSettings[6] = VirtualSetting{101, 0, 0, 0};
    state.VirtualSettings[7] = VirtualSetting{88, 0, 0, 0};
    state.VirtualSettings[8] = VirtualSetting{186, 0, 0, 0};
    FormVirtualOperator* form = openPanel();
    ASSERT_NE(form, nullptr);
    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(form->grab().save(folder.filePath(QStringLiteral("FormVirtualOperator.png"))));
    // The setup dialog for channel 1 is saved beside the panel's picture.
    FormVirtualOperatorSetup dialog(model, form->logic(), 1, &help, form);
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(folder.filePath(QStringLiteral("FormVirtualOperatorSetup.png"))));
}

}  // namespace
}  // namespace vantrel::test
