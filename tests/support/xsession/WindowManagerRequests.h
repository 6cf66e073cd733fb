// Requests to the window manager about a window, sent as a task bar or pager sends them (the
// root window's client messages of ICCCM and EWMH), so the window manager does the work and the
// program only sees the result, as it does when the user clicks a title-bar button.
#pragma once

#include <QPoint>
#include <QWindow>

#include <cstdint>
#include <initializer_list>

namespace vantrel::test::wm {

void iconify(WId window);
void setMaximised(WId window, bool maximised);
// Brings an iconified window back and gives it the focus.
void activate(WId window);
// What the close button does: the window manager asks the program to close the window.
void close(WId window);

// A click of the left mouse button at a point of the screen, as the user's mouse gives it
// (XTEST): the window manager sees it first and brings the window clicked forward, as it does
// for the user, then the window gets it. Returns once the window manager has handled it.
void click(QPoint onScreen);
// The left mouse button pressed there and held, and released later, as click() does.
void pressButton(QPoint onScreen);
void releaseButton();

// Keys as the user's keyboard gives them (XTEST), named by their X keysyms (X11/keysymdef.h): the
// window manager sees them first and acts on its own key bindings (openbox closes the active
// window on Alt+F4); other keys go to the window with the keyboard. keys() presses them in order
// and releases them in reverse, as the user types a combination. Each returns once the window
// manager has handled them.
void keys(std::initializer_list<std::uint32_t> keysyms);
void pressKey(std::uint32_t keysym);
void releaseKey(std::uint32_t keysym);

}  // namespace vantrel::test::wm
