// What the program tells the X window manager, or asks of it, where Qt has no words for it. On
// another platform, or with no window manager, each call does nothing and learns nothing.
#pragma once

#include <QMargins>

#include <optional>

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

}  // namespace vantrel::x11
