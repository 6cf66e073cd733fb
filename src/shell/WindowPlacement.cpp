/*
 * Checks a placement against the screens and moves a placement that no screen shows to the default
 * corner of the primary screen, keeping its size. It also follows the normal place: observe
 * records what a normal window shows, and settle makes that the settled place.
 */
#include "shell/WindowPlacement.h"

#include "widgets/Twips.h"

#include <algorithm>

namespace vantrel {

bool isOffScreen(const WindowPlacement& p, const QList<QRect>& screens)
{
    // A window of no size still has its corner somewhere; count it as one pixel.
    const QRect area(p.left, p.top, std::max(p.width, 1), std::max(p.height, 1));
    // Any overlap with any screen keeps the placement; an empty screen list makes every placement
    // count as off screen.
    return std::none_of(screens.begin(), screens.end(), [&](const QRect& screen) { return screen.intersects(area); });
}

WindowPlacement mendOffScreen(const WindowPlacement& placement, const QList<QRect>& screens, const QRect& primary)
{
    if (!isOffScreen(placement, screens))
        return placement;
    WindowPlacement mended = placement;
    // The offsets are added to the primary screen's origin, so a primary screen at x 1920 gives
    // 1920 plus the converted 150 twips.
    mended.left = primary.left() + pixelsFromTwips(kDefaultLeftTwips);
    mended.top = primary.top() + pixelsFromTwips(kDefaultTopTwips);
    return mended;
}

WindowPlacement placementFromGeometry(const QRect& geometry, const QMargins& frame)
{
    return {geometry.x() - frame.left(), geometry.y() - frame.top(), geometry.width(), geometry.height()};
}

void NormalPlacement::applied(const WindowPlacement& placement)
{
    settled_ = placement;
    // A new placement drops any unsettled sighting, so placement() returns the applied value.
    seen_.reset();
}

void NormalPlacement::observe(Qt::WindowStates state, const QRect& geometry, const QMargins& frame)
{
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        seen_.reset();  // what came with this change of state was the window manager's preparation
    else if (geometry.isValid())
        seen_ = placementFromGeometry(geometry, frame);
}

void NormalPlacement::settle()
{
    if (seen_)
        settled_ = *seen_;
    seen_.reset();
}

}  // namespace vantrel
