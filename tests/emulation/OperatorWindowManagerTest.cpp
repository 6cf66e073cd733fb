// The virtual operator panel under a real window manager (openbox on a private Xvfb): the panel is
// owned by the main window, so the window manager keeps it above the main window when the user
// brings the main window forward, and Window > Minimize All and Restore All take the panel away
// and back without taking the main window with it. What the window manager sees is read from the
// X server itself: WM_TRANSIENT_FOR, the allowed actions and the stacking order on the root.
// While the drive runs or jogs from the panel, the window manager's close box and Alt+F4 leave
// it open; made active, it shows at once which control has the keyboard. With
// VANTREL_WINDOW_GRABS set to a folder, the screen with the main window brought forward, and with
// Jog held by Space, are saved there as PNGs.
#include "emulation/ui/FormVirtualOperator.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "support/xsession/WindowManagerRequests.h"
#include "support/xsession/WindowManagerState.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using wm::waitUntil;

struct OperatorWindowManagerTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    wm::XServer x;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    OperatorWindowManagerTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->setGeometry(100, 100, 1000, 760);
        registerOperatorTools(*window, model, help);
        window->show();
    }

    FormVirtualOperator* openPanel()
    {
        fakes.messages.answer(MessageResult::Yes);
        window->action("mnuToolsVirtualOperator")->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<FormVirtualOperator*>(w))
                return form;
        return nullptr;
    }

    // Makes the window the active one, as the user's click on it does.
    bool activate(QWidget& w)
    {
        return waitUntil([&] {
            wm::activate(w.winId());
            return waitUntil([&] { return x.activeWindow() == w.winId() && QApplication::activeWindow() == &w; }, 1000);
        });
    }

    // Shown by the window manager: managed, mapped and drawn.
    bool isOnScreen(QWidget& w) const
    {
        return w.windowHandle() && w.windowHandle()->isExposed() && x.isViewable(w.winId()) && x.isManaged(w.winId());
    }
};

TEST_F(OperatorWindowManagerTest, ThePanelStaysAboveTheMainWindowBroughtForward)
{
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*window); }));
    state.VirtualSettings[1] = VirtualSetting{48, 0, 1500, 0};
    state.VirtualSettings[7] = VirtualSetting{91, 0, 1, 0};
    FormVirtualOperator* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*panel); }));
    const WId main = window->winId();
    const WId owned = panel->winId();

    // Owned by the main window, a window of its own, without minimise and maximise buttons.
    EXPECT_EQ(x.items(owned, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<std::uint32_t>{static_cast<std::uint32_t>(main)});
    EXPECT_TRUE(panel->isWindow());
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    // What the window manager offers: to move and close it, nothing that minimises, maximises or
    // resizes it.
    const auto actions = x.items(owned, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
        EXPECT_EQ(std::count(actions.begin(), actions.end(), x.atom(refused)), 0) << refused;
    EXPECT_EQ(std::count(actions.begin(), actions.end(), x.atom("_NET_WM_ACTION_CLOSE")), 1);

    EXPECT_TRUE(x.isAbove(owned, main));
    // The main window brought forward as a click on its title bar does: activated and raised.
    ASSERT_TRUE(waitUntil([&] {
        wm::activate(main);
        return waitUntil([&] { return x.activeWindow() == main; }, 1000);
    }));
    EXPECT_TRUE(x.isAbove(owned, main));
    EXPECT_TRUE(panel->windowHandle()->isExposed());
    if (const QString folder = qEnvironmentVariable("VANTREL_WINDOW_GRABS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        screen.save(folder + QStringLiteral("/VirtualOperatorOverMainWindow.png"));
    }

    // And the panel can still be brought forward and used: it is modeless.
    ASSERT_TRUE(waitUntil([&] {
        wm::activate(owned);
        return waitUntil([&] { return x.activeWindow() == owned; }, 1000);
    }));
    EXPECT_TRUE(x.isAbove(owned, main));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OperatorWindowManagerTest, MinimizeAllTakesThePanelAwayAndRestoreAllBringsItBackAboveTheMainWindow)
{
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*window); }));
    FormVirtualOperator* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*panel); }));

    window->action("mnuWindowMinimizeAll")->trigger();
    EXPECT_TRUE(waitUntil([&] { return !panel->windowHandle()->isExposed() && !x.isViewable(panel->winId()); }));
    EXPECT_TRUE(panel->isMinimized());
    // The main window stays as it was, on the screen; give the window manager the time it would
    // take to minimise it with the panel.
    EXPECT_FALSE(waitUntil([&] { return !isOnScreen(*window) || window->isMinimized(); }, 1000));

    // Back on the screen, above the main window, and no longer minimised (the program hears of
    // the window manager's part a little after the window shows, on a busy machine).
    window->action("mnuWindowRestoreAll")->trigger();
    EXPECT_TRUE(waitUntil([&] {
        return isOnScreen(*panel) && x.isAbove(panel->winId(), window->winId()) && !panel->isMinimized();
    }));
    EXPECT_TRUE(isOnScreen(*window));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(x.items(panel->winId(), XCB_ATOM_WM_TRANSIENT_FOR),
              std::vector<std::uint32_t>{static_cast<std::uint32_t>(window->winId())});

    // Opened again from the Tools menu while minimised, it comes back as well.
    window->action("mnuWindowMinimizeAll")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !x.isViewable(panel->winId()); }));
    EXPECT_EQ(openPanel(), panel);
    EXPECT_TRUE(waitUntil([&] { return isOnScreen(*panel) && x.isAbove(panel->winId(), window->winId()); }));
    EXPECT_FALSE(waitUntil([&] { return !isOnScreen(*window) || window->isMinimized(); }, 1000));
}

// The setup dialog is the panel's: however it closes (OK, Cancel, Esc, its close box), the panel is
// the active window again, so a keyboard user goes on where they were.
TEST_F(OperatorWindowManagerTest, ClosingTheSetupDialogMakesThePanelActiveAgain)
{
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*window); }));
    FormVirtualOperator* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*panel); }));
    auto* setup = panel->findChild<QPushButton*>(QStringLiteral("CommandSetup"));
    ASSERT_NE(setup, nullptr);

    const auto click = [](const char* name) {
        return [name](QDialog& dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
        };
    };
    const struct {
        const char* how;
        std::function<void(QDialog&)> close;
    } closings[] = {
        {"OK", click("CommandOK")},
        {"Cancel", click("CommandCancel")},
        {"Esc", [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"close box", [](QDialog& dialog) { wm::close(dialog.winId()); }},
    };
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        ASSERT_TRUE(waitUntil([&] {
            wm::activate(panel->winId());
            return waitUntil([&] { return x.activeWindow() == panel->winId(); }, 1000);
        }));
        // The dialog runs its own loop: it is closed from inside that loop once the window
        // manager has given it the keyboard.
        bool closed = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = nullptr;
            if (waitUntil([&] {
                    modal = QApplication::activeModalWidget();
                    return modal && isOnScreen(*modal) && x.activeWindow() == modal->winId() &&
                           QApplication::activeWindow() == modal;
                })) {
                closing.close(*qobject_cast<QDialog*>(modal));
                closed = true;
            }
        });
        QTest::mouseClick(setup, Qt::LeftButton);
        ASSERT_TRUE(closed);
        EXPECT_TRUE(waitUntil([&] {
            return x.activeWindow() == panel->winId() && QApplication::activeWindow() == panel;
        })) << "active: " << x.activeWindow() << ", the main window " << window->winId();
        // And it stays there.
        EXPECT_FALSE(waitUntil([&] { return x.activeWindow() != panel->winId(); }, 300));
    }
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// Counts the close requests that reach a window, refused or not.
class CloseRequests : public QObject {
public:
    explicit CloseRequests(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Close;
        return false;
    }
};

QPoint centreOf(const QWidget& w) { return w.mapToGlobal(w.rect().center()); }

// The close box (asked of the window manager as a task bar asks it) and Alt+F4 (openbox's own
// key binding) reach the panel while the drive runs and while Jog is held, by the mouse or by
// Space; the panel stays on the screen and the drive keeps its command. Stopped, either closes it.
TEST_F(OperatorWindowManagerTest, ThePanelRefusesTheCloseBoxAndAltF4WhileRunningOrJogging)
{
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*window); }));
    QPointer<FormVirtualOperator> panel;
    QPushButton* run = nullptr;
    QPushButton* stop = nullptr;
    QPushButton* jog = nullptr;
    QPushButton* close = nullptr;
    std::unique_ptr<CloseRequests> closes;
    // The panel on the screen and active; opened again when a request closed it.
    const auto open = [&] {
        if (!panel) {
            panel = openPanel();
            ASSERT_FALSE(panel.isNull());
            closes = std::make_unique<CloseRequests>(*panel);
            run = panel->findChild<QPushButton*>(QStringLiteral("CommandRun"));
            stop = panel->findChild<QPushButton*>(QStringLiteral("CommandStop"));
            jog = panel->findChild<QPushButton*>(QStringLiteral("CommandJog"));
            close = panel->findChild<QPushButton*>(QStringLiteral("CommandClose"));
            ASSERT_TRUE(run && stop && jog && close);
        }
        ASSERT_TRUE(waitUntil([&] { return isOnScreen(*panel); }));
        ASSERT_TRUE(activate(*panel));
    };

    const struct {
        const char* how;
        std::function<void()> request;
    } requests[] = {
        {"close box", [&] { wm::close(panel->winId()); }},
        {"Alt+F4", [] { wm::keys({XK_Alt_L, XK_F4}); }},
    };
    const struct {
        const char* state;
        int tag;
        std::function<void()> begin, end;
        const char* grab;
    } states[] = {
        {"RUN", 239, [&] { wm::click(centreOf(*run)); }, [&] { wm::click(centreOf(*stop)); }, nullptr},
        {"JOG held by the mouse", 241, [&] { wm::pressButton(centreOf(*jog)); }, [] { wm::releaseButton(); },
         nullptr},
        {"JOG held by Space", 241,
         [&] {
             for (int i = 0; i < 20 && !jog->hasFocus(); ++i) {
                 const QWidget* was = QApplication::focusWidget();
                 wm::keys({XK_Tab});
                 waitUntil([&] { return QApplication::focusWidget() != was; });
             }
             ASSERT_TRUE(jog->hasFocus());
             wm::pressKey(XK_space);
         },
         [] { wm::releaseKey(XK_space); }, "VirtualOperatorJogHeldBySpace.png"},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        open();
        if (HasFatalFailure())
            return;
        s.begin();
        const bool begun = waitUntil([&] { return at(s.tag).Value == 1 && !close->isEnabled(); });
        EXPECT_TRUE(begun);
        const QString folder = qEnvironmentVariable("VANTREL_WINDOW_GRABS");
        if (begun && s.grab && !folder.isEmpty() && QDir().mkpath(folder))
            QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + QLatin1String(s.grab));
        for (const auto& r : requests) {
            if (!begun || panel.isNull())
                break;
            SCOPED_TRACE(r.how);
            const int before = closes->count;
            r.request();
            EXPECT_TRUE(waitUntil([&] { return closes->count > before; }));
            if (panel.isNull() || !panel->isVisible()) {
                ADD_FAILURE() << "the panel closed";
                EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }));
                break;
            }
            EXPECT_TRUE(isOnScreen(*panel));
            EXPECT_EQ(at(s.tag).Value, 1);
            EXPECT_FALSE(close->isEnabled());
            EXPECT_TRUE(activate(*panel));
        }
        // Ended whatever happened, so that no button or key stays held.
        s.end();
        if (panel)
            EXPECT_TRUE(waitUntil([&] { return at(s.tag).Value == 0 && close->isEnabled(); }));
        else if (s.tag == 239)
            at(239).Value = 0;  // the stop the closed panel could not give
    }

    // Stopped, each closes it.
    for (const auto& r : requests) {
        SCOPED_TRACE(r.how);
        open();
        if (HasFatalFailure())
            return;
        r.request();
        EXPECT_TRUE(waitUntil([&] { return panel.isNull(); }));
    }
}

// Opened and made active by the window manager, the panel already shows which control has the
// keyboard, before any Tab: Space there would run the drive. The control and a few pixels around
// it, grabbed then and once Tab has taken the focus on, differ.
TEST_F(OperatorWindowManagerTest, TheOpenedPanelShowsWhereTheKeyboardIs)
{
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*window); }));
    FormVirtualOperator* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return isOnScreen(*panel); }));
    ASSERT_TRUE(activate(*panel));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    ASSERT_EQ(focused->window(), panel);
    const QRect around = QRect(focused->mapTo(panel, QPoint(0, 0)), focused->size()).adjusted(-3, -3, 3, 3);
    const QImage marked = panel->grab(around).toImage();
    wm::keys({XK_Tab});
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != focused; }));
    EXPECT_TRUE(panel->grab(around).toImage() != marked);
}

}  // namespace
}  // namespace vantrel::test
