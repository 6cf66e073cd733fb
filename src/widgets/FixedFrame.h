// The frame of a window of fixed size (a dialog, a message box, a tool window): a title bar with
// the system menu and the close box, and nothing that minimises, maximises or resizes it; wide
// enough for its caption.
#pragma once

#include <QFont>

class QString;
class QWidget;

namespace vantrel {

// Call once, before the window first opens. Keeps the window's type (dialog or window) and sets
// the frame hints; as the window opens, fixes its size at the size it opens with unless that is
// fixed already, widens it where its caption would not fit its title bar, and keeps a window
// manager that offers minimising whatever the hints say from offering it.
void useFixedFrame(QWidget& window);

// The font window managers draw captions in, as near as the program can tell: its own font, bold
// and two points larger. Xfwm4 draws the program's font bold and a point larger on the common
// desktops; kwin's Breeze draws the desktop's title font (Noto Sans) larger still where its own
// toolkit takes the resolution the screen reports (100 dpi and more where Qt 6 keeps 96), with
// its buttons sized to that font.
QFont titleBarFont();

// The width a window needs for the title bar to show its caption whole: the caption in the title
// bar's font, and the decoration's buttons and margins beside it. The allowance is three buttons
// (the close box and the window menu, and the one more that decorations show or keep room for),
// each as wide as the title bar is high, and a margin of half that height at each end and
// between the caption and the buttons.
int captionFitWidth(const QString& caption);

}  // namespace vantrel
