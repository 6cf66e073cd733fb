// How the program's windows stand to each other under a window manager: what stays above what,
// which window is offered minimising and which window gets the keyboard. Qt names a window's
// owner (its parent window) and the window manager keeps an owned window above its owner
// (WM_TRANSIENT_FOR); what the two leave open is decided here, for every window alike.
//
// Under openbox:
// - Stacking. Openbox raises an owner with every window it owns, the windows a modal window owns
//   above it, and a window it does not own below it. A window owned by a modal window (help on a
//   wizard) then goes below its owner; the program brings it back above.
// - Minimising. Openbox minimises an owned window together with the whole chain of its owners,
//   and offers minimising on every window but tool bars and menus, whatever the window asks. The
//   windows that must not be minimised (the fixed-size windows, and help, which cannot be
//   minimised alone) are named tool bars to it.
// - Keyboard. Openbox gives a tool bar the keyboard only when the tool bar asks, and passes over
//   tool bars when the active window closes. These windows ask on every click and after a pick
//   from a drop-down list.
//
// Under every window manager, a window that closes while it or a window it owns has the keyboard
// hands the keyboard to the window that opened it: xfwm4 gives it to a window of its own choice
// (the main window when Visual Operator Setup closes, not the panel that opened it). Where the
// program opens another window as that one closes (a message box after a file dialog, the
// virtual operator panel after "Unassign inputs?"), the new window keeps the keyboard, and above
// the windows opened before it.
#pragma once

class QWidget;

namespace vantrel::windows {

// A window the window manager is not to offer to minimise. Call once, before the window first
// opens; it holds for every native window the widget gets.
void offerNoMinimise(QWidget& window);

// An owned window that stays above its owner where the window manager puts the owner over it.
// It goes back just above the owner, never over a window the owner opened after it (a message box,
// a dialog): those stay on top, and it follows once they close. Call once.
void keepAboveOwner(QWidget& owned);

}  // namespace vantrel::windows
