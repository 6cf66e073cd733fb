// The main window's place on the desktop as the settings store keeps it, and the mend for a
// stored place that no screen shows any more (a window closed while minimised, a screen that has
// gone): it moves back to the default position on the primary screen and keeps its size.
#pragma once

#include <QList>
#include <QRect>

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

}  // namespace vantrel
