#include "shell/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <algorithm>

namespace vantrel {

std::vector<QRect> equalStrips(const QRect& area, int count, Qt::Orientation stacking)
{
    std::vector<QRect> strips;
    if (count <= 0)
        return strips;
    const bool stacked = stacking == Qt::Vertical;
    const int length = stacked ? area.height() : area.width();
    for (int i = 0; i < count; ++i) {
        // Edges at i * length / count, so rounding spreads over the strips and they meet exactly.
        const int from = i * length / count;
        const int to = (i + 1) * length / count;
        strips.push_back(stacked ? QRect(area.left(), area.top() + from, area.width(), to - from)
                                 : QRect(area.left() + from, area.top(), to - from, area.height()));
    }
    return strips;
}

std::vector<QPoint> iconRow(const QRect& area, const std::vector<QSize>& sizes)
{
    std::vector<QPoint> corners;
    int x = area.left();
    int rowBottom = area.bottom() + 1;
    int rowHeight = 0;
    for (const QSize& size : sizes) {
        if (x > area.left() && x + size.width() > area.right() + 1) {
            rowBottom -= rowHeight;
            x = area.left();
            rowHeight = 0;
        }
        corners.emplace_back(x, rowBottom - size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return corners;
}

QPoint openingCorner(const QRect& area, const QRect& frame)
{
    auto axis = [](int start, int length, int areaStart, int areaLength) {
        return std::max(areaStart, std::min(start, areaStart + areaLength - length));
    };
    return {axis(frame.x(), frame.width(), area.x(), area.width()),
            axis(frame.y(), frame.height(), area.y(), area.height())};
}

void keepOpeningInside(QMdiArea& area, QMdiSubWindow& sub)
{
    // The area places a frame before the frame takes its final size, and one wider than the area
    // at a negative left edge.
    if (sub.isMaximized() || sub.isMinimized())
        return;
    const QPoint corner = openingCorner(area.viewport()->rect(), sub.frameGeometry());
    if (corner != sub.pos())
        sub.move(corner);
}

namespace {

bool hasFixedSize(const QMdiSubWindow* sub)
{
    const QWidget* w = sub->widget();
    return (w && w->minimumSize() == w->maximumSize()) || sub->minimumSize() == sub->maximumSize();
}

// The area keeps its children where the user scrolled them and places new layouts in the part on
// view; back at the scroll bars' start, the layout starts at the area's corner.
void scrollToStart(QMdiArea& area)
{
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
}

}  // namespace

void cascadeSubWindows(QMdiArea& area)
{
    scrollToStart(area);
    area.cascadeSubWindows();
}

void tileSubWindows(QMdiArea& area, Qt::Orientation stacking)
{
    scrollToStart(area);
    std::vector<QMdiSubWindow*> tiled;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden() && !sub->isMinimized())
            tiled.push_back(sub);
    }
    const std::vector<QRect> strips =
        equalStrips(area.viewport()->rect(), static_cast<int>(tiled.size()), stacking);
    for (std::size_t i = 0; i < tiled.size(); ++i) {
        QMdiSubWindow* sub = tiled[i];
        if (sub->isMaximized())
            sub->showNormal();
        if (hasFixedSize(sub))
            sub->move(strips[i].topLeft());
        else
            sub->setGeometry(strips[i]);
    }
}

void arrangeIcons(QMdiArea& area)
{
    scrollToStart(area);
    std::vector<QMdiSubWindow*> icons;
    std::vector<QSize> sizes;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isHidden() && sub->isMinimized()) {
            icons.push_back(sub);
            sizes.push_back(sub->size());
        }
    }
    const std::vector<QPoint> corners = iconRow(area.viewport()->rect(), sizes);
    for (std::size_t i = 0; i < icons.size(); ++i)
        icons[i]->move(corners[i]);
}

}  // namespace vantrel
