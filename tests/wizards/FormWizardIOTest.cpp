// The I/O wizard's window offscreen: opened from the menu with the real registration, its help
// and keys, focus on a failed check, program text beyond the typed limit, the status tick and
// what Cancel leaves behind.
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "model/DriveModelList.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "wizards/ui/FormWizardIO.h"
#include "wizards/ui/RegisterWizards.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using wizards::FormWizardIO;
using wizards::WizardDialog;
using blocks::BlockWindow;
using blocks::ButtonKind;

// Unlike the basic fixture, no drive model is applied. The wizard opens on the shipped presets.
struct IOWizardUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;

    IOWizardUiTest() { start(shippedPresets()); }
    ~IOWizardUiTest() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    static QPushButton* nav(FormWizardIO& w, WizardDialog::Button b) { return w.navButton(b); }
    static QLineEdit* edit(QWidget& w, const QString& name) { return w.findChild<QLineEdit*>(name); }
    static void type(QWidget& w, const QString& name, const QString& text)
    {
        QLineEdit* box = edit(w, name);
        // Setting focus first takes it from the box typed before, so that box's leave-focus
        // handling runs before the new text goes in.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void next(FormWizardIO& w)
    {
        // The ASSERT returns only from this helper when Next is refused, and its message names the
        // page.
        const int before = w.shownPage();
        nav(w, WizardDialog::Next)->click();
        ASSERT_NE(w.shownPage(), before) << "stuck on page " << before;
    }
};

TEST_F(IOWizardUiTest, TheWindowAsDesignedWithTheLoadsChoicesShown)
{
    FormWizardIO w(model, help);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantrel I/O Tutorel"));
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(nav(w, static_cast<WizardDialog::Button>(i))->autoDefault());
        EXPECT_FALSE(nav(w, static_cast<WizardDialog::Button>(i))->isDefault());
    }
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("OptionInputsOutputs(0)"))->isChecked());
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("OptionAnalogType(1)"))->isChecked());
    EXPECT_FALSE(w.findChild<QRadioButton*>(QStringLiteral("OptionInput(5)"))->isEnabled());
    auto* destination = w.findChild<QComboBox*>(QStringLiteral("ComboDestination"));
    // The destination list starts on the entry whose text begins with "217 ".
    EXPECT_TRUE(destination->currentText().startsWith(QStringLiteral("217 ")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(IOWizardUiTest, HelpAndF1OnEveryPageShowThatPagesTopicForTheWizard)
{
    FormWizardIO w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    // Calibration and bias/gain values are typed on page 0 before walking, so later checks accept
    // the pages.
    type(w, QStringLiteral("TextCal(1)"), QStringLiteral("4095"));
    type(w, QStringLiteral("TextCal(0)"), QStringLiteral("0"));
    type(w, QStringLiteral("TextBiasGain(0)"), QStringLiteral("0"));
    type(w, QStringLiteral("TextBiasGain(1)"), QStringLiteral("100"));
    std::vector<int> pages;
    // The guard bounds the walk to eleven pages in case the last page is never reached.
    for (int guard = 0; guard < 11; ++guard) {
        pages.push_back(w.shownPage());
        help.shown.clear();
        nav(w, WizardDialog::Help)->click();
        QTest::keyClick(&w, Qt::Key_F1);
        ASSERT_EQ(help.shown.size(), 2u) << w.shownPage();
        for (const auto& [owner, topic] : help.shown) {
            EXPECT_EQ(owner, &w);
            EXPECT_EQ(topic, w.core().frame().helpTopic());
        }
        if (w.shownPage() == 10)
            break;
        next(w);
    }
    // On the input path Next goes from page 6 straight to 10. Pages 7 to 9 belong to the output
    // path.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10}));
    EXPECT_EQ(w.core().frame().helpTopic(), QStringLiteral("IO Tutorel Finished.htm"));

    // The output pages.
    FormWizardIO out(model, help);
    out.show();
    QApplication::setActiveWindow(&out);
    type(out, QStringLiteral("TextOutputBiasGain(0)"), QStringLiteral("0"));
    type(out, QStringLiteral("TextOutputBiasGain(1)"), QStringLiteral("10"));
    // Bias and gain are typed before switching to outputs, so the output path's checks accept
    // them.
    out.findChild<QRadioButton*>(QStringLiteral("OptionInputsOutputs(1)"))->click();
    next(out);
    const char* const topics[] = {"IO Tutorel Select Output.htm", "IO Tutorel Select Source.htm",
                                  "IO Tutorel Set Output Bias and Gain.htm"};
    for (const char* topic : topics) {
        next(out);
        help.shown.clear();
        QTest::keyClick(&out, Qt::Key_F1);
        // Only F1 is sent here, so exactly one entry is expected per page.
        ASSERT_EQ(help.shown.size(), 1u);
        EXPECT_EQ(help.shown[0].first, &out);
        EXPECT_EQ(help.shown[0].second, QString::fromLatin1(topic));
    }
}

TEST_F(IOWizardUiTest, EnterPressesNothingAndAFailedCheckFocusesTheBox)
{
    FormWizardIO w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    for (int k = 0; k < 5; ++k)
        next(w);
    ASSERT_EQ(w.shownPage(), 5);
    QLineEdit* low = edit(w, QStringLiteral("TextCal(0)"));
    low->setFocus();
    QTest::keyClick(low, Qt::Key_Return);
    EXPECT_EQ(w.shownPage(), 5);
    EXPECT_TRUE(fakes.messages.shown().empty());
    // Focus is moved to the high box, yet the failed check sends focus back to the low box,
    // TextCal(0), which Next rejects.
    edit(w, QStringLiteral("TextCal(1)"))->setFocus();
    nav(w, WizardDialog::Next)->click();
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(w.shownPage(), 5);
    EXPECT_EQ(w.focusWidget(), low);
}

TEST_F(IOWizardUiTest, ALevelTheProgramWritesLongerThanTheTypedLimitShowsInFull)
{
    FormWizardIO w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    w.findChild<QRadioButton*>(QStringLiteral("OptionPolarity(1)"))->click();
    // With polarity option 1 chosen, -2048 typed as the low calibration makes the program write
    // "-10.00" as its level.
    type(w, QStringLiteral("TextCal(0)"), QStringLiteral("-2048"));
    EXPECT_EQ(edit(w, QStringLiteral("TextActual(0)"))->text(), QStringLiteral("-10.00"));
    type(w, QStringLiteral("TextActual(1)"), QStringLiteral("-99.9"));
    // "-20450" is written by the program, not typed, and shows whole. The typed box, by contrast,
    // keeps only five characters, so 123456 becomes 12345.
    EXPECT_EQ(edit(w, QStringLiteral("TextCal(1)"))->text(), QStringLiteral("-20450"));
    type(w, QStringLiteral("TextActual(1)"), QStringLiteral("123456"));
    EXPECT_EQ(edit(w, QStringLiteral("TextActual(1)"))->text(), QStringLiteral("12345"));
}

TEST_F(IOWizardUiTest, TheStatusFollowsTheTableWhileThePageIsShownAndCancelGivesBackThePollDemand)
{
    const std::uint8_t before = at(139).ReadFlag;
    FormWizardIO w(model, help);
    w.show();
    for (int k = 0; k < 5; ++k)
        next(w);
    ASSERT_EQ(w.shownPage(), 5);
    EXPECT_TRUE(w.updateTimer()->isActive());
    EXPECT_EQ(w.updateTimer()->interval(), 500);
    // Showing page 5 adds one to the read flag of parameter 139 and starts the 500 ms status
    // timer.
    EXPECT_EQ(at(139).ReadFlag, before + 1);
    EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("CommandRecord(0)"))->isEnabled());  // offline
    auto* status = w.findChild<QLabel*>(QStringLiteral("LabelStatus"));
    at(139).Value = -2048;
    // The status label shows the raw table value and picks up a change on a later timer tick.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == QStringLiteral("-2048"); }, 3000));
    // Leaving the page by Back stops the timer and removes the added demand. Coming back adds it
    // again, and Cancel removes it once more.
    nav(w, WizardDialog::Back)->click();
    EXPECT_FALSE(w.updateTimer()->isActive());
    EXPECT_EQ(at(139).ReadFlag, before);
    next(w);
    EXPECT_EQ(at(139).ReadFlag, before + 1);
    nav(w, WizardDialog::Cancel)->click();
    EXPECT_EQ(at(139).ReadFlag, before);
    EXPECT_FALSE(w.updateTimer()->isActive());
}

TEST_F(IOWizardUiTest, TheMenuEntryEnablesWithTheRegistrationAndOpensTheWizardOverTheMainWindow)
{
    auto window = std::make_unique<MainWindow>();
    window->attachModel(model);
    window->show();
    QAction* entry = window->action(QStringLiteral("mnuTutorelIO"));
    ASSERT_NE(entry, nullptr);
    // The entry stays disabled until registerWizards runs.
    EXPECT_FALSE(entry->isEnabled());
    registerWizards(*window, model, help);
    EXPECT_TRUE(entry->isEnabled());
    const std::uint8_t before = at(139).ReadFlag;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FormWizardIO*>(QApplication::activeModalWidget());
        opened = w != nullptr && w->parentWidget() == window.get() && QApplication::overrideCursor() == nullptr;
        if (!w)
            return;
        for (int k = 0; k < 5; ++k)
            w->navButton(WizardDialog::Next)->click();
        EXPECT_EQ(at(139).ReadFlag, before + 1);
        w->close();  // the close box
    });
    entry->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(at(139).ReadFlag, before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(IOWizardUiTest, ABlockWindowsButtonOpensTheWizardOnItsOwnOutput)
{
    auto window = std::make_unique<MainWindow>();
    window->attachModel(model);
    window->resize(1000, 760);
    window->show();
    registerBlockWindows(*window, model, help);
    registerWizards(*window, model, help);
    window->action(QStringLiteral("mnuBlockRelayOutput(3)"))->trigger();
    BlockWindow* block = nullptr;
    // The block window is found by its title among the MDI subwindows.
    for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
        if (auto* b = qobject_cast<BlockWindow*>(sub->widget()); b && b->windowTitle() == QStringLiteral("Relay Output 3"))
            block = b;
    ASSERT_NE(block, nullptr);
    QPushButton* button = block->button(ButtonKind::IOTutorel);
    ASSERT_TRUE(button->isEnabled());
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<FormWizardIO*>(QApplication::activeModalWidget());
        if (!w)
            return;
        checked = true;
        EXPECT_EQ(w->core().state().direction, wizards::IODirection::Outputs);
        EXPECT_EQ(w->core().state().outputKind, wizards::OutputKind::Relay);
        // "Relay Output 3" opens the wizard on outputs, relay kind and zero-based index 2, with
        // the matching option checked.
        EXPECT_EQ(w->core().state().outputIndex, 2);
        EXPECT_TRUE(w->findChild<QRadioButton*>(QStringLiteral("OptionOutput(2)"))->isChecked());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        w->reject();
    });
    // The click runs the wizard modally, and the zero-delay timer checks and rejects it inside
    // that loop.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(checked);
}

TEST_F(IOWizardUiTest, CancelEscAndTheCloseBoxWriteNothingButAConflictAnsweredYesStays)
{
    const auto values = [this] {
        std::vector<std::pair<std::int32_t, std::uint8_t>> v;
        for (const ParamRecord& r : state.Params)
            v.emplace_back(r.Value, r.WriteFlag);
        return v;
    };
    const auto before = values();
    // Way 0 is Cancel, way 1 is Esc and way 2 is the close box. None may change any value or write
    // flag, or mark the file changed.
    for (int way = 0; way < 3; ++way) {
        FormWizardIO w(model, help);
        w.show();
        QApplication::setActiveWindow(&w);
        type(w, QStringLiteral("TextCal(1)"), QStringLiteral("4095"));
        type(w, QStringLiteral("TextCal(0)"), QStringLiteral("0"));
        type(w, QStringLiteral("TextBiasGain(0)"), QStringLiteral("5"));
        type(w, QStringLiteral("TextBiasGain(1)"), QStringLiteral("50"));
        for (int guard = 0; guard < 11 && w.shownPage() != 10; ++guard)
            next(w);
        ASSERT_EQ(w.shownPage(), 10);
        if (way == 0)
            nav(w, WizardDialog::Cancel)->click();
        else if (way == 1)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(values(), before) << way;
        EXPECT_FALSE(state.FileChanged);
    }

    state.WizardIOArgs = {0, 1, 2, 0};  // digital input 3, while digital input 2 drives 100
    at(2).Value = 100;
    FormWizardIO w(model, help);
    w.show();
    next(w);
    next(w);
    next(w);
    auto* list = w.findChild<QComboBox*>(QStringLiteral("ComboDestination"));
    // The list's index must match the selection held in the core state, or -1 when there is none.
    EXPECT_EQ(list->currentIndex(), w.core().state().destinations.selected.value_or(-1));
    const int line = list->findText(QStringLiteral("100 "), Qt::MatchStartsWith);
    ASSERT_GE(line, 0);
    list->setCurrentIndex(line);
    // setCurrentIndex does not emit activated, so the signal is sent by hand. That is what stores
    // 100 as the destination.
    emit list->activated(line);
    EXPECT_EQ(w.core().state().DestParam, 100);
    // The conflict with digital input 2 is answered Yes. Next then clears that input's destination
    // to 0, Cancel does not restore it, and input 3's value stays as it was.
    fakes.messages.answer(MessageResult::Yes);
    next(w);
    EXPECT_EQ(at(2).Value, 0);
    nav(w, WizardDialog::Cancel)->click();
    EXPECT_EQ(at(2).Value, 0);
    EXPECT_EQ(at(3).Value, before[3].first);
}

// Pictures of the pages for review: an analog input, bipolar for page 6, and a relay output
// with a named source for page 9.
TEST_F(IOWizardUiTest, PagePictures)
{
    // The build supplies the folder through VANTREL_SCREENSHOT_DIR, and mkpath creates it if it is
    // missing.
    const QDir folder(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    FormWizardIO w(model, help);
    w.show();
    type(w, QStringLiteral("TextCal(1)"), QStringLiteral("2047"));
    type(w, QStringLiteral("TextCal(0)"), QStringLiteral("0"));
    type(w, QStringLiteral("TextBiasGain(1)"), QStringLiteral("100"));
    w.findChild<QRadioButton*>(QStringLiteral("OptionPolarity(1)"))->click();
    for (int guard = 0; guard < 11; ++guard) {
        // Each file is named by page number, so a later picture of the same page would replace an
        // earlier one.
        EXPECT_TRUE(w.grab().save(folder.filePath(QStringLiteral("FormWizardIO-page%1.png").arg(w.shownPage()))));
        if (w.shownPage() == 10)
            break;
        next(w);
    }
    FormWizardIO out(model, help);
    out.show();
    out.findChild<QRadioButton*>(QStringLiteral("OptionInputsOutputs(1)"))->click();
    out.findChild<QRadioButton*>(QStringLiteral("OptionOutputType(2)"))->click();
    out.findChild<QRadioButton*>(QStringLiteral("OptionOutput(1)"))->click();
    // The relay output path is walked four pages, with one picture saved after each Next.
    for (int k = 0; k < 4; ++k) {
        next(out);
        EXPECT_TRUE(out.grab().save(folder.filePath(QStringLiteral("FormWizardIO-page%1.png").arg(out.shownPage()))));
    }
}

}  // namespace
}  // namespace vantrel::test
