// Where the help window opens: over or beside the window that asked, wholly on that window's
// screen, leaving its title bar and menu bar free wherever the screen allows, since the help
// window stays above its caller and would otherwise shut the user out of the menus.
#pragma once

#include <QRect>
#include <QSize>

namespace vantrel {

// The help window's frame. room is the screen's available area, caller the frame (or on-screen
// rectangle) of the widget that asked, keepClear its window's title bar and menu bar, wanted the
// frame size the help window has, smallest the frame size below which it is not shrunk to fit
// beside the caller.
//
// Centred on the caller when that leaves keepClear free (moved in as far as it takes to lie on
// the screen). Otherwise where it covers least of the caller without covering keepClear: beside
// the caller, shrunk to the room there when its full size does not fit but the room is at least
// smallest; then larger before smaller, then nearer the caller's centre.
QRect helpFramePlace(const QRect& room, const QRect& caller, const QRect& keepClear, QSize wanted, QSize smallest);

}  // namespace vantrel
