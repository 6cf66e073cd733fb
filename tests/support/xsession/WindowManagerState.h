// What the window manager says about a window, read from the properties it sets on it (EWMH),
// so a test sees what the user is offered rather than what the program asked for.
#pragma once

#include <QStringList>
#include <QWindow>

namespace vantrel::test::wm {

// The actions the window manager allows on the window (_NET_WM_ALLOWED_ACTIONS), as atom names
// without their prefix: "MOVE", "RESIZE", "MINIMIZE", "MAXIMIZE_HORZ", "CLOSE", ...
QStringList allowedActions(WId window);

}  // namespace vantrel::test::wm
