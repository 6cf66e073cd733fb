#include "help/HelpPlacement.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace vantrel {
namespace {

// Moved along each axis just as far as it takes to lie in room; room is at least as large.
QRect movedInto(QRect frame, const QRect& room)
{
    const auto axis = [](int start, int length, int roomStart, int roomLength) {
        return std::max(roomStart, std::min(start, roomStart + roomLength - length));
    };
    frame.moveTo(axis(frame.x(), frame.width(), room.x(), room.width()),
                 axis(frame.y(), frame.height(), room.y(), room.height()));
    return frame;
}

long long area(const QRect& r)
{
    return r.isEmpty() ? 0 : static_cast<long long>(r.width()) * r.height();
}

enum class Side { Right, Left, Below, Above };

}  // namespace

QRect helpFramePlace(const QRect& room, const QRect& caller, const QRect& keepClear, QSize wanted, QSize smallest)
{
    const QSize full = wanted.boundedTo(room.size());
    const auto centredOn = [](QSize size, QPoint centre) {
        QRect r(QPoint(), size);
        r.moveCenter(centre);
        return r;
    };
    const QRect centred = movedInto(centredOn(full, caller.center()), room);
    if (!centred.intersects(keepClear))
        return centred;

    std::vector<QRect> candidates{centred};
    for (const Side side : {Side::Right, Side::Left, Side::Below, Side::Above}) {
        QRect space = room;
        switch (side) {
        case Side::Right: space.setLeft(caller.right() + 1); break;
        case Side::Left: space.setRight(caller.left() - 1); break;
        case Side::Below: space.setTop(caller.bottom() + 1); break;
        case Side::Above: space.setBottom(caller.top() - 1); break;
        }
        QSize size = full;
        if (space.width() >= smallest.width() && space.height() >= smallest.height())
            size = full.boundedTo(space.size());
        QRect beside = centredOn(size, caller.center());
        switch (side) {
        case Side::Right: beside.moveLeft(caller.right() + 1); break;
        case Side::Left: beside.moveRight(caller.left() - 1); break;
        case Side::Below: beside.moveTop(caller.bottom() + 1); break;
        case Side::Above: beside.moveBottom(caller.top() - 1); break;
        }
        candidates.push_back(movedInto(beside, room));
        // Level with the caller's top, a window beside it can still reach over the title bar's
        // ends; below the bars it cannot.
        if (side == Side::Right || side == Side::Left) {
            beside.moveTop(keepClear.bottom() + 1);
            candidates.push_back(movedInto(beside, room));
        }
    }
    QRect underBars = centredOn(full, caller.center());
    underBars.moveTop(keepClear.bottom() + 1);
    candidates.push_back(movedInto(underBars, room));

    const auto cost = [&](const QRect& r) {
        return std::make_tuple(r.intersects(keepClear), area(r & caller), -area(r),
                               (r.center() - caller.center()).manhattanLength());
    };
    return *std::min_element(candidates.begin(), candidates.end(),
                             [&](const QRect& a, const QRect& b) { return cost(a) < cost(b); });
}

}  // namespace vantrel
