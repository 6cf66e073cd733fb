// The operator tools offscreen, inside the real main window with the real registration: the
// Tools entry, the I/O simulator's controls and Qt's own signals, help and F1.
#include "emulation/ui/FormIOSimulator.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "help/HelpTopics.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct OperatorToolsUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    OperatorToolsUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        registerOperatorTools(*window, model, help);
    }
    void goOnline(bool online)
    {
        fakes.online.online = online;
        window->applyComStatus();
    }
    FormIOSimulator* simulator() const
    {
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* form = qobject_cast<FormIOSimulator*>(sub->widget()))
                return form;
        return nullptr;
    }
    FormIOSimulator* openSimulator()
    {
        window->action("mnuToolsIOSimulator")->trigger();
        return simulator();
    }
    template <typename T>
    static T* child(QWidget* w, const QString& name)
    {
        T* found = w->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

TEST_F(OperatorToolsUiTest, TheSimulatorEntryOpensOneWindowAndOnlyOffline)
{
    QAction* entry = window->action("mnuToolsIOSimulator");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    goOnline(true);
    EXPECT_FALSE(entry->isEnabled());
    goOnline(false);

    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("I/O Simulator"));
    EXPECT_EQ(form->size(), QSize(436, 342));
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);

    openSimulator();
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(form->refreshTimer()->interval(), 500);
    EXPECT_TRUE(form->refreshTimer()->isActive());
}

TEST_F(OperatorToolsUiTest, InputsFollowTheOnlineStateAndTheListsStayEnabled)
{
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    const QStringList inputs = {QStringLiteral("HScrollAnalogInputStatus"), QStringLiteral("HScrollFreqInputStatus"),
                                QStringLiteral("OptionDigitalInputState(0)"),
                                QStringLiteral("OptionDigitalInputState(1)")};
    const QStringList lists = {QStringLiteral("ComboAnalogInput"), QStringLiteral("ComboDigitalInput")};
    for (const QString& name : inputs)
        EXPECT_TRUE(child<QWidget>(form, name)->isEnabled()) << name.toStdString();

    // A window opened offline stays open online.
    goOnline(true);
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
    at(28).Value = 1;
    at(139).Value = 2047;
    at(34).Value = 0;
    at(29).Value = 0;
    at(140).Value = 7;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboAnalogInput"));
    auto* scroll = child<QScrollBar>(form, QStringLiteral("HScrollAnalogInputStatus"));
    EXPECT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Analog Input 1"));
    EXPECT_EQ(scroll->value(), 2047);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelMin"))->text(), QStringLiteral("-10 V"));

    combo->setCurrentIndex(1);
    EXPECT_EQ(at(140).Value, 7);
    EXPECT_EQ(at(139).Value, 2047);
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
    EXPECT_EQ(at(139).Value, -2048);
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelAnalogInputStatus"))->text(), QStringLiteral("-10.00 V"));
}

TEST_F(OperatorToolsUiTest, DigitalOptionsShowAndStoreTheSelectedInput)
{
    at(133).Value = 1;
    at(134).Value = 9;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboDigitalInput"));
    auto* open = child<QRadioButton>(form, QStringLiteral("OptionDigitalInputState(0)"));
    auto* closed = child<QRadioButton>(form, QStringLiteral("OptionDigitalInputState(1)"));
    EXPECT_EQ(combo->count(), 7);
    EXPECT_TRUE(open->isChecked());

    combo->setCurrentIndex(1);
    EXPECT_TRUE(closed->isChecked());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(at(133).Value, 0);

    combo->setCurrentIndex(2);
    EXPECT_FALSE(open->isChecked());
    EXPECT_FALSE(closed->isChecked());
    EXPECT_EQ(at(134).Value, 9);
    QTest::mouseClick(closed, Qt::LeftButton);
    EXPECT_EQ(at(134).Value, 1);
    EXPECT_EQ(at(133).Value, 0);
}

TEST_F(OperatorToolsUiTest, FrequencyAndOutputsShowTheTable)
{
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
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelAnalogOutput(0)"))->text(), QStringLiteral("5.0 Volts"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelFreqDigOutput"))->text(), QStringLiteral("Output = 1500 Hz"));
    EXPECT_EQ(child<QLabel>(form, QStringLiteral("LabelRelayOutput(1)"))->text(),
              QStringLiteral("Output 2 = On (Energized)"));

    child<QScrollBar>(form, QStringLiteral("HScrollFreqInputStatus"))->setValue(6000);
    EXPECT_EQ(at(164).Value, 60000);
}

TEST_F(OperatorToolsUiTest, HelpAndF1ShowTheSimulatorTopic)
{
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandHelp")), Qt::LeftButton);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* combo = child<QComboBox>(form, QStringLiteral("ComboAnalogInput"));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_F1);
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
    QTest::mouseClick(child<QPushButton>(form, QStringLiteral("CommandClose")), Qt::LeftButton);
    QTRY_COMPARE(window->mdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(at(139).Value, 1234);
}

TEST_F(OperatorToolsUiTest, Screenshots)
{
    at(133).Value = 1;
    at(166).Value = 1;
    at(168).Value = 2048;
    FormIOSimulator* form = openSimulator();
    ASSERT_NE(form, nullptr);
    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(form->parentWidget()->grab().save(folder.filePath(QStringLiteral("FormIOSimulator.png"))));
}

}  // namespace
}  // namespace vantrel::test
