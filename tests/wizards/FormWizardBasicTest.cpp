// The basic wizard's window offscreen: opened from the main window's menu with the real
// registration, its keys, help, focus, typed-length limits and what Cancel leaves behind.
#include "model/DriveModelList.h"
#include "model/ModelFixture.h"
#include "shell/FormSelectDriveModel.h"
#include "shell/MainWindow.h"
#include "shell/QtMessagePrompt.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "wizards/ui/FormWizardBasic.h"
#include "wizards/ui/RegisterWizards.h"
#include "wizards/ui/WizardWidgets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using wizards::FormWizardBasic;
using wizards::WizardDialog;

// Holds each parameter's value and write flag, in state.Params order, plus the three change flags.
// The defaulted == compares every part, so one EXPECT_EQ shows that an action left the whole model
// as it was.
struct Snapshot {
    std::vector<std::pair<std::int32_t, std::uint8_t>> records;
    bool writesPending, fileChanged, driveChanged;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Each test gets a fresh model from ModelFixture and a RecordingHelp that records every help
// request as an (owner, topic) pair.
struct WizardUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;

    WizardUiTest()
    {
        // Drive model 3 is applied after the presets, so each wizard here opens on a defined
        // model. The menu entry shows a message instead of a wizard for model 0, as
        // AnUndefinedModelOpensNoWizard checks.
        start(shippedPresets());
        ApplyDriveModel(model, 3);
    }
    ~WizardUiTest() override
    {
        // QApplication keeps override cursors on a stack. Popping until it is empty stops a busy
        // pointer that a failed test left behind from reaching the next test.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    Snapshot snapshot() const
    {
        // The flags are copied first and the records are then appended one per parameter, so two
        // snapshots compare equal only if every record matches in the same order.
        Snapshot s{{}, state.WritesPending, state.FileChanged, state.DriveChanged};
        for (const ParamRecord& r : state.Params)
            s.records.emplace_back(r.Value, r.WriteFlag);
        return s;
    }
    static QPushButton* nav(FormWizardBasic& w, WizardDialog::Button b) { return w.navButton(b); }
    static QLineEdit* edit(QWidget& w, const QString& name) { return w.findChild<QLineEdit*>(name); }
    // Works through real key events, so the box's length limit and input rules apply as they would
    // for a user. Unlike the I/O test's helper, it does not move focus.
    static void type(QWidget& w, const QString& name, const QString& text)
    {
        QLineEdit* box = edit(w, name);
        // Selecting everything first makes the keys replace the old text instead of adding to it.
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    // Next from page 0 to the page, with motor data every check accepts.
    static void walkTo(FormWizardBasic& w, int page)
    {
        // An ASSERT failure inside this helper returns only from walkTo. That still ends the loop,
        // so a page that refuses Next cannot spin forever.
        while (w.shownPage() != page) {
            // Motor data is filled only while leaving page 3, and only if the first box is empty.
            // A call that stops on page 3 therefore leaves the boxes empty, and data a test typed
            // itself is kept.
            if (w.shownPage() == 3 && edit(w, QStringLiteral("TextMotorData(0)"))->text().isEmpty()) {
                type(w, QStringLiteral("TextMotorData(0)"), QStringLiteral("25"));
                type(w, QStringLiteral("TextMotorData(1)"), QStringLiteral("240"));
                type(w, QStringLiteral("TextMotorData(2)"), QStringLiteral("1750"));
                type(w, QStringLiteral("TextMotorData(3)"), QStringLiteral("6"));
            }
            const int before = w.shownPage();
            nav(w, WizardDialog::Next)->click();
            ASSERT_NE(w.shownPage(), before) << "stuck on page " << before;
        }
    }
};

TEST_F(WizardUiTest, TheWindowAsDesigned)
{
    FormWizardBasic w(model, help);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Vantrel Basic Setup Tutorel"));
    // At 15 twips per pixel (1440 per inch at 96 dpi), 8325 / 15 = 555 and 4635 / 15 = 309.
    EXPECT_EQ(w.size(), QSize(555, 309));  // 8325 x 4635 twips
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.windowModality(), Qt::ApplicationModal);
    // The captions are listed in the order of the Button values 0 to 4, which the cast below
    // relies on.
    const char* const captions[] = {"Help", "Cancel", "< &Back", "&Next >", "&Finish"};
    for (int i = 0; i < 5; ++i) {
        QPushButton* b = nav(w, static_cast<WizardDialog::Button>(i));
        EXPECT_EQ(b->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(b->size(), QSize(89, 25));
        // No button is auto-default or default, so Return in a box presses nothing.
        // EnterPressesNoButtonAndAFailedCheckFocusesTheBox relies on this.
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
        if (i > 0) {
            // Each button lies to the right of the one before it, so the row reads Help, Cancel,
            // Back, Next, Finish from left to right.
            EXPECT_LT(nav(w, static_cast<WizardDialog::Button>(i - 1))->x(), b->x());
        }
    }
    EXPECT_EQ(w.shownPage(), 0);
    EXPECT_FALSE(nav(w, WizardDialog::Back)->isEnabled());
    EXPECT_TRUE(nav(w, WizardDialog::Next)->isEnabled());
    EXPECT_FALSE(nav(w, WizardDialog::Finish)->isEnabled());
}

TEST_F(WizardUiTest, HelpAndF1OnEveryPageShowThatPagesTopicForTheWizard)
{
    FormWizardBasic w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    // walkTo continues from the page already shown, so the whole loop presses Next only ten times.
    for (int page = 0; page <= 10; ++page) {
        walkTo(w, page);
        help.shown.clear();
        nav(w, WizardDialog::Help)->click();
        QWidget* inside = w.page(page)->findChild<QLineEdit*>();
        // F1 is sent from the page's first enabled line edit when there is one, and from the
        // window otherwise. This covers F1 with focus inside a page as well as on the wizard
        // itself.
        QTest::keyClick(inside && inside->isEnabled() ? inside : static_cast<QWidget*>(&w), Qt::Key_F1);
        // One entry comes from the Help button and one from F1. Both must name the wizard as owner
        // and carry the topic of the page being shown.
        ASSERT_EQ(help.shown.size(), 2u) << page;
        for (const auto& [owner, topic] : help.shown) {
            EXPECT_EQ(owner, &w);
            EXPECT_EQ(topic, w.core().frame().helpTopic());
        }
        EXPECT_TRUE(help.shown[0].second.startsWith(QStringLiteral("Basic Setup Tutorel ")));
    }
}

TEST_F(WizardUiTest, EnterPressesNoButtonAndAFailedCheckFocusesTheBox)
{
    FormWizardBasic w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    walkTo(w, 3);
    QLineEdit* current = edit(w, QStringLiteral("TextMotorData(0)"));
    current->setFocus();
    // The wizard has no default button, so Return only reaches the box. The page stays, no message
    // appears and the wizard stays open.
    QTest::keyClick(current, Qt::Key_Return);
    EXPECT_EQ(w.shownPage(), 3);
    EXPECT_TRUE(fakes.messages.shown().empty());
    EXPECT_TRUE(w.isVisible());

    // walkTo stopped on page 3 without filling it, so this Next fails its check on the first box.
    nav(w, WizardDialog::Next)->click();  // the armature current is empty
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(w.shownPage(), 3);
    EXPECT_EQ(w.focusWidget(), current);

    type(w, QStringLiteral("TextMotorData(0)"), QStringLiteral("25"));
    type(w, QStringLiteral("TextMotorData(1)"), QStringLiteral("240"));
    type(w, QStringLiteral("TextMotorData(2)"), QStringLiteral("1750"));
    // Unlike the 6 that walkTo types, 9 in the last box makes Next stop on that box, and focus
    // moves there rather than to the first one.
    type(w, QStringLiteral("TextMotorData(3)"), QStringLiteral("9"));
    nav(w, WizardDialog::Next)->click();
    EXPECT_EQ(w.focusWidget(), edit(w, QStringLiteral("TextMotorData(3)")));
}

TEST_F(WizardUiTest, BoxesSelectTheirWholeTextOnFocusByTabAndByClick)
{
    FormWizardBasic w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    walkTo(w, 9);
    QLineEdit* positive = edit(w, QStringLiteral("TextCurrentLimit(0)"));
    QLineEdit* negative = edit(w, QStringLiteral("TextCurrentLimit(1)"));
    // OtherFocusReason keeps this setup focus apart from the Tab and mouse reasons that are tested
    // next.
    positive->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(positive, Qt::Key_Tab);
    // The wait allows up to 2 s for focus and the select-all to take effect after the key.
    EXPECT_TRUE(QTest::qWaitFor([&] { return negative->hasFocus() && negative->selectedText() == negative->text(); }, 2000));
    QTest::mouseClick(positive, Qt::LeftButton, {}, positive->rect().center());
    // A click would normally only place the cursor. Here the whole of "150.00" must end up
    // selected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return positive->hasFocus() && positive->selectedText() == QStringLiteral("150.00"); }, 2000));
}

TEST_F(WizardUiTest, LeavingABoxReformatsAndProgramTextIsNeverCut)
{
    FormWizardBasic w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    walkTo(w, 6);
    QLineEdit* jog = edit(w, QStringLiteral("TextJogRef"));
    jog->setFocus();
    // The box takes six typed characters at most, so the seventh key, 7, is dropped.
    type(w, QStringLiteral("TextJogRef"), QStringLiteral("1234567"));
    EXPECT_EQ(jog->text(), QStringLiteral("123456"));  // six typed characters at most
    type(w, QStringLiteral("TextJogRef"), QStringLiteral("-100"));
    edit(w, QStringLiteral("TextRef(1)"))->setFocus();
    // Moving focus away reformats the box to two decimals. "-100.00" has seven characters, more
    // than could be typed, and the same text is stored in the core state.
    EXPECT_EQ(jog->text(), QStringLiteral("-100.00"));  // seven, set by the program
    EXPECT_EQ(w.core().state().jogRef, QStringLiteral("-100.00"));
    // Shortening it is still possible; growing it is not.
    jog->setFocus();
    // end(false) moves the cursor to the end without selecting, so Backspace removes only the last
    // character.
    jog->end(false);
    QTest::keyClick(jog, Qt::Key_Backspace);
    EXPECT_EQ(jog->text(), QStringLiteral("-100.0"));
    // "-100.0" already has six characters, the typed limit, so both keys are refused.
    QTest::keyClicks(jog, QStringLiteral("12"));
    EXPECT_EQ(jog->text(), QStringLiteral("-100.0"));

    // The max speeds copied from the motor speed keep their whole text.
    FormWizardBasic other(model, help);
    other.show();
    walkTo(other, 3);
    // The max-speed boxes take the motor-speed text as typed. The reverse box gets a leading '-',
    // which gives "-+175", not a normalized number.
    type(other, QStringLiteral("TextMotorData(2)"), QStringLiteral("+175"));
    EXPECT_EQ(edit(other, QStringLiteral("TextMaxSpeed(1)"))->text(), QStringLiteral("-+175"));
    EXPECT_EQ(edit(other, QStringLiteral("TextMaxSpeed(0)"))->text(), QStringLiteral("+175"));
}

TEST_F(WizardUiTest, ARampBoxHighlightsItsLineAndTheDriveTypeHidesTheReverseLines)
{
    ApplyDriveModel(model, 19);  // non-regenerative
    FormWizardBasic w(model, help);
    w.show();
    QApplication::setActiveWindow(&w);
    walkTo(w, 7);
    auto* diagram = w.findChild<wizards::AccelDecelDiagram*>();
    ASSERT_NE(diagram, nullptr);
    EXPECT_EQ(diagram->visibleLines(), (std::array<bool, 7>{true, true, false, false, true, true, false}));
    edit(w, QStringLiteral("TextJogAccelDecel(1)"))->setFocus();
    // The highlighted line follows the index of the ramp box that has focus, whether it is a jog
    // or a run box.
    EXPECT_EQ(diagram->highlighted(), 1);
    edit(w, QStringLiteral("TextRunAccelDecel(0)"))->setFocus();
    EXPECT_EQ(diagram->highlighted(), 0);
    EXPECT_FALSE(edit(w, QStringLiteral("TextRunAccelDecel(2)"))->isEnabled());
    EXPECT_FALSE(w.findChild<QRadioButton*>(QStringLiteral("OptionStopMode(1)"))->isEnabled());
}

TEST_F(WizardUiTest, NoFeedbackChoiceShowsAfterConstantHp)
{
    FormWizardBasic w(model, help);
    w.show();
    auto* armature = w.findChild<QRadioButton*>(QStringLiteral("OptionFeedback(0)"));
    EXPECT_TRUE(armature->isChecked());
    // Choosing operating mode 1 clears all three feedback choices. It also disables armature
    // feedback and field type 1, so the user must pick a feedback choice again.
    w.findChild<QRadioButton*>(QStringLiteral("OptionOperatingMode(1)"))->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(w.findChild<QRadioButton*>(QStringLiteral("OptionFeedback(%1)").arg(i))->isChecked()) << i;
    EXPECT_FALSE(armature->isEnabled());
    EXPECT_FALSE(w.findChild<QRadioButton*>(QStringLiteral("OptionFieldType(1)"))->isEnabled());
    w.findChild<QRadioButton*>(QStringLiteral("OptionFeedback(1)"))->click();
    EXPECT_TRUE(w.findChild<QRadioButton*>(QStringLiteral("OptionFeedback(1)"))->isChecked());
}

TEST_F(WizardUiTest, ChangeStoresTheModelWhichStaysAfterCancel)
{
    FormWizardBasic w(model, help);
    w.show();
    walkTo(w, 1);
    // The Change button runs the model dialog modally, so click() does not return until it closes.
    // A zero-delay timer runs inside that dialog's loop and drives it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<FormSelectDriveModel*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("ComboModels"));
        // The first entry whose text begins with "QZN" is chosen.
        const int item = combo->findText(QStringLiteral("QZN"), Qt::MatchStartsWith);
        ASSERT_GE(item, 0);
        combo->setCurrentIndex(item);
        dialog->findChild<QPushButton*>(QStringLiteral("CommandOK"))->click();
    });
    w.findChild<QPushButton*>(QStringLiteral("CommandChangeModel"))->click();
    // The chosen model has the bit of value 16 set, and the drive data label shows the
    // non-regenerative type.
    EXPECT_EQ(at(TagDriveModel).Value & 16, 16);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LabelDriveData(1)"))->text(), QStringLiteral("Type: Non-regenerative"));
    const std::int32_t chosen = at(TagDriveModel).Value;
    // Cancel hides the wizard but leaves the model stored by Change in place.
    nav(w, WizardDialog::Cancel)->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(at(TagDriveModel).Value, chosen);
}

// From the main window's menu ------------------------------------------------------------

struct MenuWizardTest : WizardUiTest {
    // The window is a member of the derived fixture, so it is destroyed before the ModelFixture
    // base and its model.
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    int ticks = 0;

    MenuWizardTest()
    {
        window->attachModel(model);
        window->setEmulationHook([this] { ++ticks; });
        window->resize(900, 700);
        window->show();
        // The menu entries are registered after the window is shown. The I/O test shows an entry
        // stays disabled until registerWizards runs.
        registerWizards(*window, model, help);
        window->startEmulationTick();
    }
    // Opens the wizard from its menu entry; the body runs once it is up, then it is cancelled
    // unless the body closed it.
    void withWizard(const std::function<void(FormWizardBasic&)>& body)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<FormWizardBasic*>(QApplication::activeModalWidget());
            ran = true;
            if (!w) {
                ADD_FAILURE() << "no wizard";
                return;
            }
            body(*w);
            // reject() closes a wizard the body left open, so trigger can return.
            if (w->isVisible())
                w->reject();
        });
        window->action(QStringLiteral("mnuTutorelsBasic"))->trigger();
        EXPECT_TRUE(ran);
    }
};

TEST_F(MenuWizardTest, TheEntryOpensTheWizardOnPage0WithTheNormalPointer)
{
    QAction* entry = window->action(QStringLiteral("mnuTutorelsBasic"));
    EXPECT_TRUE(entry->isEnabled());
    withWizard([&](FormWizardBasic& w) {
        EXPECT_EQ(w.parentWidget(), window.get());
        EXPECT_EQ(w.shownPage(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MenuWizardTest, AnUndefinedModelOpensNoWizard)
{
    // Drive model 0 makes the entry show one message titled "Vantrel Tutorel" instead of opening
    // the wizard.
    ApplyDriveModel(model, 0);
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = qobject_cast<FormWizardBasic*>(QApplication::activeModalWidget()) != nullptr; });
    window->action(QStringLiteral("mnuTutorelsBasic"))->trigger();
    // No modal loop ran, so the zero-delay timer fires only here.
    QTest::qWait(0);
    EXPECT_FALSE(opened);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Vantrel Tutorel"));
}

TEST_F(MenuWizardTest, EscAndTheCloseBoxWriteNothingAndAReopeningStartsAfresh)
{
    const Snapshot before = snapshot();
    for (bool escape : {true, false}) {
        withWizard([&](FormWizardBasic& w) {
            walkTo(w, 10);
            // The change is made only in the widgets and must not reach the model when the wizard
            // is closed without Finish.
            w.findChild<QCheckBox*>()->setChecked(true);
            if (escape)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                w.close();
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(snapshot(), before);
    }
    // A new opening starts on page 0 with empty motor data in both the core state and the box.
    // Nothing typed in the closed runs carries over.
    withWizard([&](FormWizardBasic& w) {
        EXPECT_EQ(w.shownPage(), 0);
        EXPECT_TRUE(w.core().state().motorData[0].isEmpty());
        EXPECT_EQ(edit(w, QStringLiteral("TextMotorData(0)"))->text(), QString());
    });
}

TEST_F(MenuWizardTest, FinishWritesTheSetupOffline)
{
    withWizard([&](FormWizardBasic& w) {
        walkTo(w, 10);
        nav(w, WizardDialog::Finish)->click();
        EXPECT_FALSE(w.isVisible());
    });
    // Parameters 123 and 199 receive the 25 and 1750 that walkTo typed as motor data. The title's
    // trailing "*]" marks the file as changed.
    EXPECT_EQ(at(123).Value, 25);
    EXPECT_EQ(at(199).Value, 1750);
    EXPECT_EQ(at(190).Value, 10000);
    EXPECT_EQ(at(99).WriteFlag, WriteFlagQueued);
    EXPECT_TRUE(fakes.title.last().endsWith(QStringLiteral("*]")));
}

TEST_F(MenuWizardTest, OnlineTheSaveBoxSendsTheSaveCommandLast)
{
    // Online, the save box on the last page is enabled but starts unchecked.
    fakes.online.online = true;
    withWizard([&](FormWizardBasic& w) {
        walkTo(w, 10);
        auto* save = w.findChild<QCheckBox*>(QStringLiteral("CheckSaveDriveParameters"));
        EXPECT_TRUE(save->isEnabled());
        EXPECT_FALSE(save->isChecked());
        save->click();
        nav(w, WizardDialog::Finish)->click();
        EXPECT_FALSE(w.isVisible());
    });
    // After Finish the save parameter holds 1 and is queued. The file counts as changed while the
    // drive flag stays clear.
    EXPECT_EQ(at(TagSaveParameters).Value, 1);
    EXPECT_EQ(at(TagSaveParameters).WriteFlag, WriteFlagQueued);
    EXPECT_FALSE(state.DriveChanged);
    EXPECT_TRUE(state.FileChanged);
}

TEST_F(MenuWizardTest, MessagesStandAboveTheWizard)
{
    QtMessagePrompt prompt(window.get());
    // A real prompt replaces the fake one, so an actual QMessageBox opens and its parent can be
    // checked. The fake is put back at the end.
    fakes.seam.messages = &prompt;
    QWidget* parentSeen = nullptr;
    withWizard([&](FormWizardBasic& w) {
        walkTo(w, 3);
        // The message box runs its own modal loop inside the Next click, so a second nested timer
        // accepts it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            parentSeen = box->parentWidget();
            box->accept();
        });
        nav(w, WizardDialog::Next)->click();
        // The message is parented to the wizard, not the main window, so it stands above the
        // wizard.
        EXPECT_EQ(parentSeen, &w);
    });
    fakes.seam.messages = &fakes.messages;
}

TEST_F(MenuWizardTest, TheMainWindowsTimerKeepsFiringWhileTheWizardIsOpen)
{
    withWizard([&](FormWizardBasic&) {
        const int before = ticks;
        // The main window's tick keeps counting while the modal wizard is open, checked for up to
        // 3 s.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > before; }, 3000));
    });
}

}  // namespace
}  // namespace vantrel::test
