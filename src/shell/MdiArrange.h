// Our own arrangement of the MDI children: tiling in equal strips and minimised windows in a
// row along the bottom, the way the drive tool's users know it; and where a new child opens.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace vantrel {

// count strips of the area: Qt::Vertical stacks them top to bottom (Tile Horizontal: each strip
// is a full-width band), Qt::Horizontal places them side by side (Tile Vertical).
std::vector<QRect> equalStrips(const QRect& area, int count, Qt::Orientation stacking);

// Top-left corners for icons of the given sizes: left to right along the bottom of the area,
// a new row above when one is full.
std::vector<QPoint> iconRow(const QRect& area, const std::vector<QSize>& sizes);

// Where a new child's frame opens, from where the area put it: on each axis inside the area when
// it fits, else at the area's near edge, so the title bar and the left edge can be seen.
QPoint openingCorner(const QRect& area, const QRect& frame);
// Moves a child just shown to its opening corner in the area's viewport.
void keepOpeningInside(QMdiArea& area, QMdiSubWindow& sub);

// The Window menu's arrangements. Each lays the windows out from the area's own corner, not from
// the corner of the part its scroll bars show, so the bars then show the layout from its start.
void cascadeSubWindows(QMdiArea& area);
// The children that are neither hidden nor minimised each get a strip; a fixed-size window is
// moved to its strip's corner and keeps its size.
void tileSubWindows(QMdiArea& area, Qt::Orientation stacking);
void arrangeIcons(QMdiArea& area);

}  // namespace vantrel
