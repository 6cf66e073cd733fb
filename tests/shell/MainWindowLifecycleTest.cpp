// The main window's side of start-up and shut-down: placement in and out (the minimised window
// stores its normal place, an off-screen place is mended), the tips window as a registered child,
// and the close path with the shut-down behind it: cancel keeps everything, a second close while
// going offline is refused, an exit closes every window through its own close handler.
#include "shell/MainWindow.h"

#include "desktop/ProgramIcon.h"

#include "model/ModelFixture.h"
#include "shell/Shutdown.h"
#include "shell/StartupFakes.h"
#include "shell/TestWindows.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

TEST(MainWindowPlacement, MaximisedOrMinimisedWindowStoresItsNormalPlace)
{
    MainWindow window;
    window.applyPlacement({40, 30, 500, 350}, WindowStateNormal);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WindowPlacement normal = window.placementToStore();
    EXPECT_EQ(normal, (WindowPlacement{40, 30, 500, 350}));
    EXPECT_EQ(window.windowStateToStore(), WindowStateNormal);

    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    EXPECT_EQ(window.windowStateToStore(), WindowStateMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.geometry().size() != QSize(500, 350); }));
    EXPECT_EQ(window.placementToStore(), normal);  // where it returns to, not what it shows

    // Minimised from maximised: the place to come back to is the normal one.
    window.showMinimized();
    QTRY_VERIFY(window.isMinimized());
    EXPECT_EQ(window.windowStateToStore(), WindowStateMinimized);
    EXPECT_EQ(window.placementToStore(), normal);
}

TEST(MainWindowPlacement, StoredPlaceOffEveryScreenOpensAtTheDefaultCornerWithItsSize)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    MainWindow window;
    window.applyPlacement({-32000, -32000, 420, 300}, WindowStateNormal);
    EXPECT_EQ(window.pos(), primary.topLeft() + QPoint(10, 7));
    EXPECT_EQ(window.size(), QSize(420, 300));

    window.applyPlacement({primary.left() + 50, primary.top() + 60, 420, 300}, WindowStateMaximized);
    EXPECT_EQ(window.pos(), primary.topLeft() + QPoint(50, 60));
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
}

QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(32, 32).toImage();
}

TEST(MainWindowIcon, MainWindowAndItsChildWindowsShowTheProgramIcon)
{
    const QImage program = iconImage(programIcon());
    ASSERT_FALSE(program.isNull());
    MainWindow window;
    window.show();
    EXPECT_EQ(iconImage(window.windowIcon()), program);
    window.openTips();
    window.windows().setWindowOpener("FormAccelDecel", [] { return new QWidget; });
    window.windows().showSingle("FormAccelDecel");
    const auto children = window.mdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 2);
    for (const QMdiSubWindow* child : children)
        EXPECT_EQ(iconImage(child->windowIcon()), program) << child->windowTitle().toStdString();
}

// Start-up shows the window and opens the tips at once; a maximise reaches the window only
// afterwards, and the tips must end centred in the area the user sees.
TEST(MainWindowTips, TipsWindowIsCentredInTheAreaOfTheFinalState)
{
    MainWindow window;
    window.applyPlacement({40, 30, 500, 350}, WindowStateMaximized);
    window.showWindow();
    window.openTips();
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* tips = window.mdiArea()->subWindowList().front();
    const QSize screen = window.screen()->availableGeometry().size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry().width() >= screen.width() - 8; }));
    const QSize room = window.mdiArea()->viewport()->size();
    EXPECT_GT(room.width(), 500);
    EXPECT_NEAR(tips->x(), (room.width() - tips->width()) / 2, 1);
    EXPECT_NEAR(tips->y(), (room.height() - tips->height()) / 2, 1);

    // Once the user has moved it, it stays where the user put it.
    tips->move(10, 10);
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.mdiArea()->viewport()->width() < room.width(); }));
    EXPECT_EQ(tips->pos(), QPoint(10, 10));
}

struct CloseFixture : ::testing::Test, ModelFixture {
    MainWindow window;
    Journal journal;
    WindowJournal windows;
    FakeSettingsStore settings{journal};
    FakeStartupLink link{journal};
    FakeStartupHelp help{journal};
    FakeDocuments documents{journal};
    Shutdown shutdown{ShutdownParts{window, settings, link, help, documents, state}};

    CloseFixture()
    {
        start(driveLikeTable());
        window.attachModel(model);
        window.setCloseHandler([this] { return shutdown.run() == ShutdownResult::Exit; });
        window.windows().setWindowOpener("FormAccelDecel", [this] { return new TestWindow(windows, "Accel/Decel"); });
        window.windows().setWindowOpener("FormVirtualOperator",
                                         [this] { return new TestWindow(windows, "Virtual Operator"); });
        window.show();
        window.windows().showSingle("FormAccelDecel");
        window.windows().showOwned("FormVirtualOperator");
        window.openTips();
    }
    ~CloseFixture() override { window.setCloseHandler({}); }
};

TEST_F(CloseFixture, CancelledExitKeepsEveryWindowButHasWrittenTheSettings)
{
    documents.cancel = true;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windows().count(), 4);  // main, block window, panel, tips
    EXPECT_TRUE(windows.closes.isEmpty());
    EXPECT_TRUE(journal.calls.contains("sync"));
    EXPECT_EQ(journal.calls.mid(journal.calls.size() - 2), (QStringList{"prompt", "help.close"}));
}

TEST_F(CloseFixture, ExitClosesEveryWindowThroughItsCloseHandlerOnce)
{
    link.online = true;
    // The user chooses Exit again while the port closes.
    link.duringGoOffLine = [this] { window.close(); };
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(journal.calls.count("GoOffLine 0"), 1);
    EXPECT_EQ(journal.calls.count("prompt"), 1);
    EXPECT_EQ(windows.closes, (QStringList{"Virtual Operator", "Accel/Decel"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.windows().count(), 1);
}

TEST_F(CloseFixture, TipsWindowIsAChildOfTheAreaAndFollowsTheMenuItem)
{
    const QString tips = QStringLiteral("Getting Started");
    const int position = window.windows().FindFormByCaption(tips);
    ASSERT_GT(position, 0);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(window.windows().at(position)));
    window.setShowTipsChecked(false);
    EXPECT_FALSE(window.action("mnuOptionsShowTipsonStartup")->isChecked());
    EXPECT_FALSE(window.showTipsChecked());
}

}  // namespace
}  // namespace vantrel::test
