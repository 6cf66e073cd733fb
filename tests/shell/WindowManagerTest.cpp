// The program's windows under a real window manager (openbox on a private Xvfb), where frames
// have a size and maximising and iconifying are the window manager's: the stored placement is
// the main window's normal place whatever state it ends in, so it does not move from session to
// session; the help window opens over its caller or beside it, clear of its title bar and
// buttons, and keeps its frame when another window asks only where that leaves it free; fixed
// dialogs are offered only to be moved and closed; and, as a table, how help, its caller and
// what the caller opens next stand to each other (stacking, minimising, the keyboard). The
// window manager is asked as a task bar asks it, so the program sees only the result.
#include "shell/MainWindow.h"

#include "blocks/ui/RegisterBlockWindows.h"
#include "compare/ui/RegisterCompare.h"
#include "journal/JournalStore.h"
#include "journal/ui/FormChangeJournal.h"
#include "trend/ui/RegisterTrendWindow.h"
#include "emulation/ui/FormVirtualOperator.h"
#include "emulation/ui/FormVirtualOperatorSetup.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "help/ui/ChmBrowser.h"
#include "help/ui/HelpService.h"
#include "help/ui/HelpWindow.h"
#include "link/ui/FormSelectCommMode.h"
#include "model/DriveModelList.h"
#include "shell/FormColorSettings.h"
#include "shell/QtMessagePrompt.h"
#include "shell/WindowCatalogue.h"
#include "shell/WindowPlacement.h"
#include "support/xsession/DesktopUser.h"
#include "support/xsession/WindowManagerRequests.h"
#include "support/xsession/WindowManagerState.h"
#include "support/xsession/XSession.h"
#include "widgets/FixedFrame.h"
#include "widgets/FixedMdiFrame.h"
#include "widgets/Twips.h"
#include "wizards/WizardFrame.h"
#include "wizards/ui/FormWizardBasic.h"
#include "wizards/ui/FormWizardIO.h"
#include "wizards/ui/RegisterWizards.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

void PrintTo(const WindowPlacement& p, std::ostream* out)
{
    *out << '{' << p.left << ", " << p.top << ", " << p.width << ", " << p.height << '}';
}

namespace test {
namespace {

using wm::kWaitMs;
using wm::waitUntil;

// The main window's place and size at a first start, with no settings stored.
const WindowPlacement kFirstStart{pixelsFromTwips(kDefaultLeftTwips), pixelsFromTwips(kDefaultTopTwips), 733, 467};

// A window manager may drop a request that reaches it while it is still busy with the window,
// so the request goes again until it is done or the time is up.
bool askWindowManager(const std::function<void()>& request, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(kWaitMs);
    while (!deadline.hasExpired()) {
        request();
        if (waitUntil(done, 1000))
            return true;
    }
    return false;
}

// A window's frame as the window manager last reported it (QWidget's own frame geometry is not
// told of frame extents that come after the window is mapped).
QRect frameOf(const QWidget& w)
{
    return w.windowHandle()->frameGeometry();
}

bool isMaximisedOnScreen(const MainWindow& window)
{
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = frameOf(window);
    return window.isMaximized() && window.windowHandle()->isExposed() && frame.width() >= available.width() - 2 &&
           frame.height() >= available.height() - 2;
}

bool isIconified(const MainWindow& window)
{
    return window.isMinimized() && !window.windowHandle()->isExposed();
}

// In normal state with the frame's corner and the window's size of the placement.
bool isNormalAt(const MainWindow& window, const WindowPlacement& p)
{
    return window.windowState() == Qt::WindowNoState && window.windowHandle()->isExposed() &&
           frameOf(window).topLeft() == QPoint(p.left, p.top) && window.size() == QSize(p.width, p.height);
}

// One session as the user in the report had it: opened maximised, minimised and closed through
// the window manager.
WindowPlacement maximisedMinimisedSession(const WindowPlacement& stored)
{
    MainWindow window;
    std::optional<WindowPlacement> toStore;
    window.setCloseHandler([&] {
        toStore = window.placementToStore();
        EXPECT_EQ(window.windowStateToStore(), WindowStateMinimized);
        return true;
    });
    window.applyPlacement(stored, WindowStateMaximized);
    window.show();
    EXPECT_TRUE(waitUntil([&] { return isMaximisedOnScreen(window); }));
    EXPECT_TRUE(askWindowManager([&] { wm::iconify(window.winId()); }, [&] { return isIconified(window); }));
    EXPECT_TRUE(askWindowManager([&] { wm::close(window.winId()); }, [&] { return toStore.has_value(); }));
    return toStore.value_or(WindowPlacement{});
}

TEST(WindowManagerPlacement, MaximisedAndMinimisedSessionsKeepTheStoredPlace)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The defaults, and a place further in.
    for (const WindowPlacement first : {kFirstStart,
                                        WindowPlacement{screen.left() + 100, screen.top() + 100, 800, 600}}) {
        SCOPED_TRACE(::testing::PrintToString(first));
        WindowPlacement stored = first;
        for (int session = 1; session <= 3; ++session) {
            stored = maximisedMinimisedSession(stored);
            EXPECT_EQ(stored, first) << "session " << session;
        }
    }
}

TEST(WindowManagerPlacement, NormalPlaceIsStoredInEveryStateAndFollowsAMove)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const WindowPlacement given{screen.left() + 100, screen.top() + 100, 800, 600};
    MainWindow window;
    window.applyPlacement(given, WindowStateNormal);
    window.show();
    // The frame stands where the placement says, the window inside it below a title bar.
    ASSERT_TRUE(waitUntil([&] { return isNormalAt(window, given); }));
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->frameMargins().top() > 0; }));
    EXPECT_EQ(window.placementToStore(), given);

    const auto id = window.winId();
    ASSERT_TRUE(askWindowManager([&] { wm::setMaximised(id, true); }, [&] { return isMaximisedOnScreen(window); }));
    EXPECT_EQ(window.placementToStore(), given);
    ASSERT_TRUE(askWindowManager([&] { wm::iconify(id); }, [&] { return isIconified(window); }));
    EXPECT_EQ(window.placementToStore(), given);
    ASSERT_TRUE(askWindowManager([&] { wm::activate(id); }, [&] { return isMaximisedOnScreen(window); }));
    ASSERT_TRUE(askWindowManager([&] { wm::setMaximised(id, false); }, [&] { return isNormalAt(window, given); }));
    EXPECT_EQ(window.placementToStore(), given);

    // Moved in normal state, then maximised and minimised: the new normal place is stored.
    const WindowPlacement moved{given.left + 60, given.top + 40, given.width, given.height};
    window.move(moved.left, moved.top);
    ASSERT_TRUE(waitUntil([&] { return isNormalAt(window, moved); }));
    EXPECT_EQ(window.placementToStore(), moved);
    ASSERT_TRUE(askWindowManager([&] { wm::setMaximised(id, true); }, [&] { return isMaximisedOnScreen(window); }));
    ASSERT_TRUE(askWindowManager([&] { wm::iconify(id); }, [&] { return isIconified(window); }));
    EXPECT_EQ(window.placementToStore(), moved);
}

// Start-up shows the window maximised and opens the tips at once; the window manager maximises
// the window after that, and the tips end centred in the area the user sees.
TEST(WindowManagerTips, TipsWindowIsCentredInTheMaximisedWindow)
{
    MainWindow window;
    window.applyPlacement({100, 100, 640, 480}, WindowStateMaximized);
    window.showWindow();
    window.openTips();
    ASSERT_TRUE(waitUntil([&] { return isMaximisedOnScreen(window); }));
    ASSERT_EQ(window.mdiArea()->subWindowList().size(), 1);
    const QMdiSubWindow* tips = window.mdiArea()->subWindowList().front();
    const QSize room = window.mdiArea()->viewport()->size();
    EXPECT_NEAR(tips->x(), (room.width() - tips->width()) / 2, 1);
    EXPECT_NEAR(tips->y(), (room.height() - tips->height()) / 2, 1);
}

bool framed(const QWidget* w)
{
    return w->windowHandle() && w->windowHandle()->isExposed() && w->windowHandle()->frameMargins().top() > 0;
}

// The screen as the user sees it, saved for review when VANTREL_WINDOW_GRABS names a folder.
void saveScreen(const QString& name)
{
    if (const QString folder = qEnvironmentVariable("VANTREL_WINDOW_GRABS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + u'/' + name + QStringLiteral(".png"));
    }
}

QRect onScreen(const QWidget* w)
{
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// A framed window's title bar, from the frame's top down to the window itself.
QRect titleBar(const QWidget& w)
{
    const QRect frame = frameOf(w);
    return {frame.topLeft(), QPoint(frame.right(), w.geometry().top() - 1)};
}

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

struct WindowManagerHelp : ::testing::Test {
    QtMessagePrompt messages{nullptr};
    HelpService help{messages};

    WindowManagerHelp()
    {
        help.CHMFile = QStringLiteral("vantrel.chm");  // built beside the test
        help.HHShowOnTop = true;
    }

    // Shows the window at the placement; true once the window manager has framed it.
    static bool open(MainWindow& window, const WindowPlacement& placement)
    {
        window.applyPlacement(placement, WindowStateNormal);
        window.show();
        return waitUntil([&] { return framed(&window); });
    }

    // The main window at its first-start place, framed, with the block windows behind its menu.
    bool openWithBlocks(MainWindow& window, WindowContext& context)
    {
        window.attachModel(context.model);
        registerBlockWindows(window, context.model, help);
        return open(window, kFirstStart);
    }

    // The help window once the window manager has framed it.
    const HelpWindow* shown()
    {
        const HelpWindow* window = help.window();
        if (!window || !waitUntil([&] { return framed(window); }))
            return nullptr;
        return window;
    }

    // F1 as the user presses it in a window: once that window has the keyboard, with the focus
    // inside the widget that asks for help.
    static void pressF1(QWidget& caller)
    {
        caller.window()->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == caller.window(); }));
        if (!caller.isAncestorOf(QApplication::focusWidget()))
            caller.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }
};

// With room for it, the help window opens centred on the main window that asked, below its
// title bar and menus, not in the screen's corner.
TEST_F(WindowManagerHelp, HelpWindowOpensCentredOnALargeMainWindow)
{
    MainWindow window;
    ASSERT_TRUE(open(window, {60, 40, 1100, 880}));
    help.HHDisplayContents(&window);
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    const QRect frame = frameOf(*helpWindow);
    EXPECT_GT(frame.top(), onScreen(window.menuBar()).bottom());
    EXPECT_LE((frame.center() - frameOf(window).center()).manhattanLength(), 4) << text(frame);
}

// The main window at its first-start size is smaller than the help window: centred, the help
// window would cover it whole, menus included. It opens beside it, wholly on the screen.
TEST_F(WindowManagerHelp, HelpWindowLeavesASmallMainWindowAndItsMenusInView)
{
    MainWindow window;
    ASSERT_TRUE(open(window, kFirstStart));
    help.HHDisplayContents(&window);
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    saveScreen(QStringLiteral("HelpBesideTheFirstStartMainWindow"));
    const QRect frame = frameOf(*helpWindow);
    EXPECT_TRUE(window.screen()->availableGeometry().contains(frame)) << text(frame);
    EXPECT_FALSE(frame.intersects(onScreen(window.menuBar()))) << text(frame);
    EXPECT_FALSE(frame.intersects(titleBar(window))) << text(frame);
    // The screen has room beside it for the whole window.
    EXPECT_FALSE(frame.intersects(frameOf(window))) << text(frame) << " over " << text(frameOf(window));
}

// Select Comm Mode asks for help at start-up, before the main window shows: the help window
// leaves the dialog's title bar and its OK button in view.
TEST_F(WindowManagerHelp, HelpFromSelectCommModeLeavesItsOkButtonInView)
{
    MainWindow window;
    window.applyPlacement(kFirstStart, WindowStateNormal);
    WindowContext context;
    FormSelectCommMode dialog(context.model, &help, &window);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return framed(&dialog); }));
    QTest::mouseClick(dialog.helpButton(), Qt::LeftButton);
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    saveScreen(QStringLiteral("HelpBesideSelectCommMode"));
    const QRect frame = frameOf(*helpWindow);
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(frame)) << text(frame);
    EXPECT_FALSE(frame.intersects(onScreen(dialog.okButton()))) << text(frame);
    EXPECT_FALSE(frame.intersects(titleBar(dialog))) << text(frame);
}

// An open help window keeps its frame exactly, title bar on the screen, whichever window asks
// next: Help > Contents at the first-start size, then the Help button of a block window, then
// that of a dialog. Only the page changes, and the help window comes to the front.
TEST_F(WindowManagerHelp, AnOpenHelpWindowKeepsItsFrameWhicheverWindowAsksNext)
{
    wm::XServer x;
    ASSERT_TRUE(x.ok());
    WindowContext context;
    MainWindow window;
    ASSERT_TRUE(openWithBlocks(window, context));
    help.HHDisplayContents(&window);
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    const QRect kept = frameOf(*helpWindow);
    ASSERT_TRUE(window.screen()->availableGeometry().contains(kept)) << text(kept);

    // Asked again with the page's name, once the help window has been framed anew.
    const auto keptFor = [&](const QWidget& caller, const char* page) {
        SCOPED_TRACE(page);
        const HelpWindow* again = shown();
        ASSERT_EQ(again, helpWindow);
        EXPECT_TRUE(waitUntil([&] { return again->browser()->source().fileName() == QLatin1String(page); }));
        EXPECT_TRUE(waitUntil([&] { return frameOf(*again) == kept; }, 2000))
            << text(frameOf(*again)) << " instead of " << text(kept);
        EXPECT_TRUE(waitUntil([&] { return x.isAbove(again->winId(), caller.window()->winId()); }));
    };

    window.action("mnuBlockAccelDecel")->trigger();
    QMdiSubWindow* block = window.mdiArea()->activeSubWindow();
    ASSERT_NE(block, nullptr);
    auto* blockHelp = block->findChild<QPushButton*>(QStringLiteral("CommandHelp"));
    ASSERT_NE(blockHelp, nullptr);
    QTest::mouseClick(blockHelp, Qt::LeftButton);
    keptFor(*block, "AccelDecel.htm");
    saveScreen(QStringLiteral("HelpKeptAfterAccelDecel"));

    FormSelectCommMode dialog(context.model, &help, &window);
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return framed(&dialog); }));
    QTest::mouseClick(dialog.helpButton(), Qt::LeftButton);
    keptFor(dialog, "Select Comm Mode.htm");

    // And once more from the block window, as the user goes back to it.
    dialog.close();
    QTest::mouseClick(blockHelp, Qt::LeftButton);
    keptFor(*block, "AccelDecel.htm");
}

long long area(const QRect& r)
{
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

// F1 on a window that opens centred on the screen, with no side that has room for the whole help
// window: the help window leaves the window's title bar and push buttons in view and covers at
// most a seventh of it.
TEST_F(WindowManagerHelp, HelpOnACentredWindowLeavesItsTitleBarAndButtonsInView)
{
    WindowContext context;
    MainWindow window;
    window.attachModel(context.model);
    registerOperatorTools(window, context.model, help);
    ASSERT_TRUE(open(window, kFirstStart));

    const auto expectInView = [&](QWidget& caller, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(waitUntil([&] { return framed(&caller); }));
        // F1 works in the window that has the focus, as for the user.
        caller.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &caller; }));
        help.HHClose();  // opened anew, for this caller
        QTest::keyClick(&caller, Qt::Key_F1);
        const HelpWindow* helpWindow = shown();
        ASSERT_NE(helpWindow, nullptr);
        saveScreen(QStringLiteral("HelpBeside") + name);
        const QRect frame = frameOf(*helpWindow);
        const QRect callerFrame = frameOf(caller);
        EXPECT_TRUE(caller.screen()->availableGeometry().contains(frame)) << text(frame);
        EXPECT_FALSE(frame.intersects(titleBar(caller))) << text(frame);
        int buttons = 0;
        for (const QPushButton* button : caller.findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            ++buttons;
            EXPECT_FALSE(frame.intersects(onScreen(button)))
                << text(frame) << " over " << button->objectName().toStdString();
        }
        EXPECT_GE(buttons, 4);
        EXPECT_LE(area(frame & callerFrame), area(callerFrame) * 15 / 100)
            << text(frame) << " over " << text(callerFrame);
    };

    wizards::FormWizardBasic wizard(context.model, help, &window);
    wizard.show();
    expectInView(wizard, QStringLiteral("BasicWizard"));
    wizard.close();

    context.fakes.messages.answer(MessageResult::Yes);
    window.action("mnuToolsVirtualOperator")->trigger();
    auto* panel = window.findChild<FormVirtualOperator*>();
    ASSERT_NE(panel, nullptr);
    expectInView(*panel, QStringLiteral("VirtualOperator"));
}

// A point of the area that none of the rectangles covers, searched from the area's bottom-left
// corner, where windows leave room most often; null when there is none.
std::optional<QPoint> clearPoint(const QRect& area, const std::vector<QRect>& covering)
{
    for (int y = area.bottom() - 4; y >= area.top() + 4; y -= 8)
        for (int x = area.left() + 4; x <= area.right() - 4; x += 8)
            if (std::none_of(covering.begin(), covering.end(), [&](const QRect& r) { return r.contains(x, y); }))
                return QPoint(x, y);
    return std::nullopt;
}

// Help stays above the window that asked for it whatever the user clicks in that window: with the
// main window maximised, F1 in a block window, then a click into the work area and one into the
// block window's drawing; F1 on the basic wizard, then a click into the wizard. Each click brings
// the window clicked forward, as the window manager does for the user; help stays on top.
TEST_F(WindowManagerHelp, HelpStaysAboveTheWindowThatAskedWhereverTheUserClicksInIt)
{
    wm::XServer x;
    ASSERT_TRUE(x.ok());
    WindowContext context;
    MainWindow window;
    ASSERT_TRUE(openWithBlocks(window, context));
    ASSERT_TRUE(askWindowManager([&] { wm::setMaximised(window.winId(), true); },
                                 [&] { return isMaximisedOnScreen(window); }));

    // Above the caller once the window manager has done with the click, and for a while after.
    const auto expectStaysAbove = [&](const QWidget& helpWindow, WId caller) {
        EXPECT_TRUE(waitUntil([&] { return x.isAbove(helpWindow.winId(), caller); }));
        EXPECT_FALSE(waitUntil([&] { return !x.isAbove(helpWindow.winId(), caller); }, 500));
    };

    // A click at a point of the caller that help leaves in view, on none of the controls the user
    // operates (nor on what else is named): the window clicked comes forward and takes the
    // keyboard, and help stays above it. Openbox gives the keyboard on a click inside a window to
    // windows of the ordinary kinds only; a fixed window (a toolbar to openbox) asks for it
    // itself, as Qt sees the click, which the window manager may grant a moment later.
    const auto expectAboveAfterAClick = [&](const QWidget& clicked, std::vector<QRect> covering, const char* what,
                                            bool focusedByTheWindowManager = true) {
        SCOPED_TRACE(what);
        const HelpWindow* helpWindow = help.window();
        ASSERT_NE(helpWindow, nullptr);
        // Help comes forward first, as when the user last worked in it.
        ASSERT_TRUE(askWindowManager([&] { wm::activate(helpWindow->winId()); },
                                     [&] { return x.activeWindow() == helpWindow->winId(); }));
        covering.push_back(frameOf(*helpWindow));
        for (const QWidget* control : clicked.findChildren<QWidget*>())
            if (control->isVisible() && control->focusPolicy() != Qt::NoFocus)
                covering.push_back(onScreen(control));
        const std::optional<QPoint> point = clearPoint(onScreen(&clicked), covering);
        ASSERT_TRUE(point.has_value()) << "nothing of " << text(onScreen(&clicked)) << " in view";
        const QWidget* modal = QApplication::activeModalWidget();
        wm::click(*point);
        const WId caller = clicked.window()->winId();
        if (focusedByTheWindowManager) {
            EXPECT_TRUE(waitUntil([&] { return x.activeWindow() == caller; }))
                << "clicked at " << point->x() << ',' << point->y();
        }
        expectStaysAbove(*helpWindow, caller);
        EXPECT_TRUE(x.isViewable(helpWindow->winId()));
        EXPECT_EQ(QApplication::activeModalWidget(), modal) << "the click opened a window";
    };

    window.action("mnuBlockAccelDecel")->trigger();
    QMdiSubWindow* block = window.mdiArea()->activeSubWindow();
    ASSERT_NE(block, nullptr);
    pressF1(*block->widget());
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_TRUE(waitUntil([&] { return helpWindow->browser()->source().fileName() == u"AccelDecel.htm"; }));
    EXPECT_TRUE(waitUntil([&] { return x.isAbove(helpWindow->winId(), window.winId()); }));
    // Owned, it is still a window of its own to the user, moved, resized and closed. Openbox would
    // minimise the main window with it: it is not offered minimising there.
    const QStringList actions = wm::allowedActions(helpWindow->winId());
    for (const char* offered : {"MOVE", "RESIZE", "CLOSE"})
        EXPECT_TRUE(actions.contains(QLatin1String(offered))) << offered << " not in " << actions.join(u' ').toStdString();
    EXPECT_FALSE(actions.contains(QStringLiteral("MINIMIZE"))) << actions.join(u' ').toStdString();

    expectAboveAfterAClick(*window.mdiArea()->viewport(), {onScreen(block)}, "work area");
    expectAboveAfterAClick(*block->widget(), {}, "block window's drawing");
    saveScreen(QStringLiteral("HelpAboveTheMaximisedMainWindowAfterAClick"));

    wizards::FormWizardBasic wizard(context.model, help, &window);
    wizard.show();
    ASSERT_TRUE(waitUntil([&] { return framed(&wizard); }));
    help.HHClose();  // opened anew, beside the wizard
    pressF1(wizard);
    ASSERT_NE(shown(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return x.isAbove(help.window()->winId(), wizard.winId()); }));
    expectAboveAfterAClick(wizard, {}, "wizard", false);
    // Once more in the middle of its title bar (its ends hold the window menu and the close box),
    // the wizard already active: the window manager brings a window forward on every click.
    const QPoint onTitle = titleBar(wizard).center();
    ASSERT_FALSE(frameOf(*help.window()).contains(onTitle));
    wm::click(onTitle);
    expectStaysAbove(*help.window(), wizard.winId());
    EXPECT_EQ(x.activeWindow(), wizard.winId());
}

// The help window's frame, border included, lies wholly on the screen of the window that asked,
// though that window's own border differs: a maximised main window has none at its sides and
// bottom, a fixed dialog a thin one, the help window a grip at its bottom.
TEST_F(WindowManagerHelp, HelpFrameLiesWhollyOnTheScreenWhateverTheCallersBorder)
{
    WindowContext context;
    MainWindow window;
    registerOperatorTools(window, context.model, help);
    ASSERT_TRUE(openWithBlocks(window, context));
    const QRect screen = window.screen()->availableGeometry();

    const auto expectOnScreen = [&](QWidget& caller, const QString& name) {
        SCOPED_TRACE(name.toStdString());
        help.HHClose();  // opened anew, for this caller
        pressF1(caller);
        const HelpWindow* helpWindow = shown();
        ASSERT_NE(helpWindow, nullptr);
        saveScreen(QStringLiteral("HelpOnScreenFrom") + name);
        // The frame exactly as the window manager draws it, border and grip included.
        const QRect frame = frameOf(*helpWindow);
        EXPECT_EQ(frame.size(), helpWindow->size().grownBy(helpWindow->windowHandle()->frameMargins()));
        EXPECT_TRUE(screen.contains(frame)) << text(frame) << " on " << text(screen);
    };

    // The operator panel's setup dialog, centred on the panel as it opens from there.
    context.fakes.messages.answer(MessageResult::Yes);
    window.action("mnuToolsVirtualOperator")->trigger();
    auto* panel = window.findChild<FormVirtualOperator*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return framed(panel); }));
    {
        FormVirtualOperatorSetup setup(context.model, panel->logic(), 0, &help, panel);
        setup.show();
        ASSERT_TRUE(waitUntil([&] { return framed(&setup); }));
        expectOnScreen(setup, QStringLiteral("VisualOperatorSetup"));
    }
    panel->close();

    ASSERT_TRUE(askWindowManager([&] { wm::setMaximised(window.winId(), true); },
                                 [&] { return isMaximisedOnScreen(window); }));
    for (const char* action : {"mnuBlockFloop", "mnuBlockVloop"}) {
        window.action(action)->trigger();
        QMdiSubWindow* block = window.mdiArea()->activeSubWindow();
        ASSERT_NE(block, nullptr);
        expectOnScreen(*block->widget(), QString::fromLatin1(action));
    }
}

// Runs a step that opens a modal window, which runs its own loop until it closes, and the rest
// while that window is open; the window is closed after. Both run inside the application's loop,
// as in the program: in a test a loop of its own returns at once once a main window has closed.
void whileModal(const std::function<void()>& open, const std::function<void(QWidget& modal)>& rest)
{
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QWidget* modal = nullptr;
            if (waitUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr && framed(modal); })) {
                rest(*modal);
                modal->close();
            } else {
                ADD_FAILURE() << "no modal window opened";
            }
        });
        open();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

// A window's push button by its caption, mnemonic aside.
const QPushButton* buttonOf(const QWidget& window, const QString& caption)
{
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisible() && button->text().remove(u'&') == caption)
            return button;
    return nullptr;
}

// The help window dragged by its title bar, as the user does, until its frame's centre is at
// the point. A window manager busy with the window may take the press for none, so the drag goes
// again from where the window is until it is done or the time is up.
void dragHelpTo(const HelpWindow& helpWindow, QPoint centre)
{
    const auto there = [&] { return (frameOf(helpWindow).center() - centre).manhattanLength() <= 4; };
    const QDeadlineTimer deadline(kWaitMs);
    while (!there() && !deadline.hasExpired()) {
        const QPoint grip = titleBar(helpWindow).center();
        wm::drag(grip, grip + centre - frameOf(helpWindow).center());
        waitUntil(there, 1000);
    }
    ASSERT_TRUE(there()) << text(frameOf(helpWindow));
}

// Help never hides the title bar or the push buttons of the window it serves through what the
// program did: when another window asks for the open help window, it keeps its frame only where
// that leaves the new caller's title bar and buttons free, else it is placed anew; when the
// caller grows under it, likewise. Each row ends with the caller open, help open for it; help
// must then leave the caller's title bar and the named buttons in view.
TEST_F(WindowManagerHelp, HelpKeepsItsFrameOnlyWhereItLeavesTheCallersButtonsInView)
{
    wm::XServer x;
    ASSERT_TRUE(x.ok());
    using Then = std::function<void(QWidget& caller)>;
    struct Row {
        const char* what;
        QSize screen;  // the room the program has; the display is 1600x1000
        std::function<void(WindowManagerHelp&, WindowContext&, MainWindow&, const Then&)> steps;
        QStringList inView;
    };
    const Row rows[] = {
        {"help from Velocity Loop moved to the screen's middle, then Tutorels > Basic Setup and F1",
         {1600, 1000},
         [](WindowManagerHelp& f, WindowContext& context, MainWindow& window, const Then& then) {
             registerWizards(window, context.model, f.help);
             ApplyDriveModel(context.model, 3);
             ASSERT_TRUE(f.openWithBlocks(window, context));
             window.action("mnuBlockVloop")->trigger();
             QMdiSubWindow* block = window.mdiArea()->activeSubWindow();
             ASSERT_NE(block, nullptr);
             pressF1(*block->widget());
             const HelpWindow* helpWindow = f.shown();
             ASSERT_NE(helpWindow, nullptr);
             dragHelpTo(*helpWindow, window.screen()->availableGeometry().center());
             whileModal([&] { window.action("mnuTutorelsBasic")->trigger(); },
                        [&](QWidget& wizard) {
                            pressF1(wizard);
                            then(wizard);
                        });
         },
         {"Cancel", "< Back", "Next >", "Finish"}},
        {"1024x768: the operator panel's Help, then Setup... and F1",
         {1024, 768},
         [](WindowManagerHelp& f, WindowContext& context, MainWindow& window, const Then& then) {
             window.attachModel(context.model);
             registerOperatorTools(window, context.model, f.help);
             ASSERT_TRUE(open(window, kFirstStart));
             context.fakes.messages.answer(MessageResult::Yes);
             window.action("mnuToolsVirtualOperator")->trigger();
             auto* panel = window.findChild<FormVirtualOperator*>();
             ASSERT_NE(panel, nullptr);
             ASSERT_TRUE(waitUntil([&] { return framed(panel); }));
             QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("CommandHelp")), Qt::LeftButton);
             ASSERT_NE(f.shown(), nullptr);
             whileModal(
                 [&] {
                     QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("CommandSetup")),
                                       Qt::LeftButton);
                 },
                 [&](QWidget& setup) {
                     pressF1(setup);
                     then(setup);
                 });
             panel->close();
         },
         {"OK", "Apply", "Cancel"}},
        {"first start: F1 in Select Comm Mode, then Offline",
         {1600, 1000},
         [](WindowManagerHelp& f, WindowContext& context, MainWindow& window, const Then& then) {
             window.applyPlacement(kFirstStart, WindowStateNormal);
             FormSelectCommMode dialog(context.model, &f.help, &window);
             dialog.show();
             ASSERT_TRUE(waitUntil([&] { return framed(&dialog); }));
             pressF1(dialog);
             ASSERT_NE(f.shown(), nullptr);
             const QSize before = dialog.size();
             // On its caption, at its left end: the option takes clicks on its circle and caption.
             QTest::mouseClick(dialog.offlineOption(), Qt::LeftButton, {},
                               QPoint(8, dialog.offlineOption()->height() / 2));
             ASSERT_TRUE(dialog.offlineOption()->isChecked());
             ASSERT_TRUE(waitUntil([&] { return dialog.height() > before.height() && framed(&dialog); }));
             then(dialog);
         },
         {"OK", "Help"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::optional<wm::SmallerScreen> smaller;
        const QRect display = QGuiApplication::primaryScreen()->geometry();
        if (row.screen != display.size())
            smaller.emplace(row.screen);
        ASSERT_TRUE(waitUntil([&] {
            return QGuiApplication::primaryScreen()->availableGeometry() == QRect(display.topLeft(), row.screen);
        })) << text(QGuiApplication::primaryScreen()->availableGeometry());
        WindowContext context;
        MainWindow window;
        bool checked = false;
        row.steps(*this, context, window, [&](QWidget& caller) {
            checked = true;
            const HelpWindow* helpWindow = shown();
            ASSERT_NE(helpWindow, nullptr);
            std::vector<const QPushButton*> buttons;
            for (const QString& caption : row.inView) {
                buttons.push_back(buttonOf(caller, caption));
                ASSERT_NE(buttons.back(), nullptr) << caption.toStdString();
            }
            const auto inView = [&] {
                const QRect frame = frameOf(*helpWindow);
                return !frame.intersects(titleBar(caller)) &&
                       std::none_of(buttons.begin(), buttons.end(),
                                    [&](const QPushButton* b) { return frame.intersects(onScreen(b)); });
            };
            EXPECT_TRUE(waitUntil(inView)) << text(frameOf(*helpWindow)) << " over " << text(frameOf(caller));
            EXPECT_TRUE(caller.screen()->availableGeometry().contains(frameOf(*helpWindow)))
                << text(frameOf(*helpWindow));
            EXPECT_TRUE(waitUntil([&] { return x.isAbove(helpWindow->winId(), caller.winId()); }));
            saveScreen(QStringLiteral("HelpClearOf") +
                       QString::fromLatin1(caller.metaObject()->className()).section(QStringLiteral("::"), -1));
        });
        EXPECT_TRUE(checked);
        help.HHClose();
    }
}

// At 1366x768, F1 in Analog Input 1 at the right edge of the first-start main window: help opens
// in the room beside the main window, over none of the program's windows, not below the block
// window over the others and the status bar.
TEST_F(WindowManagerHelp, HelpFromABlockWindowAtTheMainWindowsEdgeGoesBesideTheMainWindow)
{
    wm::XServer x;
    ASSERT_TRUE(x.ok());
    const QRect display = QGuiApplication::primaryScreen()->geometry();
    const QSize size(1366, 768);
    wm::SmallerScreen smaller(size);
    ASSERT_TRUE(waitUntil([&] {
        return QGuiApplication::primaryScreen()->availableGeometry() == QRect(display.topLeft(), size);
    }));
    WindowContext context;
    MainWindow window;
    ASSERT_TRUE(openWithBlocks(window, context));
    window.action("mnuBlockAccelDecel")->trigger();
    window.action("mnuBlockDigitalInput(1)")->trigger();
    window.action("mnuBlockAnalogInput(1)")->trigger();
    QMdiSubWindow* block = window.mdiArea()->activeSubWindow();
    ASSERT_NE(block, nullptr);
    block->move(window.mdiArea()->viewport()->width() - block->width(), 0);
    pressF1(*block->widget());
    const HelpWindow* helpWindow = shown();
    ASSERT_NE(helpWindow, nullptr);
    saveScreen(QStringLiteral("HelpBesideTheMainWindowAt1366"));
    const QRect frame = frameOf(*helpWindow);
    EXPECT_FALSE(frame.intersects(frameOf(window))) << text(frame) << " over " << text(frameOf(window));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame)) << text(frame);
    EXPECT_GE(frame.width(), 480) << text(frame);
    help.HHClose();
}

// Help put over its caller by the user stays there when the caller asks again: F1 in the basic
// wizard, help dragged over the wizard's buttons, F1 again.
TEST_F(WindowManagerHelp, HelpTheUserPutsOverItsCallerStaysThere)
{
    WindowContext context;
    MainWindow window;
    window.attachModel(context.model);
    registerWizards(window, context.model, help);
    ApplyDriveModel(context.model, 3);
    ASSERT_TRUE(open(window, kFirstStart));
    bool checked = false;
    whileModal([&] { window.action("mnuTutorelsBasic")->trigger(); },
               [&](QWidget& wizard) {
                   pressF1(wizard);
                   const HelpWindow* helpWindow = shown();
                   ASSERT_NE(helpWindow, nullptr);
                   dragHelpTo(*helpWindow, frameOf(wizard).center());
                   const QRect put = frameOf(*helpWindow);
                   ASSERT_TRUE(put.intersects(onScreen(buttonOf(wizard, QStringLiteral("Finish")))));
                   pressF1(wizard);
                   EXPECT_FALSE(waitUntil([&] { return frameOf(*helpWindow) != put; }, 1500))
                       << text(frameOf(*helpWindow)) << " instead of " << text(put);
                   checked = true;
               });
    EXPECT_TRUE(checked);
}

// How the windows stand to each other once help is open, as a table: the window that asked for
// help (the caller), what opens next or what the user does, and what must then hold. An owned
// window stays above its owner, and of one owner's windows the one opened or clicked last is on
// top: help stays above its caller and below what the caller opens after it. Minimising help
// leaves every other window shown. The keyboard follows the user: a click or a pick from a list
// gives the window the keyboard, and a window that closes hands it to the window that opened it,
// even where its help had it. Help from a block window, Compare, Trend or the Change Journal is
// the main window's.
enum class Caller { Main, BlockWindow, Compare, Trend, ChangeJournal, Wizard, IOWizard, ColorSettings, OperatorSetup };
enum class Step {
    MessageBox,         // the caller opens a message box (the wizard: Next until a check fails)
    MessageBoxClicked,  // and then the user clicks on it
    ExportUnwritable,   // Export: the file dialog, a path that cannot be written, and the message then
    VirtualOperator,    // Tools > Virtual Operator, Yes to "Unassign inputs?" with the mouse, then Tab
    SubDialog,          // the caller opens its dialog: Select Drive Model, Select Color, Color Settings
    SubDialogClicked,
    MinimiseHelp,  // the window manager is asked to minimise help, as its title bar button does
    MinimiseCaller,  // the window manager is asked to minimise the (modal) caller, as a task bar does
    AskAgainAfterMinimising,  // help minimised (where the window manager offers it), then F1 again
    ClickCaller,   // with help holding the keyboard, clicks into the caller's page, ten times
    ClickPage,     // the wizard on the row's page, F1 there, then a click into the page
    PickFromList,  // with help holding the keyboard, a Destination picked with the mouse, then Esc
    CloseByOk,     // with help holding the keyboard, the caller is closed by a click on its button
    CloseByCancel,
    CloseByEsc,  // a click into the caller, then Esc
    CloseByCloseBox,
    CloseBlockWindow,  // the block window's close box
    CloseAll,          // Window > Close All
};
// The windows by the part they play.
enum class Role { Main, Caller, Help, Opened, Panel };

struct RelationRow {
    std::string name;
    Caller caller;
    Step step;
    std::vector<std::pair<Role, Role>> above;  // the first stacked above the second
    std::optional<Role> active;                // the window with the keyboard at the end
    std::vector<Role> shown;                   // windows that stay on the screen
    QSize screen;  // the room the program has, where smaller than the display
    int page = 0;  // the wizard's page the caller is on
};

void PrintTo(const RelationRow& row, std::ostream* out)
{
    *out << row.name;
}

const RelationRow kFixedRelationRows[] = {
    {"MainVirtualOperator", Caller::Main, Step::VirtualOperator,
     {{Role::Panel, Role::Help}, {Role::Panel, Role::Main}, {Role::Help, Role::Main}}, Role::Panel, {Role::Help}, {}},
    {"MainVirtualOperatorSmallScreen", Caller::Main, Step::VirtualOperator,
     {{Role::Panel, Role::Help}, {Role::Panel, Role::Main}, {Role::Help, Role::Main}}, Role::Panel, {Role::Help},
     {1024, 768}},
    {"BlockWindowMessageBox", Caller::BlockWindow, Step::MessageBox,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"BlockWindowColorSettings", Caller::BlockWindow, Step::SubDialogClicked,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"CompareMessageBox", Caller::Compare, Step::MessageBox,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"CompareExportUnwritable", Caller::Compare, Step::ExportUnwritable,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"CompareClosed", Caller::Compare, Step::CloseBlockWindow,
     {{Role::Help, Role::Main}}, std::nullopt, {Role::Help, Role::Main}, {}},
    {"ChangeJournalExportUnwritable", Caller::ChangeJournal, Step::ExportUnwritable,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"ChangeJournalClosed", Caller::ChangeJournal, Step::CloseBlockWindow,
     {{Role::Help, Role::Main}}, std::nullopt, {Role::Help, Role::Main}, {}},
    {"TrendMessageBox", Caller::Trend, Step::MessageBox,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"TrendExportUnwritable", Caller::Trend, Step::ExportUnwritable,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {}},
    {"TrendExportUnwritableSmallScreen", Caller::Trend, Step::ExportUnwritable,
     {{Role::Opened, Role::Help}, {Role::Help, Role::Main}}, Role::Opened, {}, {1024, 768}},
    {"TrendClosed", Caller::Trend, Step::CloseBlockWindow,
     {{Role::Help, Role::Main}}, std::nullopt, {Role::Help, Role::Main}, {}},
    {"WizardMessageBox", Caller::Wizard, Step::MessageBox,
     {{Role::Opened, Role::Help}, {Role::Opened, Role::Caller}}, Role::Opened, {}, {}},
    {"WizardMessageBoxClicked", Caller::Wizard, Step::MessageBoxClicked,
     {{Role::Opened, Role::Help}, {Role::Opened, Role::Caller}}, Role::Opened, {}, {}},
    {"WizardSelectDriveModel", Caller::Wizard, Step::SubDialog,
     {{Role::Opened, Role::Help}, {Role::Opened, Role::Caller}}, Role::Opened, {}, {}},
    {"ColorSettingsSelectColor", Caller::ColorSettings, Step::SubDialog,
     {{Role::Opened, Role::Help}, {Role::Opened, Role::Caller}}, Role::Opened, {}, {}},
    {"ColorSettingsSelectColorClicked", Caller::ColorSettings, Step::SubDialogClicked,
     {{Role::Opened, Role::Help}, {Role::Opened, Role::Caller}}, Role::Opened, {}, {}},
    {"BlockWindowHelpMinimised", Caller::BlockWindow, Step::MinimiseHelp, {}, std::nullopt, {Role::Main}, {}},
    {"WizardHelpMinimised", Caller::Wizard, Step::MinimiseHelp, {}, std::nullopt, {Role::Main, Role::Caller}, {}},
    {"WizardMinimised", Caller::Wizard, Step::MinimiseCaller, {}, Role::Caller, {Role::Main, Role::Caller}, {}},
    {"ColorSettingsMinimised", Caller::ColorSettings, Step::MinimiseCaller, {}, Role::Caller,
     {Role::Main, Role::Caller}, {}},
    {"OperatorSetupMinimised", Caller::OperatorSetup, Step::MinimiseCaller, {}, Role::Caller,
     {Role::Panel, Role::Caller}, {}},
    {"BlockWindowHelpMinimisedAskedAgain", Caller::BlockWindow, Step::AskAgainAfterMinimising,
     {{Role::Help, Role::Main}}, Role::Help, {Role::Help, Role::Main}, {}},
    {"WizardHelpMinimisedAskedAgain", Caller::Wizard, Step::AskAgainAfterMinimising,
     {{Role::Help, Role::Caller}}, Role::Help, {Role::Help, Role::Caller}, {}},
    {"WizardClickedWhileHelpHasTheKeyboard", Caller::Wizard, Step::ClickCaller,
     {{Role::Help, Role::Caller}}, Role::Caller, {Role::Help}, {}},
    {"OperatorSetupDestinationPicked", Caller::OperatorSetup, Step::PickFromList, {}, Role::Panel, {}, {}},
    {"OperatorSetupOk", Caller::OperatorSetup, Step::CloseByOk, {}, Role::Panel, {}, {}},
    {"OperatorSetupCancel", Caller::OperatorSetup, Step::CloseByCancel, {}, Role::Panel, {}, {}},
    {"OperatorSetupEsc", Caller::OperatorSetup, Step::CloseByEsc, {}, Role::Panel, {}, {}},
    {"OperatorSetupCloseBox", Caller::OperatorSetup, Step::CloseByCloseBox, {}, Role::Panel, {}, {}},
    {"WizardCancel", Caller::Wizard, Step::CloseByCancel, {}, Role::Main, {}, {}},
    {"BlockWindowClosed", Caller::BlockWindow, Step::CloseBlockWindow,
     {{Role::Help, Role::Main}}, std::nullopt, {Role::Help, Role::Main}, {}},
    {"BlockWindowsClosedAll", Caller::BlockWindow, Step::CloseAll,
     {{Role::Help, Role::Main}}, std::nullopt, {Role::Help, Role::Main}, {}},
};

// The rows above, and a click into each page of both wizards after F1 there.
std::vector<RelationRow> relationRows()
{
    std::vector<RelationRow> rows(std::begin(kFixedRelationRows), std::end(kFixedRelationRows));
    for (const auto& [caller, wizard] : {std::pair{Caller::Wizard, "BasicWizard"}, std::pair{Caller::IOWizard, "IOWizard"}})
        for (int page = 0; page < wizards::kPageCount; ++page)
            rows.push_back({std::string(wizard) + "Page" + std::to_string(page) + "Clicked", caller, Step::ClickPage,
                            {{Role::Help, Role::Caller}}, Role::Caller, {Role::Help}, {}, page});
    return rows;
}

// Hears the window manager minimise the window it watches.
struct HeardMinimised : QObject {
    bool minimised = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isMinimized())
            minimised = true;
        return false;
    }
};

struct WindowManagerRelations : WindowManagerHelp, ::testing::WithParamInterface<RelationRow> {
    wm::XServer x;
    WindowContext context;
    MainWindow window;
    QtMessagePrompt overMain{&window};  // the program's messages, over the main window
    QPointer<QWidget> caller;  // the caller's window
    QPointer<QWidget> opened;
    QPointer<QWidget> panel;
    bool modalRan = false;  // whileModal's window has opened

    QWidget* role(Role r) const
    {
        switch (r) {
        case Role::Main: return const_cast<MainWindow*>(&window);
        case Role::Caller: return caller;
        case Role::Help: return help.window();
        case Role::Opened: return opened;
        case Role::Panel: return panel;
        }
        return nullptr;
    }

    bool active(const QWidget* w) const
    {
        return w && x.activeWindow() == w->winId() && QApplication::activeWindow() == w;
    }

    // A click as the user's mouse gives it, at a point of the widget that help leaves in view; a
    // widget under help, or scrolled out of the work area's view, gets it from Qt alone.
    void userClick(QWidget* w, std::optional<QPoint> at = std::nullopt)
    {
        const QPoint local = at.value_or(w->rect().center());
        // Where the user sees it: a window manager that has just moved the window (one placed
        // partly off a small screen) has not yet told the program, whose own mapping is stale.
        const std::optional<QPoint> origin = x.originOnScreen(w->window()->winId());
        const QPoint point = origin ? *origin + w->mapTo(w->window(), local) : w->mapToGlobal(local);
        const HelpWindow* helpWindow = help.window();
        if ((helpWindow && helpWindow->isVisible() && frameOf(*helpWindow).contains(point) && w->window() != helpWindow) ||
            !w->visibleRegion().contains(local))
            QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFromGlobal(point));
        else
            wm::click(point);
    }

    // A click on a free spot of the window: none of its controls, nothing over it.
    void clickIntoPage(QWidget& clicked)
    {
        std::vector<QRect> covering{frameOf(*help.window())};
        for (const QWidget* control : clicked.findChildren<QWidget*>())
            if (control->isVisible() && control->focusPolicy() != Qt::NoFocus)
                covering.push_back(onScreen(control));
        const std::optional<QPoint> point = clearPoint(onScreen(&clicked), covering);
        ASSERT_TRUE(point.has_value());
        wm::click(*point);
    }

    // A control of the page that takes the keyboard on a click and opens nothing (an entry box,
    // a spin box, an option, a check box), enabled and wholly in view beside help; null when the
    // page has none.
    QWidget* controlInView(QWidget& page) const
    {
        const QRect helpFrame = frameOf(*help.window());
        for (QWidget* control : page.findChildren<QWidget*>()) {
            const bool opensNothing = qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
                                      qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control);
            if (opensNothing && control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::ClickFocus) &&
                control->visibleRegion().contains(control->rect()) && !helpFrame.intersects(onScreen(control)))
                return control;
        }
        return nullptr;
    }

    // A click into the caller brings it forward over help, and the window manager gives it the
    // keyboard; help is back above it as the caller takes the keyboard, not seconds later (it
    // sat beneath the wizard then, where the user looked for it). The program's own reaction is
    // a few X requests: a second is ample on a busy machine, and half the time the program gives
    // up waiting for a caller that never gets the keyboard.
    void expectHelpBackAboveAsTheCallerTakesTheKeyboard(const QWidget& callerWindow, const char* clicked)
    {
        SCOPED_TRACE(clicked);
        constexpr int kBackAboveMs = 1000;
        ASSERT_TRUE(waitUntil([&] { return active(&callerWindow); }));
        const WId helpId = help.window()->winId();
        EXPECT_TRUE(waitUntil([&] { return x.isAbove(helpId, callerWindow.winId()); }, kBackAboveMs))
            << "help still beneath " << callerWindow.windowTitle().toStdString() << " " << kBackAboveMs
            << " ms after it took the keyboard";
    }

    // Runs body from inside the loop of the modal window that trigger opens, once the window
    // manager shows it; body closes it. False when none opened.
    bool whileModal(const std::function<void()>& trigger, const std::function<void(QWidget&)>& body)
    {
        return whileModals(trigger, {body});
    }

    // The same for modal windows that open one after the other as the one before closes (a file
    // dialog, then a message box): each body in turn, from inside the loop of its window. False
    // when not all of them opened.
    bool whileModals(const std::function<void()>& trigger, const std::vector<std::function<void(QWidget&)>>& bodies)
    {
        QPointer<QWidget> last = QApplication::activeModalWidget();
        std::size_t ran = 0;
        modalRan = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (ran == bodies.size() || !modal || modal == last || !framed(modal))
                return;
            last = modal;
            modalRan = true;
            if (++ran == bodies.size())
                poll.stop();
            const QPointer<QWidget> open = modal;
            bodies[ran - 1](*modal);
            // Each body closes its window. One whose click or key went astray (a window manager
            // still busy with the window on a loaded machine) would leave the program in that
            // window's loop for good: the test fails there instead of hanging until it is killed.
            if (!waitUntil([&] { return !open || !open->isVisible(); })) {
                ADD_FAILURE() << open->windowTitle().toStdString() << " stayed open after the step meant to close it";
                open->close();
            }
        });
        poll.start();
        trigger();
        waitUntil([&] { return ran == bodies.size(); });
        return ran == bodies.size();
    }

    // Help comes forward and takes the keyboard, as when the user last worked in it.
    void helpTakesTheKeyboard()
    {
        const HelpWindow* helpWindow = help.window();
        ASSERT_NE(helpWindow, nullptr);
        ASSERT_TRUE(askWindowManager([&] { wm::activate(helpWindow->winId()); },
                                     [&] { return active(helpWindow); }));
    }

    // What the row says must hold, once the window manager is done, and for a while after.
    void expectTheRowHolds()
    {
        const RelationRow& row = GetParam();
        for (const auto& [upper, lower] : row.above) {
            const QWidget* u = role(upper);
            const QWidget* l = role(lower);
            ASSERT_TRUE(u && l) << "a window of the row is missing";
            EXPECT_TRUE(waitUntil([&] { return x.isAbove(u->winId(), l->winId()); }))
                << u->windowTitle().toStdString() << " not above " << l->windowTitle().toStdString();
            EXPECT_FALSE(waitUntil([&] { return !x.isAbove(u->winId(), l->winId()); }, 500))
                << u->windowTitle().toStdString() << " went below " << l->windowTitle().toStdString();
        }
        if (row.active) {
            const QWidget* a = role(*row.active);
            ASSERT_NE(a, nullptr);
            const auto titleOf = [](const QWidget* w) { return w ? w->windowTitle().toStdString() : std::string("none"); };
            const auto managersActive = [&]() -> const QWidget* {
                for (const QWidget* w : QApplication::topLevelWidgets())
                    if (w->testAttribute(Qt::WA_WState_Created) && w->winId() == x.activeWindow())
                        return w;
                return nullptr;
            };
            EXPECT_TRUE(waitUntil([&] { return active(a); }))
                << "active: " << titleOf(QApplication::activeWindow()) << ", to the window manager: "
                << titleOf(managersActive());
            EXPECT_FALSE(waitUntil([&] { return !active(a); }, 300));
        }
        for (const Role r : row.shown) {
            const QWidget* w = role(r);
            ASSERT_NE(w, nullptr) << "a window of the row closed";
            EXPECT_TRUE(waitUntil([&] { return x.isViewable(w->winId()); }));
            EXPECT_FALSE(waitUntil([&] { return !x.isViewable(w->winId()) || w->isMinimized(); }, 1000))
                << w->windowTitle().toStdString() << " went off the screen";
        }
    }

    // What the user does, with the caller open and its help shown.
    void act(QWidget& callerWindow, QWidget* helpAnchor)
    {
        const RelationRow& row = GetParam();
        switch (row.step) {
        case Step::MessageBox:
        case Step::MessageBoxClicked:
        case Step::SubDialog:
        case Step::SubDialogClicked: {
            const bool messageBox = row.step == Step::MessageBox || row.step == Step::MessageBoxClicked;
            const auto check = [&](QWidget& modal) {
                opened = &modal;
                saveScreen(QStringLiteral("Relations-") + QString::fromStdString(row.name));
                if (row.step == Step::MessageBoxClicked || row.step == Step::SubDialogClicked) {
                    expectTheRowHolds();
                    clickIntoPage(modal);
                }
                expectTheRowHolds();
                QTest::keyClick(&modal, Qt::Key_Escape);
            };
            ASSERT_TRUE(whileModal([&] { openNext(callerWindow, messageBox); }, check));
            // Once it closes, help is above its caller again.
            EXPECT_TRUE(waitUntil([&] { return x.isAbove(help.window()->winId(), callerWindow.winId()); }));
            break;
        }
        case Step::ExportUnwritable: {
            ASSERT_NE(helpAnchor, nullptr);
            auto* exportButton = helpAnchor->findChild<QPushButton*>(QStringLiteral("CommandExport"));
            if (!exportButton)
                exportButton = helpAnchor->findChild<QPushButton*>(QStringLiteral("CommandExportCsv"));
            ASSERT_NE(exportButton, nullptr);
            if (!exportButton->isEnabled()) {
                // An empty trend exports nothing: a trace first, picked in Add... with the keys.
                auto* add = helpAnchor->findChild<QPushButton*>(QStringLiteral("CommandAdd"));
                ASSERT_NE(add, nullptr);
                ASSERT_TRUE(whileModal([&] { userClick(add); }, [](QWidget& addTrace) {
                    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == &addTrace; }));
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("101"));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                }));
                ASSERT_TRUE(waitUntil([&] { return exportButton->isEnabled(); }));
            }
            // The file dialog: a file in /proc, where no file can be made, typed where the
            // dialog has the keyboard, and Return.
            const auto choose = [](QWidget& fileDialog) {
                ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == &fileDialog; }));
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("/proc/vantrel-export.csv"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            };
            const auto check = [&](QWidget& message) {
                opened = &message;
                saveScreen(QStringLiteral("Relations-") + QString::fromStdString(row.name));
                expectTheRowHolds();
                QTest::keyClick(&message, Qt::Key_Escape);
            };
            ASSERT_TRUE(whileModals([&] { userClick(exportButton); }, {choose, check}));
            EXPECT_TRUE(waitUntil([&] { return x.isAbove(help.window()->winId(), callerWindow.winId()); }));
            break;
        }
        case Step::VirtualOperator: {
            // The program's own question, answered with the mouse; the panel opens as it closes.
            context.fakes.seam.messages = &overMain;
            const auto yes = [&](QWidget& question) {
                ASSERT_TRUE(waitUntil([&] { return active(&question); }));
                userClick(const_cast<QPushButton*>(buttonOf(question, QStringLiteral("Yes"))));
            };
            // Tools > Virtual Operator with the mouse.
            QMenu* tools = window.menu(QStringLiteral("mnuTools"));
            ASSERT_NE(tools, nullptr);
            const auto pickFromTools = [&] {
                userClick(window.menuBar(), window.menuBar()->actionGeometry(tools->menuAction()).center());
                ASSERT_TRUE(waitUntil([&] { return tools->isVisible(); }));
                QAction* item = window.action("mnuToolsVirtualOperator");
                userClick(tools, tools->actionGeometry(item).center());
            };
            ASSERT_TRUE(whileModal(pickFromTools, yes));
            panel = window.findChild<FormVirtualOperator*>();
            ASSERT_NE(panel, nullptr);
            expectTheRowHolds();
            // Keys the user presses go to the panel: Tab takes the focus on among its controls.
            for (int i = 0; i < 3; ++i) {
                const QWidget* was = QApplication::focusWidget();
                wm::keys({XK_Tab});
                EXPECT_TRUE(waitUntil([&] {
                    return QApplication::focusWidget() != was && QApplication::focusWidget() &&
                           QApplication::focusWidget()->window() == panel;
                })) << "Tab " << i + 1 << " did not reach the panel";
            }
            panel->close();
            break;
        }
        case Step::MinimiseHelp:
            wm::iconify(help.window()->winId());
            expectTheRowHolds();
            break;
        case Step::MinimiseCaller: {
            // A modal window blocks the program: it does not stay minimised, nor its owner. The
            // program hears the window manager minimise it, and it comes back.
            HeardMinimised heard;
            callerWindow.installEventFilter(&heard);
            const QRect before = frameOf(callerWindow);
            wm::iconify(callerWindow.winId());
            if (!waitUntil([&] { return heard.minimised; }, 3000))
                GTEST_SKIP() << programOf(sessionWindowManager()) << " does not minimise " << row.name;
            expectTheRowHolds();
            // It comes back where it was.
            EXPECT_EQ(frameOf(callerWindow), before);
            break;
        }
        case Step::AskAgainAfterMinimising: {
            const HelpWindow* helpWindow = help.window();
            // Openbox offers help no minimising (it would minimise the owners with it).
            if (!wm::allowedActions(helpWindow->winId()).contains(QStringLiteral("MINIMIZE")))
                GTEST_SKIP() << programOf(sessionWindowManager()) << " offers help no minimising";
            ASSERT_TRUE(askWindowManager([&] { wm::iconify(helpWindow->winId()); },
                                         [&] { return !x.isViewable(helpWindow->winId()); }));
            // The user comes back to the window that asked and presses F1 there.
            clickIntoPage(callerWindow);
            ASSERT_TRUE(waitUntil([&] { return active(&callerWindow); }));
            pressF1(helpAnchor ? *helpAnchor : callerWindow);
            break;
        }
        case Step::ClickCaller:
            for (int i = 0; i < 10; ++i) {
                SCOPED_TRACE(i);
                helpTakesTheKeyboard();
                clickIntoPage(callerWindow);
                EXPECT_TRUE(waitUntil([&] { return active(&callerWindow); }));
                EXPECT_TRUE(waitUntil([&] { return x.isAbove(help.window()->winId(), callerWindow.winId()); }));
            }
            expectTheRowHolds();
            break;
        case Step::ClickPage: {
            auto* wizard = qobject_cast<wizards::WizardDialog*>(&callerWindow);
            ASSERT_NE(wizard, nullptr);
            ASSERT_EQ(wizard->shownPage(), row.page);
            QWidget& page = *wizard->page(row.page);
            // Help, as F1 opened it, has the keyboard as the user turns back to the page: a click on
            // a free spot of it, then, with help in use again, on a box or option that takes the
            // keyboard, where the page has one help leaves in view.
            ASSERT_TRUE(waitUntil([&] { return active(help.window()); }));
            clickIntoPage(page);
            expectHelpBackAboveAsTheCallerTakesTheKeyboard(*wizard, "a free spot of the page");
            expectTheRowHolds();
            if (QWidget* control = controlInView(page)) {
                helpTakesTheKeyboard();
                wm::click(control->mapToGlobal(control->rect().center()));
                expectHelpBackAboveAsTheCallerTakesTheKeyboard(*wizard, control->metaObject()->className());
                expectTheRowHolds();
            }
            // Help dragged over the wizard by its title bar stays in view there.
            dragHelpTo(*help.window(), frameOf(*wizard).center());
            EXPECT_TRUE(waitUntil([&] { return x.isAbove(help.window()->winId(), wizard->winId()); }));
            EXPECT_FALSE(waitUntil([&] { return !x.isAbove(help.window()->winId(), wizard->winId()); }, 1000))
                << "help went below the wizard it was dragged over";
            break;
        }
        case Step::PickFromList: {
            auto* destination = callerWindow.findChild<QComboBox*>(QStringLiteral("ComboDestination"));
            ASSERT_NE(destination, nullptr);
            helpTakesTheKeyboard();
            const int picked = destination->currentIndex() == 1 ? 2 : 1;
            userClick(destination);
            ASSERT_TRUE(waitUntil([&] { return destination->view()->isVisible(); }));
            QAbstractItemView* list = destination->view();
            const QRect item = list->visualRect(list->model()->index(picked, 0));
            wm::click(list->viewport()->mapToGlobal(item.center()));
            ASSERT_TRUE(waitUntil([&] { return !list->isVisible(); }));
            EXPECT_EQ(destination->currentIndex(), picked);
            // The keyboard stays in the dialog: Esc cancels it.
            EXPECT_TRUE(waitUntil([&] { return active(&callerWindow); }));
            QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
            break;
        }
        case Step::CloseByOk:
            helpTakesTheKeyboard();
            userClick(callerWindow.findChild<QPushButton*>(QStringLiteral("CommandOK")));
            break;
        case Step::CloseByCancel: {
            helpTakesTheKeyboard();
            auto* cancel = callerWindow.findChild<QPushButton*>(QStringLiteral("CommandCancel"));
            if (auto* wizard = qobject_cast<wizards::WizardDialog*>(&callerWindow))
                cancel = wizard->navButton(wizards::WizardDialog::Cancel);
            userClick(cancel);
            break;
        }
        case Step::CloseByEsc:
            helpTakesTheKeyboard();
            clickIntoPage(callerWindow);
            ASSERT_TRUE(waitUntil([&] { return active(&callerWindow); }));
            QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
            break;
        case Step::CloseByCloseBox:
            helpTakesTheKeyboard();
            wm::close(callerWindow.winId());
            break;
        case Step::CloseBlockWindow:
            ASSERT_NE(helpAnchor, nullptr);
            closeMdiFrameOf(helpAnchor);
            break;
        case Step::CloseAll: window.action("mnuWindowCloseAll")->trigger(); break;
        }
        if (row.step == Step::CloseBlockWindow || row.step == Step::CloseAll) {
            // Gone, as the program's loop deletes them; the Trend window only hides, keeping its
            // samples.
            EXPECT_TRUE(waitUntil([&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const QList<QMdiSubWindow*> left = window.mdiArea()->subWindowList();
                return std::all_of(left.begin(), left.end(), [](QMdiSubWindow* sub) {
                    return sub->isHidden() && qobject_cast<FormTrend*>(sub->widget());
                });
            }));
        }
        switch (row.step) {
        case Step::MessageBox:
        case Step::MessageBoxClicked:
        case Step::ExportUnwritable:
        case Step::VirtualOperator:
        case Step::SubDialog:
        case Step::SubDialogClicked:
        case Step::MinimiseHelp:
        case Step::MinimiseCaller:
        case Step::ClickCaller:
        case Step::ClickPage: break;  // checked on the way
        default: expectTheRowHolds(); break;
        }
    }

    // A child window of the work area opened from its menu entry asks for help, which is the main
    // window's; then the row's step.
    void actInChildWindow(const char* entry)
    {
        window.action(entry)->trigger();
        QMdiSubWindow* child = window.mdiArea()->activeSubWindow();
        ASSERT_NE(child, nullptr);
        caller = &window;
        pressF1(*child->widget());
        ASSERT_NE(shown(), nullptr);
        act(window, child->widget());
    }

    // F1 as the user's keyboard gives it (XTEST) once the window has the keyboard: the window
    // manager hears it first, and Qt takes the key's time for the user's last input, which the
    // window manager weighs as help opens.
    void userPressF1(QWidget& callerWindow)
    {
        ASSERT_TRUE(waitUntil([&] { return active(&callerWindow); }));
        wm::keys({XK_F1});
        // Qt reads the key from the server after the window manager has handled it.
        ASSERT_TRUE(waitUntil([&] { return help.window() != nullptr; })) << "F1 from the keyboard opened no help";
        ASSERT_NE(shown(), nullptr);
    }

    // The wizard as the user opens it: Tutorels > Basic Setup (or Inputs/Outputs) picked with
    // the mouse, the wizard modal in its own loop; there the row's page, F1 from the keyboard and
    // the row's step.
    void actInWizardFromTheMenu()
    {
        const RelationRow& row = GetParam();
        registerWizards(window, context.model, help);
        if (row.caller == Caller::Wizard)
            ApplyDriveModel(context.model, 3);  // the model the pages after the first need
        QMenu* tutorels = window.menu(QStringLiteral("mnuTutorels"));
        ASSERT_NE(tutorels, nullptr);
        const auto pick = [&] {
            // A window manager that has just framed the main window may still take the first
            // click as its own (kwin_x11): the user clicks again.
            for (int i = 0; i < 5 && !tutorels->isVisible(); ++i) {
                userClick(window.menuBar(), window.menuBar()->actionGeometry(tutorels->menuAction()).center());
                waitUntil([&] { return tutorels->isVisible(); }, 1000);
            }
            ASSERT_TRUE(tutorels->isVisible());
            QAction* item = window.action(row.caller == Caller::Wizard ? "mnuTutorelsBasic" : "mnuTutorelIO");
            userClick(tutorels, tutorels->actionGeometry(item).center());
        };
        ASSERT_TRUE(whileModal(pick, [&](QWidget& modal) {
            const auto closeWizard = qScopeGuard([&] {
                if (modal.isVisible())
                    QTest::keyClick(&modal, Qt::Key_Escape);
            });
            auto* wizard = qobject_cast<wizards::WizardDialog*>(&modal);
            ASSERT_NE(wizard, nullptr);
            caller = wizard;
            ASSERT_TRUE(walkWizardTo(*wizard, row.page));
            userPressF1(*wizard);
            act(*wizard, nullptr);
        }));
    }

    // The caller's next window: a message box, else its dialog.
    void openNext(QWidget& callerWindow, bool messageBox)
    {
        if (auto* wizard = qobject_cast<wizards::WizardDialog*>(&callerWindow)) {
            // The basic wizard checks each page as Next leaves it; its second page has Change....
            QPushButton* next = wizard->navButton(wizards::WizardDialog::Next);
            if (messageBox) {
                for (int i = 0; i < 6 && !modalRan; ++i) {
                    userClick(next);
                    waitUntil([&] { return modalRan; }, 1000);
                }
            } else {
                userClick(next);
                ASSERT_TRUE(waitUntil([&] { return wizard->shownPage() == 1; }));
                userClick(wizard->findChild<QPushButton*>(QStringLiteral("CommandChangeModel")));
            }
        } else if (callerWindow.inherits("vantrel::FormColorSettings")) {
            userClick(callerWindow.findChild<QPushButton*>(QStringLiteral("Shape1(0)")));
        } else if (messageBox) {
            QTimer::singleShot(0, [this] {
                overMain.message(QStringLiteral("Vantrel"), QStringLiteral("A question over the main window."),
                                 MessageIcon::Question, MessageButtons::YesNo);
            });
        } else {
            window.action("mnuOptionsColorSettings")->trigger();
        }
    }
};

TEST_P(WindowManagerRelations, Holds)
{
    ASSERT_TRUE(x.ok());
    std::optional<wm::SmallerScreen> smaller;
    if (const QSize room = GetParam().screen; room.isValid()) {
        const QRect display = QGuiApplication::primaryScreen()->geometry();
        smaller.emplace(room);
        ASSERT_TRUE(waitUntil([&] {
            return QGuiApplication::primaryScreen()->availableGeometry() == QRect(display.topLeft(), room);
        }));
    }
    context.fakes.seam.messages = &overMain;
    registerOperatorTools(window, context.model, help);
    ASSERT_TRUE(openWithBlocks(window, context));
    const ShowHelp showHelp = [this](QWidget* owner, const QString& topic) { help.showTopic(owner, topic); };

    switch (GetParam().caller) {
    case Caller::Main: {
        caller = &window;
        help.HHDisplayContents(&window);  // Help > Contents
        ASSERT_NE(shown(), nullptr);
        act(window, nullptr);
        break;
    }
    case Caller::BlockWindow: {
        actInChildWindow("mnuBlockAccelDecel");
        break;
    }
    case Caller::Compare: {
        registerCompareWindow(window, context.model, nullptr, help, {[] { return std::optional<QString>(); }, {}});
        actInChildWindow("mnuToolsCompare");
        break;
    }
    case Caller::ChangeJournal: {
        QTemporaryDir folder;
        QString error;
        std::unique_ptr<journal::JournalStore> store =
            journal::JournalStore::open(folder.filePath(QStringLiteral("journal.sqlite")), &error);
        ASSERT_TRUE(store) << error.toStdString();
        window.windows().setWindowOpener(QStringLiteral("FormChangeJournal"), [&]() -> QWidget* {
            return new journal::FormChangeJournal(context.model, store.get(), &help, journal::ChangeJournalHooks{});
        });
        window.applyComStatus();  // the menu entry needs its opener
        actInChildWindow("mnuToolsChangeJournal");
        // The window goes before its journal.
        window.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    }
    case Caller::Trend: {
        QTemporaryDir settings;
        registerTrendWindow(window, context.model, help, [&settings] {
            TrendEnvironment environment;
            environment.settingsFile = settings.filePath(QStringLiteral("Vantrel.ini"));
            return environment;
        });
        actInChildWindow("mnuToolsTrend");
        break;
    }
    case Caller::Wizard:
    case Caller::IOWizard: {
        const RelationRow& row = GetParam();
        if (row.step == Step::ClickPage) {
            actInWizardFromTheMenu();
            break;
        }
        std::unique_ptr<wizards::WizardDialog> wizard;
        if (row.caller == Caller::IOWizard)
            wizard = std::make_unique<wizards::FormWizardIO>(context.model, help, &window);
        else
            wizard = std::make_unique<wizards::FormWizardBasic>(context.model, help, &window);
        wizard->setWindowModality(Qt::ApplicationModal);
        wizard->show();
        ASSERT_TRUE(waitUntil([&] { return framed(wizard.get()); }));
        ASSERT_TRUE(walkWizardTo(*wizard, row.page));
        caller = wizard.get();
        pressF1(*wizard);
        ASSERT_NE(shown(), nullptr);
        act(*wizard, nullptr);
        break;
    }
    case Caller::ColorSettings: {
        FormColorSettings dialog(context.state, &window, showHelp);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return framed(&dialog); }));
        caller = &dialog;
        pressF1(dialog);
        ASSERT_NE(shown(), nullptr);
        act(dialog, nullptr);
        break;
    }
    case Caller::OperatorSetup: {
        context.fakes.messages.answer(MessageResult::Yes);
        context.fakes.seam.messages = &context.fakes.messages;
        window.action("mnuToolsVirtualOperator")->trigger();
        panel = window.findChild<FormVirtualOperator*>();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(waitUntil([&] { return framed(panel); }));
        ASSERT_TRUE(askWindowManager([&] { wm::activate(panel->winId()); }, [&] { return active(panel); }));
        // A window manager that has just placed the panel may still move it as the click comes:
        // the user clicks again.
        const auto clickSetup = [&] {
            for (int i = 0; i < 5 && !modalRan; ++i) {
                userClick(panel->findChild<QPushButton*>(QStringLiteral("CommandSetup")));
                waitUntil([&] { return modalRan; }, 1000);
            }
        };
        ASSERT_TRUE(whileModal(clickSetup,
                               [&](QWidget& setup) {
                                   caller = &setup;
                                   pressF1(setup);
                                   ASSERT_NE(shown(), nullptr);
                                   act(setup, nullptr);
                                   // A step that leaves it open (a minimise, a skip): Esc ends it.
                                   if (setup.isVisible())
                                       QTest::keyClick(&setup, Qt::Key_Escape);
                               }));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowManagerRelations, ::testing::ValuesIn(relationRows()),
                         [](const ::testing::TestParamInfo<RelationRow>& info) { return info.param.name; });

// A fixed-size window as the window manager frames it: it may be moved and closed, never
// minimised, maximised or resized, so the title bar holds the close box alone and the frame no
// resize handle.
void expectFixedFrame(QWidget& window)
{
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    QStringList actions;
    ASSERT_TRUE(waitUntil([&] { return !(actions = wm::allowedActions(window.winId())).isEmpty(); }));
    EXPECT_TRUE(actions.contains(QStringLiteral("CLOSE"))) << actions.join(u' ').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("MOVE"))) << actions.join(u' ').toStdString();
    for (const char* refused : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"})
        EXPECT_FALSE(actions.contains(QLatin1String(refused))) << refused << " in " << actions.join(u' ').toStdString();
}

// Every dialog the catalogue holds, each kind once (its first entry).
TEST(WindowManagerFrames, FixedDialogsOfferOnlyMoveAndClose)
{
    QSet<QString> kinds;
    int dialogs = 0;
    for (const CatalogueWindow& entry : windowCatalogue()) {
        const QString kind = entry.name.section(u',', 0, 0);
        if (kinds.contains(kind))
            continue;
        kinds.insert(kind);
        WindowContext context;
        const std::unique_ptr<QWidget> window = entry.open(context);
        if (!qobject_cast<QDialog*>(window.get()))
            continue;
        SCOPED_TRACE(entry.name.toStdString());
        ++dialogs;
        window->show();
        expectFixedFrame(*window);
    }
    EXPECT_GE(dialogs, 11);
}

// The title bar as the screen shows it.
QImage titleBarPicture(const QWidget& w)
{
    const QRect bar = titleBar(w);
    return QGuiApplication::primaryScreen()->grabWindow(0, bar.x(), bar.y(), bar.width(), bar.height()).toImage();
}

// The title bar once the window manager has drawn it anew: a picture unlike the one before (where
// given) that then stays the same over several reads apart. A window manager on a busy machine
// may take seconds to redraw, and may draw a change in steps (an animation to the colours of the
// active window): the bar counts as drawn once it has settled, not after a fixed time.
std::optional<QImage> settledTitleBar(const QWidget& w, const QImage& before = QImage())
{
    constexpr int kSameReads = 3;
    constexpr int kSettledMs = 200;
    QImage last;
    int same = 0;
    QElapsedTimer since;  // since the picture last changed
    if (!waitUntil(
            [&] {
                const QImage now = titleBarPicture(w);
                if (now == before) {
                    same = 0;
                    last = QImage();
                    return false;
                }
                if (now != last) {
                    last = now;
                    same = 1;
                    since.start();
                    return false;
                }
                return ++same >= kSameReads && since.elapsed() >= kSettledMs;
            },
            3 * kWaitMs))
        return std::nullopt;
    return last;
}

// The caption as the window manager draws it, cut to its ink: where the title bar with it differs
// from the same title bar with a blank caption (the buttons, the icon and the shading stay).
QImage captionInk(const QImage& withCaption, const QImage& blank)
{
    QRect ink;
    if (withCaption.size() == blank.size())
        for (int y = 0; y < blank.height(); ++y)
            for (int x = 0; x < blank.width(); ++x)
                if (std::abs(qGray(withCaption.pixel(x, y)) - qGray(blank.pixel(x, y))) > 40)
                    ink |= QRect(x, y, 1, 1);
    return ink.isEmpty() ? QImage() : withCaption.copy(ink);
}

// A pixel's grey, averaged with its neighbours on the line: the window manager places a caption
// at a fraction of a pixel, which shades a glyph's edges differently from one place to the next.
int smoothedGrey(const QImage& picture, int x, int y)
{
    int sum = 0;
    int n = 0;
    for (int xx = std::max(0, x - 1); xx <= std::min(picture.width() - 1, x + 1); ++xx, ++n)
        sum += qGray(picture.pixel(xx, y));
    return sum / n;
}

// True when the caption appears in the title bar as drawn whole: the same glyphs on the same
// background, edges aside. A caption cut short shows other glyphs where its middle was, an
// ellipsis among them, which differ there by far more than an edge's shade.
bool showsWhole(const QImage& bar, const QImage& caption)
{
    constexpr int kEdgeShade = 110;
    if (caption.isNull() || caption.width() > bar.width() || caption.height() > bar.height())
        return false;
    for (int top = 0; top + caption.height() <= bar.height(); ++top) {
        for (int left = 0; left + caption.width() <= bar.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < caption.height(); ++y)
                for (int x = 0; same && x < caption.width(); ++x)
                    same = std::abs(smoothedGrey(bar, left + x, top + y) - smoothedGrey(caption, x, y)) <= kEdgeShade;
            if (same)
                return true;
        }
    }
    return false;
}

// What the window manager really leaves for the caption: every fixed-size window of the
// catalogue (each caption once) shows its caption whole in the title bar the window manager
// draws, beside the buttons it draws there. Each caption is drawn first in the title bar of a
// window wide enough for any, as the window manager draws it whole, and then looked for, glyph
// for glyph, in the window's own title bar. Both windows have the keyboard, so that both bars
// are drawn in the colours of the active window.
TEST(WindowManagerFrames, CaptionsShowWholeInTheTitleBar)
{
    wm::XServer x;
    ASSERT_TRUE(x.ok());
    // The program in the desktop's font, as KDE Plasma gives it, at the size it has here.
    const QFont font = QApplication::font();
    QFont desktop = font;
    desktop.setFamily(QStringLiteral("Noto Sans"));
    QApplication::setFont(desktop);
    const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
    ASSERT_EQ(QFontInfo(desktop).family(), QStringLiteral("Noto Sans")) << "install fonts-noto-core";
    const auto activeAndFramed = [&](QWidget& w) {
        return askWindowManager([&] { wm::activate(w.winId()); },
                                [&] { return framed(&w) && x.activeWindow() == w.winId(); });
    };
    // Each caption is drawn first in the title bar of one window wide enough for any.
    QDialog wide;
    useFixedFrame(wide);
    wide.setFixedSize(QGuiApplication::primaryScreen()->availableGeometry().width() * 3 / 4, 60);
    wide.setWindowTitle(QStringLiteral(" "));
    QSet<QString> captions;
    int checked = 0;
    for (const CatalogueWindow& entry : windowCatalogue()) {
        WindowContext context;
        const std::unique_ptr<QWidget> window = entry.open(context);
        const QString caption = window->windowTitle();
        if (caption.isEmpty() || captions.contains(caption))
            continue;
        window->show();
        ASSERT_TRUE(waitUntil([&] { return framed(window.get()); })) << entry.name.toStdString();
        if (window->minimumSize() != window->maximumSize())
            continue;  // the user can widen it
        captions.insert(caption);
        window->hide();
        SCOPED_TRACE(entry.name.toStdString());
        ++checked;

        QImage whole;
        {
            wide.show();
            ASSERT_TRUE(activeAndFramed(wide));
            // Blank, with the caption, blank again, each once the window manager has drawn it: it
            // may still redraw the bar for the keyboard it gave the window (its buttons in other
            // colours), so the two blank bars must agree for the difference to be the caption
            // alone; where they do not, it goes again.
            bool drawnWhole = false;
            for (int attempt = 0; attempt < 5 && !drawnWhole; ++attempt) {
                wide.setWindowTitle(QStringLiteral(" "));
                const std::optional<QImage> blank = settledTitleBar(wide);
                ASSERT_TRUE(blank) << "the blank title bar never settled";
                wide.setWindowTitle(caption);
                const std::optional<QImage> withCaption = settledTitleBar(wide, *blank);
                ASSERT_TRUE(withCaption) << "the caption was never drawn";
                wide.setWindowTitle(QStringLiteral(" "));
                const std::optional<QImage> blankAgain = settledTitleBar(wide, *withCaption);
                ASSERT_TRUE(blankAgain) << "the caption was never taken away";
                whole = captionInk(*withCaption, *blank);
                drawnWhole = *blank == *blankAgain && !whole.isNull();
            }
            ASSERT_TRUE(drawnWhole) << "the blank title bars before and after the caption differ";
            wide.hide();
        }
        window->show();
        ASSERT_TRUE(activeAndFramed(*window));
        QImage shown;
        EXPECT_TRUE(waitUntil([&] { return showsWhole(shown = settledTitleBar(*window).value_or(QImage()), whole); }))
            << "\"" << caption.toStdString() << "\" cut in a title bar " << titleBar(*window).width() << " px wide";
        if (const QString folder = qEnvironmentVariable("VANTREL_WINDOW_GRABS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            shown.save(folder + QStringLiteral("/TitleBar-") + entry.name.section(u',', 0, 0) + QStringLiteral(".png"));
        }
    }
    EXPECT_GE(checked, 15);
}

// A question as the program asks it, over the window that asked. The box runs its own loop,
// which returns at once once a main window has closed (that ends every loop of the program), so
// the question is asked from inside the application's loop, which starts afresh.
TEST(WindowManagerFrames, MessageBoxesOfferOnlyMoveAndClose)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    QtMessagePrompt prompt(&owner);
    bool checked = false;
    std::optional<MessageResult> answer;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                expectFixedFrame(*box);
                checked = true;
                box->close();
            }
        });
        answer = prompt.message(QStringLiteral("Unassign inputs?"),
                                QStringLiteral("Unassign the inputs of this destination?"), MessageIcon::Question,
                                MessageButtons::YesNo);
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(checked);
    EXPECT_EQ(answer, MessageResult::No);
}

}  // namespace
}  // namespace test
}  // namespace vantrel
