#include "help/HelpPlacement.h"

#include <algorithm>
#include <tuple>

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

void addUnique(std::vector<int>& values, int value)
{
    if (std::find(values.begin(), values.end(), value) == values.end())
        values.push_back(value);
}

long long controlsCovered(const QRect& frame, const HelpCaller& caller)
{
    return std::count_if(caller.controls.begin(), caller.controls.end(), [&](const QRect& control) {
        return control != caller.help && frame.intersects(control);
    });
}

}  // namespace

bool leavesCallerFree(const QRect& frame, const HelpCaller& caller)
{
    return !frame.intersects(caller.bars) && controlsCovered(frame, caller) == 0;
}

QRect helpFramePlace(const QRect& room, const HelpCaller& caller, QSize wanted, QSize smallest,
                     const std::vector<QRect>& windows)
{
    const QSize full = wanted.boundedTo(room.size());
    const QSize least = smallest.boundedTo(full);
    const QRect& target = caller.frame;

    QRect centred(QPoint(), full);
    centred.moveCenter(target.center());
    centred = movedInto(centred, room);
    if (leavesCallerFree(centred, caller))
        return centred;

    // The sizes worth trying: the whole window, the smallest, and what fits on each side of the
    // caller (and below its bars), never outside those two.
    std::vector<int> widths{full.width(), least.width()};
    std::vector<int> heights{full.height(), least.height()};
    addUnique(widths, std::clamp(target.left() - room.left(), least.width(), full.width()));
    addUnique(widths, std::clamp(room.right() - target.right(), least.width(), full.width()));
    addUnique(heights, std::clamp(target.top() - room.top(), least.height(), full.height()));
    addUnique(heights, std::clamp(room.bottom() - target.bottom(), least.height(), full.height()));
    if (!caller.bars.isEmpty())
        addUnique(heights, std::clamp(room.bottom() - caller.bars.bottom(), least.height(), full.height()));
    // And what fits beside each of the program's other windows.
    for (const QRect& window : windows) {
        addUnique(widths, std::clamp(window.left() - room.left(), least.width(), full.width()));
        addUnique(widths, std::clamp(room.right() - window.right(), least.width(), full.width()));
        addUnique(heights, std::clamp(window.top() - room.top(), least.height(), full.height()));
        addUnique(heights, std::clamp(room.bottom() - window.bottom(), least.height(), full.height()));
    }

    // The places worth trying for one size: centred on the caller, against each of its edges and
    // each control's, against the screen's edges, and just below the bars.
    const auto lefts = [&](int width) {
        std::vector<int> xs{target.center().x() - width / 2, target.left() - width, target.right() + 1, room.left(),
                            room.right() + 1 - width};
        for (const QRect& control : caller.controls) {
            xs.push_back(control.left() - width);
            xs.push_back(control.right() + 1);
        }
        for (const QRect& window : windows) {
            xs.push_back(window.left() - width);
            xs.push_back(window.right() + 1);
        }
        return xs;
    };
    const auto tops = [&](int height) {
        std::vector<int> ys{target.center().y() - height / 2, target.top() - height, target.bottom() + 1, room.top(),
                            room.bottom() + 1 - height};
        if (!caller.bars.isEmpty())
            ys.push_back(caller.bars.bottom() + 1);
        for (const QRect& control : caller.controls) {
            ys.push_back(control.top() - height);
            ys.push_back(control.bottom() + 1);
        }
        for (const QRect& window : windows) {
            ys.push_back(window.top() - height);
            ys.push_back(window.bottom() + 1);
        }
        return ys;
    };

    // A place over none of the program's windows leaves the user every one of them, and wins
    // over a larger one that hides some; only among places over some do the caller's own parts
    // decide.
    const auto coversAWindow = [&](const QRect& r) {
        return r.intersects(target) ||
               std::any_of(windows.begin(), windows.end(), [&](const QRect& w) { return r.intersects(w); });
    };
    const auto cost = [&](const QRect& r) {
        return std::make_tuple(coversAWindow(r), r.intersects(caller.bars), controlsCovered(r, caller),
                               area(r & target), -area(r), (r.center() - target.center()).manhattanLength());
    };
    QRect best = centred;
    auto bestCost = cost(best);
    for (const int width : widths) {
        const std::vector<int> xs = lefts(width);
        for (const int height : heights) {
            for (const int y : tops(height)) {
                for (const int x : xs) {
                    const QRect candidate = movedInto(QRect(x, y, width, height), room);
                    if (const auto c = cost(candidate); c < bestCost) {
                        best = candidate;
                        bestCost = c;
                    }
                }
            }
        }
    }
    return best;
}

}  // namespace vantrel
