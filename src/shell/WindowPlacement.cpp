#include "shell/WindowPlacement.h"

#include "shell/Settings.h"

#include <algorithm>

namespace vantrel {

bool isOffScreen(const WindowPlacement& p, const QList<QRect>& screens)
{
    // A window of no size still has its corner somewhere; count it as one pixel.
    const QRect area(p.left, p.top, std::max(p.width, 1), std::max(p.height, 1));
    return std::none_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.intersects(area); });
}

WindowPlacement mendOffScreen(const WindowPlacement& placement, const QList<QRect>& screens, const QRect& primary)
{
    if (!isOffScreen(placement, screens))
        return placement;
    WindowPlacement mended = placement;
    mended.left = primary.left() + pixelsFromTwips(kDefaultLeftTwips);
    mended.top = primary.top() + pixelsFromTwips(kDefaultTopTwips);
    return mended;
}

}  // namespace vantrel
