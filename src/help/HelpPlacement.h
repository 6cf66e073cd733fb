// Where the help window opens: over or beside the window that asked, wholly on that window's
// screen, leaving its title bar, menu bar and push buttons free wherever the screen allows, since
// the help window stays above its caller and would otherwise shut the user out of them.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

namespace vantrel {

// The window that asked for help, on the screen.
struct HelpCaller {
    QRect frame;  // its frame, or its rectangle on the screen
    QRect bars;   // its window's title bar and, for a main window, its menu bar; empty when none
    std::vector<QRect> controls;  // what the user reaches for next: its push buttons, a child window's title bar
    // Its own Help button, when it has one among the controls: free to cover, since help is open.
    QRect help;
};

// True when the frame leaves the caller's bars and its controls (but its own Help button) free:
// where a help window already open may keep its frame when a caller asks for it or grows under it.
bool leavesCallerFree(const QRect& frame, const HelpCaller& caller);

// The help window's frame. room is the screen's available area, wanted the frame size the help
// window has, smallest the frame size below which it is never shrunk.
//
// Centred on the caller when that leaves its bars and controls free (moved in as far as it takes
// to lie on the screen). Otherwise, of the places and sizes from smallest to wanted: first clear
// of the caller and of the program's other windows (windows: the main window, a dialog's owner;
// a window inside another, such as a block window in the main window, counts with it), then
// clear of the bars, then covering the fewest controls (none where it can), then covering least
// of the caller, then the larger, then the nearer the caller's centre.
QRect helpFramePlace(const QRect& room, const HelpCaller& caller, QSize wanted, QSize smallest,
                     const std::vector<QRect>& windows = {});

}  // namespace vantrel
