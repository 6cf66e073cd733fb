// What the program tells the X window manager, or asks of it, where Qt has no words for it. On
// another platform, or with no window manager, each call does nothing and learns nothing.
#pragma once

#include <QMargins>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace vantrel::x11 {

// True when the window manager names itself Openbox.
bool managedByOpenbox();

// Puts the window type (an EWMH name, "_NET_WM_WINDOW_TYPE_...") at the head of the window's
// type list, ahead of the types it has. Call before the window is mapped: the window manager
// reads the list when it frames the window.
void putWindowTypeFirst(QWidget& window, const char* type);

// The frame the window manager will draw around the window, asked before the window opens
// (_NET_REQUEST_FRAME_EXTENTS); none when the window manager does not offer to say, or does not
// say within a second.
std::optional<QMargins> frameBeforeOpening(QWidget& window);

// True when the window manager stacks the first window above the second (the root's
// _NET_CLIENT_LIST_STACKING); false also when it does not say, or manages neither.
bool stackedAbove(const QWidget& upper, const QWidget& lower);

// True when the X server gives the window's keyboard input to the window: what the window manager
// last decided, which Qt hears of only a little later.
bool holdsKeyboard(const QWidget& window);

// Asks the window manager to give the window the keyboard for something the user did in it (a
// click, a pick from a list), as a task bar asks (_NET_ACTIVE_WINDOW from the user): a request of
// the program alone may be refused while the window manager believes another window is in use.
void activateForTheUser(const QWidget& window);

// Calls changed, from the event loop, whenever the window manager restacks its windows, for as
// long as context lives.
void onStackingChanged(QObject* context, std::function<void()> changed);

}  // namespace vantrel::x11
