// Where the help window's frame goes: centred on its caller where that leaves the caller's title
// and menu bars free, else where it hides least of the caller, on the caller's screen.
#include "help/HelpPlacement.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

std::string text(const QRect& r)
{
    return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x' +
           std::to_string(r.height());
}

// The help window's frame as openbox draws it around 900x620, and around the smallest size.
const QSize kWanted(902, 645);
const QSize kSmallest(602, 425);

TEST(HelpPlacement, CentredWhereTheBarsStayFreeElseBesideTheCaller)
{
    struct Case {
        const char* what;
        QRect room, caller, keepClear;
        QRect expected;
    };
    const QRect screen(0, 0, 1600, 1000);
    const QRect second(1600, 0, 1600, 1000);
    const Case cases[] = {
        // The first-start main window: beside it on the right, narrowed to the room there.
        {"first-start main window", screen, {11, 27, 735, 494}, {11, 27, 735, 44}, {746, 0, 854, 645}},
        {"the same on a second screen", second, {1611, 27, 735, 494}, {1611, 27, 735, 44}, {2346, 0, 854, 645}},
        // A large main window: centred on it, clear of its menus.
        {"large main window", screen, {60, 40, 1102, 905}, {60, 40, 1102, 45}, {160, 170, 902, 645}},
        // Maximised: centred on the screen, below the menus.
        {"maximised main window", screen, {0, 0, 1600, 1000}, {0, 0, 1600, 48}, {349, 177, 902, 645}},
        // A dialog at the screen's middle: beside it at the full height, narrowed to the room.
        {"dialog at the middle", screen, {675, 440, 250, 120}, {675, 440, 250, 24}, {0, 177, 675, 645}},
        // No room beside or below for even the smallest window: below, covering least of it.
        {"wide caller at the top", screen, {100, 0, 1400, 600}, {100, 0, 1400, 50}, {349, 355, 902, 645}},
        // A frameless caller has no bars to keep free: centred, moved in onto the screen.
        {"frameless caller in the corner", screen, {1400, 850, 200, 150}, {}, {698, 355, 902, 645}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = helpFramePlace(c.room, c.caller, c.keepClear, kWanted, kSmallest);
        EXPECT_EQ(frame, c.expected) << text(frame);
        EXPECT_TRUE(c.room.contains(frame)) << text(frame);
        EXPECT_FALSE(frame.intersects(c.keepClear)) << text(frame);
    }
}

TEST(HelpPlacement, AWindowLargerThanTheScreenIsMadeToFitIt)
{
    const QRect room(0, 0, 800, 600);
    const QRect frame = helpFramePlace(room, {100, 100, 300, 200}, {}, kWanted, kSmallest);
    EXPECT_EQ(frame, room);
}

}  // namespace
}  // namespace vantrel
