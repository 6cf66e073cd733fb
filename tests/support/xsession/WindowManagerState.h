// What the window manager says about a window, read from the properties it sets on it (EWMH),
// so a test sees what the user is offered rather than what the program asked for; and a wait that
// keeps the program's events running while the window manager does its part.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace vantrel::test::wm {

constexpr int kWaitMs = 10000;

// Handles events as the program's loop does, waiting for them (so the loop goes idle between
// bursts), until the condition holds or the time is up. A running QEventLoop would not do: the
// main window ends every loop when it closes.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitMs);

// A connection of its own to the test's display (DISPLAY), to read what the window manager set.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const;
    std::uint32_t root() const;
    std::uint32_t atom(const char* name) const;
    QString atomName(std::uint32_t atom) const;

    // A property of 32-bit items (windows or atoms); empty when the window has none.
    std::vector<std::uint32_t> items(std::uint32_t window, std::uint32_t property) const;
    std::vector<std::uint32_t> items(std::uint32_t window, const char* property) const
    {
        return items(window, atom(property));
    }

    // The managed windows from the bottom of the stack to the top.
    std::vector<std::uint32_t> stacking() const { return items(root(), "_NET_CLIENT_LIST_STACKING"); }
    std::uint32_t activeWindow() const;
    // True when the first window is higher in the stack than the second; false also when either
    // is not managed.
    bool isAbove(WId upper, WId lower) const;
    bool isManaged(WId window) const;
    // Mapped, and so are its ancestors: a minimised window is not, whether the window manager
    // keeps it iconified or the program withdrew it.
    bool isViewable(WId window) const;
    // Where the window's top left corner is on the screen now, as the X server has it: the
    // program hears of a move by the window manager only later.
    std::optional<QPoint> originOnScreen(WId window) const;

private:
    xcb_connection_t* c_;
};

// The actions the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS), as atom names
// without their prefix: "MOVE", "RESIZE", "MINIMIZE", "MAXIMIZE_HORZ", "CLOSE", ...
QStringList allowedActions(WId window);

}  // namespace vantrel::test::wm
