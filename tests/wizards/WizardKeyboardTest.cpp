// Both wizards with the keyboard alone, offscreen: where Alt+N and Alt+B (and a click on Next or
// Back) leave the focus, that the focused control shows it, and what Space does next.
#include "model/DriveModelList.h"
#include "model/ModelFixture.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "wizards/ui/FormWizardBasic.h"
#include "wizards/ui/FormWizardIO.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace vantrel::test {
namespace {

using wizards::FormWizardBasic;
using wizards::FormWizardIO;
using wizards::WizardDialog;

// Drives both wizard dialogs with the keyboard on a real, activated window. Each Case walks from
// page 0 to `from` with Next, then turns the page with Alt+N, Alt+B or a mouse click. It then
// checks which control holds the focus, that the control paints differently once it loses the
// focus, and what the following key does. Each case gets a fresh fixture, which starts a model
// from the shipped presets and applies drive model 3 before any dialog opens. Help requests land
// in `help`, so a key that opens help fails the case. Because page changes can only be seen
// through shownPage, they are polled with a two-second limit.
enum class Wizard { Basic, IO };
enum class Press { AltN, AltB, ClickNext, ClickBack };
// What Space (or Return) does once the page has turned: presses the focused button (the page
// turns again to `thenPage`, or Finish closes the wizard), types into the focused box, or opens
// the focused list.
enum class Then { Turns, Types, OpensList };

struct Case {
    const char* name;
    Wizard wizard;
    int from;
    Press press;
    int to;
    const char* focus;  // the object name of the control that must have the focus
    Then then;
    // The page expected after the second key when that key turns the page; -1 means the key hits
    // Finish, and the wizard must close instead.
    int thenPage = -1;
    // The key sent after the focus check: Space, unless the case tests Return.
    Qt::Key key = Qt::Key_Space;
};

// Each entry reads: name, wizard, start page, press, page reached, focused control, the action
// that follows, and optionally the next page and key. For example, the first case starts the basic
// wizard on page 0. Alt+N must reach page 1 with CmdNav(3) focused, and Space must then turn to
// page 2.
const Case kCases[] = {
    {"basic, Alt+N onto the drive model, a page without a box", Wizard::Basic, 0, Press::AltN, 1, "CmdNav(3)",
     Then::Turns, 2},
    {"basic, Alt+N onto the motor data", Wizard::Basic, 2, Press::AltN, 3, "TextMotorData(0)", Then::Types},
    {"basic, a click on Next onto the motor data", Wizard::Basic, 2, Press::ClickNext, 3, "TextMotorData(0)",
     Then::Types},
    {"basic, Alt+B onto the operating modes, options alone", Wizard::Basic, 3, Press::AltB, 2, "CmdNav(2)",
     Then::Turns, 1},
    {"basic, Alt+N onto the drive model, then Return", Wizard::Basic, 0, Press::AltN, 1, "CmdNav(3)", Then::Turns, 2,
     Qt::Key_Return},
    {"basic, Alt+B onto the first page, where Back is off", Wizard::Basic, 1, Press::AltB, 0, "CmdNav(3)",
     Then::Turns, 1},
    {"basic, a click on Back onto the first page", Wizard::Basic, 1, Press::ClickBack, 0, "CmdNav(3)", Then::Turns, 1},
    {"basic, Alt+N onto the last page, where Next is off", Wizard::Basic, 9, Press::AltN, 10, "CmdNav(4)",
     Then::Turns, -1},
    {"I/O, Alt+N onto the I/O type, options alone", Wizard::IO, 0, Press::AltN, 1, "CmdNav(3)", Then::Turns, 2},
    {"I/O, Alt+N onto the destination list", Wizard::IO, 2, Press::AltN, 3, "ComboDestination", Then::OpensList},
    {"I/O, Alt+N onto the calibration", Wizard::IO, 4, Press::AltN, 5, "TextCal(0)", Then::Types},
    {"I/O, Alt+B from the calibration onto the input type", Wizard::IO, 5, Press::AltB, 4, "CmdNav(2)", Then::Turns,
     3},
};

// Inherits ModelFixture, so model and start() are members. gtest builds a new object for each
// case, so no state carries between cases.
struct WizardKeyboardTest : ::testing::TestWithParam<Case>, ModelFixture {
    RecordingHelp help;

    WizardKeyboardTest()
    {
        start(shippedPresets());
        ApplyDriveModel(model, 3);
    }
    ~WizardKeyboardTest() override
    {
        // Override cursors stack, so the loop pops every one that the case pushed before the next
        // case runs.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    // Both dialogs are returned through their WizardDialog base, so the test body is the same for
    // either.
    std::unique_ptr<WizardDialog> open(Wizard wizard)
    {
        if (wizard == Wizard::Basic)
            return std::make_unique<FormWizardBasic>(model, help);
        return std::make_unique<FormWizardIO>(model, help);
    }

    // Next from page 0 to the page, with motor data that every check takes.
    static void walkTo(WizardDialog& w, int page)
    {
        // Each pass clicks Next once, until the wanted page is shown.
        while (w.shownPage() != page) {
            auto* current = w.findChild<QLineEdit*>(QStringLiteral("TextMotorData(0)"));
            // The motor data is filled in only when its boxes are visible and the first box is
            // empty. After the fill the first box is no longer empty, so later passes skip it.
            if (current && current->isVisible() && current->text().isEmpty()) {
                const char* const data[] = {"25", "240", "1750", "6"};
                for (int row = 0; row < 4; ++row) {
                    auto* box = w.findChild<QLineEdit*>(QStringLiteral("TextMotorData(%1)").arg(row));
                    // selectAll makes the typed text replace whatever the box held.
                    box->selectAll();
                    QTest::keyClicks(box, QString::fromLatin1(data[row]));
                }
            }
            const int before = w.shownPage();
            w.navButton(WizardDialog::Next)->click();
            // If Next does not change the page, the loop would spin forever, so it fails here
            // instead.
            ASSERT_NE(w.shownPage(), before) << "stuck on page " << before;
        }
    }

    // A key as the user types it: to the window, which hands it to the control with the focus.
    static void key(WizardDialog& w, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the window handle, not to a widget. Qt therefore routes it to the focus
        // widget and resolves shortcuts such as Alt+N the way it does for a user.
        QTest::keyClick(w.windowHandle(), k, modifiers);
    }

    static bool waitForPage(const WizardDialog& w, int page)
    {
        return QTest::qWaitFor([&] { return w.shownPage() == page; }, 2000);
    }
};

TEST_P(WizardKeyboardTest, AfterNextOrBackTheFocusIsOnTheButtonOrTheFirstBoxAndShows)
{
    const Case& c = GetParam();
    std::unique_ptr<WizardDialog> w = open(c.wizard);
    w->show();
    // Keys sent to the window handle reach a control only while the window is active.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    walkTo(*w, c.from);
    // An ASSERT inside walkTo returns only from walkTo, so the case stops here if walkTo failed.
    ASSERT_FALSE(HasFailure());

    switch (c.press) {
    case Press::AltN: key(*w, Qt::Key_N, Qt::AltModifier); break;
    case Press::AltB: key(*w, Qt::Key_B, Qt::AltModifier); break;
    case Press::ClickNext: QTest::mouseClick(w->navButton(WizardDialog::Next), Qt::LeftButton); break;
    case Press::ClickBack: QTest::mouseClick(w->navButton(WizardDialog::Back), Qt::LeftButton); break;
    }
    ASSERT_TRUE(waitForPage(*w, c.to)) << "on page " << w->shownPage();

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // A focus left on Help is rejected by a check of its own, apart from the name check.
    EXPECT_NE(focus, w->navButton(WizardDialog::Help));
    EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.focus));

    // The focus shows: the control looks otherwise once it has lost it.
    const QImage focused = focus->grab().toImage();
    focus->clearFocus();
    const QImage unfocused = focus->grab().toImage();
    focus->setFocus(Qt::TabFocusReason);
    EXPECT_NE(focused, unfocused) << "the focused control shows no focus mark";

    key(*w, c.key);
    EXPECT_TRUE(help.shown.empty()) << "the key opened help";
    switch (c.then) {
    case Then::Turns:
        // thenPage -1 marks Finish, which is expected to hide the dialog.
        if (c.thenPage >= 0) {
            EXPECT_TRUE(waitForPage(*w, c.thenPage)) << "on page " << w->shownPage();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 2000)) << "Finish did not close the wizard";
        }
        break;
    case Then::Types: {
        EXPECT_EQ(w->shownPage(), c.to);
        auto* box = qobject_cast<QLineEdit*>(focus);
        ASSERT_NE(box, nullptr);
        // The expected text is a single blank, so the box must have been empty before Space was
        // pressed.
        EXPECT_EQ(box->text(), QStringLiteral(" "));
        break;
    }
    case Then::OpensList: {
        auto* list = qobject_cast<QComboBox*>(focus);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }, 2000));
        // The popup is closed before teardown. The page must not have changed, because opening the
        // list does not turn the page.
        list->hidePopup();
        EXPECT_EQ(w->shownPage(), c.to);
        break;
    }
    }
}

// Only the letters and digits of each case name are kept, because gtest parameter names allow no
// spaces or punctuation. "basic, Alt+N onto the motor data" becomes "basicAltNontothemotordata".
INSTANTIATE_TEST_SUITE_P(BothWizards, WizardKeyboardTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace
}  // namespace vantrel::test
