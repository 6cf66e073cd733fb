// What a user does at the desktop beyond a click, through the X server as the user's mouse and
// panels do it, so the window manager does its part: dragging a window by its title bar, and a
// panel along the screen's edges that leaves the program a smaller screen to work in.
#pragma once

#include <QPoint>
#include <QSize>

#include <cstdint>

struct xcb_connection_t;

namespace vantrel::test::wm {

// Presses the left mouse button at one point of the screen, moves the mouse to another in steps
// and lets go (XTEST), as the user drags a window's title bar. Returns once the window manager
// has handled it.
void drag(QPoint from, QPoint to);

// A panel that reserves the screen's right and bottom edges (_NET_WM_STRUT_PARTIAL), as a task
// bar does: the window manager's work area, which the program takes for the screen's available
// area, is the given size from the screen's top-left corner while it lives.
class SmallerScreen {
public:
    explicit SmallerScreen(QSize size);
    ~SmallerScreen();
    SmallerScreen(const SmallerScreen&) = delete;
    SmallerScreen& operator=(const SmallerScreen&) = delete;

private:
    xcb_connection_t* c_;
    std::uint32_t panel_ = 0;
};

}  // namespace vantrel::test::wm
