// The tips window mirrors its check box into the "Show Tips on Startup" menu item, opens centred
// in the MDI area and closes for good with OK.
#include "shell/GettingStartedWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct TipsFixture : ::testing::Test {
    TipsFixture()
    {
        // The area is sized and shown before the tips window opens, so its viewport already has
        // its laid-out size when the window is centred and when the test reads that size to check
        // the centring.
        area.resize(800, 600);
        area.show();
        showTips.setCheckable(true);
        // The item starts unchecked, so a checked item after opening shows that opening the window
        // set it, not that it kept an earlier value.
        showTips.setChecked(false);
        // open returns the sub-window that wraps the tips window; the inner widget is cast back so
        // the tests can reach loadOnStartup and the named child controls.
        sub = GettingStartedWindow::open(&area, &showTips);
        window = qobject_cast<GettingStartedWindow*>(sub->widget());
    }

    QMdiArea area;
    QAction showTips{QStringLiteral("Show Tips on Startup")};
    // These QPointer fields become null once their objects are deleted, which is how the close
    // tests tell a destroyed window from one that was only hidden.
    QPointer<QMdiSubWindow> sub;
    QPointer<GettingStartedWindow> window;
};

TEST_F(TipsFixture, OpensCentredWithTheTipAndChecksTheMenuItem)
{
    // Every later line dereferences window, so a failed open or cast stops the test here instead
    // of crashing it.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Getting Started"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Getting Started..."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelTip"))->text(),
              QStringLiteral("Select the Basic Setup Wizard under the Tutorels menu to have the Vantrel Tutorel "
                             "assist you in setting up a drive in a basic configuration. Advanced users can use the "
                             "Block menu to open individual parameter blocks for modification."));
    // The box opens checked, and the menu item follows it, although the fixture left the item
    // unchecked.
    EXPECT_TRUE(window->loadOnStartup()->isChecked());
    EXPECT_TRUE(showTips.isChecked());

    // Expected x is half the free width: a 400-wide sub-window in an 800-wide viewport sits at
    // 200. The tolerance of 1 covers the rounding of an odd difference.
    const QSize room = area.viewport()->size();
    EXPECT_NEAR(sub->x(), (room.width() - sub->width()) / 2, 1);
    EXPECT_NEAR(sub->y(), (room.height() - sub->height()) / 2, 1);
}

// The mirror runs one way only: each click copies the box state into the action, but a change made
// on the action is not copied back to the box.
TEST_F(TipsFixture, EveryClickSetsTheMenuItemAndTheBoxDoesNotFollowTheMenu)
{
    ASSERT_TRUE(window);
    QCheckBox* box = window->loadOnStartup();
    // The box opened checked, so the first click unchecks both the box and the menu item, and the
    // second click checks them again.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(showTips.isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(showTips.isChecked());

    // Unchecking the menu item directly must leave the box as it is.
    showTips.setChecked(false);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(TipsFixture, OkClosesAndDeletesTheWindow)
{
    ASSERT_TRUE(window);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Closing only schedules the deletion; flushing the posted DeferredDelete events runs it now,
    // so both QPointers read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(sub);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// The user clicks into the window, or tabs to a control, and presses Return or Enter: OK, the
// default button, closes the window wherever the focus is. Space stays the check box's.
TEST_F(TipsFixture, ReturnAndEnterPressOkWhereverTheFocusIs)
{
    // Key clicks go to QApplication::focusWidget, which is only set while the area's window is
    // active, so the test waits for activation first.
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    const struct {
        const char* what;
        const char* clicked;  // where the user clicks first; none: the focus is tabbed there
        // Object name of the widget that is given Tab focus; used only when clicked is null.
        const char* focused;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"click on the tip, Return", "Picture1", nullptr, Qt::Key_Return, Qt::NoModifier},
        {"click on the tip, keypad Enter", "Picture1", nullptr, Qt::Key_Enter, Qt::KeypadModifier},
        {"check box, Return", nullptr, "chkLoadOnStartup", Qt::Key_Return, Qt::NoModifier},
        {"OK, Return", nullptr, "cmdOK", Qt::Key_Return, Qt::NoModifier},
    };
    // Each case closes the window, so it is reopened whenever the previous case has deleted it;
    // the first case uses the fixture's window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!sub) {
            sub = GettingStartedWindow::open(&area, &showTips);
            window = qobject_cast<GettingStartedWindow*>(sub->widget());
        }
        ASSERT_TRUE(window);
        if (c.clicked)
            QTest::mouseClick(window->findChild<QWidget*>(QLatin1String(c.clicked)), Qt::LeftButton);
        else
            window->findChild<QWidget*>(QLatin1String(c.focused))->setFocus(Qt::TabFocusReason);
        QWidget* focus = QApplication::focusWidget();
        // Whether focus came from a click or from Tab, it must rest inside the tips window, or the
        // key would prove nothing about that window.
        ASSERT_TRUE(focus && window->isAncestorOf(focus));
        // The keypad Enter key is sent with KeypadModifier, as a keypad delivers it.
        QTest::keyClick(focus, c.key, c.modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(sub);
        // The menu item stays checked after every case, so Return on the check box pressed OK
        // without toggling the box.
        EXPECT_TRUE(showTips.isChecked());
    }

    // A last, fresh window checks Space: on the focused box it toggles the box, so the window
    // survives the deferred-delete flush and the box ends unchecked.
    sub = GettingStartedWindow::open(&area, &showTips);
    window = qobject_cast<GettingStartedWindow*>(sub->widget());
    window->loadOnStartup()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->loadOnStartup(), Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sub);
    EXPECT_FALSE(window->loadOnStartup()->isChecked());
}

}  // namespace
}  // namespace vantrel
