// The main window's place on the desktop as the settings store keeps it; the mend for a stored
// place that no screen shows any more (a window closed while minimised, a screen that has gone):
// it moves back to the default position on the primary screen and keeps its size; and the
// window's normal place, followed through maximising and minimising, which is what is stored.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <Qt>

#include <optional>

namespace vantrel {

// In pixels: the position of the window's frame and the size of the window itself, without the
// desktop's frame.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The default position, top 100 and left 150 twips, from the primary screen's corner.
inline constexpr double kDefaultTopTwips = 100;
inline constexpr double kDefaultLeftTwips = 150;

// True when no part of the placement lies on any of the screens.
bool isOffScreen(const WindowPlacement& placement, const QList<QRect>& screens);

// The placement itself when some screen shows part of it; otherwise its size at the default
// position on the primary screen.
WindowPlacement mendOffScreen(const WindowPlacement& placement, const QList<QRect>& screens, const QRect& primary);

// The placement of a window in normal state: its frame's corner, which is the window's own
// rectangle (screen coordinates, without the frame) less the frame's left and top widths, and the
// window's own size.
WindowPlacement placementFromGeometry(const QRect& geometry, const QMargins& frame);

// The place a window returns to in normal state, whatever state it is in now. A maximised or
// minimised window reports a rectangle and frame that are not its normal ones (a maximised frame
// lacks its borders, an iconified one keeps whatever the window manager last said), so only what
// the window showed in normal state counts; until it has been seen in normal state it is the
// placement it was given. A window manager may also resize the window just before it reports the
// new state (openbox does so when it maximises), so a place seen in normal state counts only once
// the events that came with it have all been handled and the window is still normal.
class NormalPlacement {
public:
    // The placement start-up gave the window.
    void applied(const WindowPlacement& placement);
    // What the window reports now: its state, its own rectangle and its frame's widths.
    void observe(Qt::WindowStates state, const QRect& geometry, const QMargins& frame);
    // Every event that had arrived has been handled (the event loop is about to wait).
    void settle();
    // The settled normal place, or while the window is in normal state the place it shows.
    WindowPlacement placement() const { return seen_.value_or(settled_); }

private:
    WindowPlacement settled_;
    std::optional<WindowPlacement> seen_;
};

}  // namespace vantrel
