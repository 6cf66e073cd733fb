// The virtual operator panel under a real window manager (openbox on a private Xvfb): the panel is
// owned by the main window, so the window manager keeps it above the main window when the user
// brings the main window forward, and Window > Minimize All and Restore All take the panel away
// and back without taking the main window with it. What the window manager sees is read from the
// X server itself: WM_TRANSIENT_FOR, the allowed actions and the stacking order on the root.
// With VANTREL_WINDOW_GRABS set to a folder, the screen with the main window brought forward is
// saved there as a PNG.
#include "emulation/ui/FormVirtualOperator.h"
#include "emulation/ui/RegisterOperatorTools.h"
#include "model/ModelFixture.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"
#include "support/xsession/WindowManagerRequests.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

constexpr int kWaitMs = 10000;

// Handles events until the condition holds or the time is up; a timer wakes the wait so the
// condition, which also reads the X server, is looked at again.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A connection of its own to the test's display, to read what the window manager set.
class XServer {
public:
    XServer() : c_(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(c_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    xcb_atom_t atom(const char* name) const
    {
        const auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c_, cookie, nullptr),
                                                                              &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // A property of 32-bit items (windows or atoms); empty when the window has none.
    std::vector<std::uint32_t> items(xcb_window_t window, xcb_atom_t property) const
    {
        const auto cookie = xcb_get_property(c_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(c_, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }
    std::vector<std::uint32_t> items(xcb_window_t window, const char* property) const
    {
        return items(window, atom(property));
    }

    // The managed windows from the bottom of the stack to the top.
    std::vector<std::uint32_t> stacking() const { return items(root(), "_NET_CLIENT_LIST_STACKING"); }
    xcb_window_t activeWindow() const
    {
        const auto active = items(root(), "_NET_ACTIVE_WINDOW");
        return active.empty() ? xcb_window_t{XCB_NONE} : active.front();
    }
    // True when the first window is higher in the stack than the second; false also when either
    // is not managed.
    bool isAbove(WId upper, WId lower) const
    {
        const auto order = stacking();
        const auto u = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(upper));
        const auto l = std::find(order.begin(), order.end(), static_cast<std::uint32_t>(lower));
        return u != order.end() && l != order.end() && u > l;
    }
    bool isManaged(WId window) const
    {
        const auto order = stacking();
        return std::find(order.begin(), order.end(), static_cast<std::uint32_t>(window)) != order.end();
    }
    // Mapped, and so are its ancestors: a minimised window is not, whether the window manager
    // keeps it iconified or the program withdrew it.
    bool isViewable(WId window) const
    {
        const auto cookie = xcb_get_window_attributes(c_, static_cast<xcb_window_t>(window));
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
            xcb_get_window_attributes_reply(c_, cookie, nullptr), &std::free);
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

private:
    xcb_connection_t* c_;
};

struct OperatorWindowManagerTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    XServer x;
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

    window->action("mnuWindowRestoreAll")->trigger();
    EXPECT_TRUE(waitUntil([&] { return isOnScreen(*panel) && x.isAbove(panel->winId(), window->winId()); }));
    EXPECT_FALSE(panel->isMinimized());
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

}  // namespace
}  // namespace vantrel::test
