// The frame of a window of fixed size (a dialog, a message box, a tool window): a title bar with
// the system menu and the close box, and nothing that minimises, maximises or resizes it.
#pragma once

class QWidget;

namespace vantrel {

// Call once, before the window first opens. Keeps the window's type (dialog or window) and sets
// the frame hints; as the window opens, fixes its size at the size it opens with unless that is
// fixed already, and keeps a window manager that offers minimising whatever the hints say from
// offering it.
void useFixedFrame(QWidget& window);

}  // namespace vantrel
