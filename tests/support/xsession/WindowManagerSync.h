// Whether a window manager has started, and a wait for it to catch up with what the server has
// sent it, for the session's start and after each input the tests give as the user.
#pragma once

#include <chrono>

struct xcb_connection_t;

namespace vantrel::test::wm {

// The window manager has taken the screen and says so as EWMH asks: the root names a window that
// names itself (_NET_SUPPORTING_WM_CHECK).
bool managesTheScreen(xcb_connection_t* c);

// Returns true once the window manager has handled every event the server sent it before the
// call; false when it has not by the deadline. It handles them in order, and it answers a request
// for a new window's frame (_NET_REQUEST_FRAME_EXTENTS) by setting a property on it; a window
// manager that does not offer that (kwin_x11) is seen to manage a window that opens and to let it
// go when it closes. The window takes no keyboard, so the focus stays where it was. A request
// that comes while the window manager is still starting may go unheard, so it goes again each
// second.
bool waitForWindowManager(xcb_connection_t* c, std::chrono::steady_clock::time_point deadline);

}  // namespace vantrel::test::wm
