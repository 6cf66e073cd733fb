// Where the help window's frame goes: centred on its caller where that leaves the caller's title
// bar, menu bar and push buttons free, else beside it, else where it hides least of the caller,
// on the caller's screen.
#include "help/HelpPlacement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

std::string text(const QRect& r)
{
    return std::to_string(r.x()) + ',' + std::to_string(r.y()) + ' ' + std::to_string(r.width()) + 'x' +
           std::to_string(r.height());
}

// The help window's frame as openbox draws it around 900x620, and around the smallest size.
const QSize kWanted(902, 645);
const QSize kSmallest(482, 325);

// A window's title bar as openbox draws it.
QRect titleOf(const QRect& frame)
{
    return {frame.topLeft(), QSize(frame.width(), 20)};
}

// Push buttons of the standard size, in a row or a column from the first one.
std::vector<QRect> buttons(QPoint first, int count, QPoint step)
{
    std::vector<QRect> row;
    for (int i = 0; i < count; ++i)
        row.emplace_back(first + i * step, QSize(89, 25));
    return row;
}

std::vector<QRect> operator+(std::vector<QRect> a, const std::vector<QRect>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HelpPlacement, CentredWhereTheCallerStaysFreeElseBesideItElseOverAsLittleAsCanBe)
{
    struct Case {
        const char* what;
        QRect room;
        HelpCaller caller;
        QRect expected;
    };
    const QRect screen(0, 0, 1600, 1000);
    const QRect second(1600, 0, 1600, 1000);
    // The windows that open centred on a 1600x1000 screen, where the program puts them.
    const QRect wizard(521, 325, 557, 330);
    const std::vector<QRect> wizardButtons = buttons({530, 621}, 2, {95, 0}) + buttons({790, 621}, 3, {95, 0});
    const QRect panel(501, 211, 597, 559);
    const std::vector<QRect> panelButtons = std::vector<QRect>{{518, 259, 121, 121}, {654, 259, 121, 121},
                                                               {790, 259, 121, 121}} +
                                            buttons({982, 271}, 3, {0, 32}) + buttons({518, 679}, 6, {96, 0});
    const QRect setup(573, 401, 454, 161);
    const std::vector<QRect> setupButtons = buttons({926, 429}, 4, {0, 32});  // OK, Apply, Cancel, Help
    const Case cases[] = {
        // The first-start main window: beside it on the right, narrowed to the room there.
        {"first-start main window", screen, {{11, 27, 735, 494}, {11, 27, 735, 44}, {}, {}}, {746, 0, 854, 645}},
        {"the same on a second screen", second, {{1611, 27, 735, 494}, {1611, 27, 735, 44}, {}, {}}, {2346, 0, 854, 645}},
        // A large main window: centred on it, clear of its menus.
        {"large main window", screen, {{60, 40, 1102, 905}, {60, 40, 1102, 45}, {}, {}}, {160, 170, 902, 645}},
        // Maximised: centred on the screen, below the menus.
        {"maximised main window", screen, {{0, 0, 1600, 1000}, {0, 0, 1600, 48}, {}, {}}, {349, 177, 902, 645}},
        // A dialog at the screen's middle: beside it at the full height, narrowed to the room.
        {"dialog at the middle", screen, {{675, 440, 250, 120}, {675, 440, 250, 24}, {}, {}}, {0, 177, 675, 645}},
        // The wizards, the operator panel and its setup dialog: no side has room for the whole
        // window, so it is narrowed to the room beside them.
        {"basic wizard", screen, {wizard, titleOf(wizard), wizardButtons, wizardButtons.front()}, {1078, 167, 522, 645}},
        {"I/O wizard (the same frame and buttons)", screen, {wizard, titleOf(wizard), wizardButtons, wizardButtons.front()},
         {1078, 167, 522, 645}},
        {"virtual operator panel", screen, {panel, titleOf(panel), panelButtons, {}}, {1098, 168, 502, 645}},
        // Below the setup dialog there is more room than beside it.
        {"virtual operator setup", screen, {setup, titleOf(setup), setupButtons, setupButtons.back()},
         {348, 562, 902, 438}},
        // Below a wide caller, as high as the room there.
        {"wide caller at the top", screen, {{100, 0, 1400, 600}, {100, 0, 1400, 50}, {}, {}}, {348, 600, 902, 400}},
        // Centred, it would cover a row of buttons, and no side has room for even the smallest
        // window: the smallest, in the corner where it covers least.
        {"caller leaving no room", screen, {{100, 0, 1420, 800}, {100, 0, 1420, 50}, buttons({120, 400}, 14, {95, 0}), {}},
         {0, 675, 482, 325}},
        // A frameless caller has no bars to keep free: centred, moved in onto the screen.
        {"frameless caller in the corner", screen, {{1400, 850, 200, 150}, {}, {}, {}}, {698, 355, 902, 645}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = helpFramePlace(c.room, c.caller, kWanted, kSmallest);
        EXPECT_EQ(frame, c.expected) << text(frame);
        EXPECT_TRUE(c.room.contains(frame)) << text(frame);
        EXPECT_FALSE(frame.intersects(c.caller.bars)) << text(frame);
        for (const QRect& control : c.caller.controls)
            EXPECT_FALSE(frame.intersects(control)) << text(frame) << " over " << text(control);
    }
}

// A caller that fills the screen with buttons so close that no place is clear of them all: the
// help window still keeps the title bar free, and covers as little of the caller as it can, so
// it takes the smallest size.
TEST(HelpPlacement, CoversLeastOfACallerThatLeavesNoPlaceClear)
{
    const QRect screen(0, 0, 1600, 1000);
    std::vector<QRect> grid;
    for (int row = 0; row < 5; ++row)
        grid = grid + buttons({50, 100 + 200 * row}, 8, {200, 0});
    const HelpCaller filling{screen, titleOf(screen), grid, {}};
    const QRect frame = helpFramePlace(screen, filling, kWanted, kSmallest);
    EXPECT_FALSE(frame.intersects(filling.bars)) << text(frame);
    EXPECT_EQ(frame.size(), kSmallest) << text(frame);
    EXPECT_TRUE(screen.contains(frame)) << text(frame);
}

// The wizard as it opens centred on a smaller screen, its buttons from the left: Help, Cancel,
// Back, Next, Finish.
HelpCaller wizardOn(const QRect& screen)
{
    const QRect wizard(screen.topLeft() + QPoint((screen.width() - 557) / 2, (screen.height() - 330) / 2 - 10),
                       QSize(557, 330));
    const std::vector<QRect> row = buttons(wizard.topLeft() + QPoint(9, 296), 2, {95, 0}) +
                                   buttons(wizard.topLeft() + QPoint(269, 296), 3, {95, 0});
    return {wizard, titleOf(wizard), row, row.front()};
}

// The wizards on a 1024x768 and a 1366x768 screen, where they open: no place clears all their
// buttons. The help window leaves Back, Next and Finish free, the buttons the user needs to go
// on, and covers the fewest others; the wizard's own Help button counts as free to cover, since
// help is open.
TEST(HelpPlacement, WhereNoPlaceClearsEveryButtonItCoversTheFewest)
{
    struct Case {
        const char* what;
        QRect screen;
        QRect expected;
        int othersCovered;  // but Help
    };
    const Case cases[] = {
        // Help and Cancel, to the left of the wizard.
        {"1024x768", {0, 0, 1024, 768}, {0, 443, 482, 325}, 1},
        // Help alone, in the bottom-left corner, rather than Finish in the bottom-right one.
        {"1366x768", {0, 0, 1366, 768}, {0, 443, 482, 325}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HelpCaller caller = wizardOn(c.screen);
        ASSERT_EQ(caller.frame.topLeft(), QPoint((c.screen.width() - 557) / 2, 209)) << text(caller.frame);
        const QRect frame = helpFramePlace(c.screen, caller, kWanted, kSmallest);
        EXPECT_EQ(frame, c.expected) << text(frame);
        EXPECT_TRUE(c.screen.contains(frame)) << text(frame);
        EXPECT_FALSE(frame.intersects(caller.bars)) << text(frame);
        for (const QRect& button : {caller.controls[2], caller.controls[3], caller.controls[4]})
            EXPECT_FALSE(frame.intersects(button)) << text(frame) << " over " << text(button);
        EXPECT_EQ(frame.intersects(caller.controls[1]), c.othersCovered == 1) << text(frame) << " over Cancel";
    }
}

// A help window already open, when another window asks for it or grows under it: it keeps its
// frame where that leaves the caller's bars and buttons free (its Help button apart), and is
// otherwise placed as a new one would be.
TEST(HelpPlacement, AnOpenWindowKeepsItsFrameOnlyWhereItLeavesTheCallerFree)
{
    const QRect screen(0, 0, 1600, 1000);
    const HelpCaller wizard = wizardOn(screen);  // 521,325 557x330; its buttons from y 621
    // Where help opens beside the wizard.
    const QRect besideTheWizard(1078, 167, 522, 645);
    struct Case {
        const char* what;
        QRect open;
        QRect expected;
    };
    const Case cases[] = {
        // Put by the user in the middle of the screen for a block window: over the wizard's
        // buttons, it is placed afresh beside the wizard.
        {"moved to the screen's middle", {349, 177, 902, 645}, besideTheWizard},
        // Beside the first-start main window: its lower edge reaches the wizard's Next and Finish.
        {"beside the first-start main window", {746, 0, 854, 645}, besideTheWizard},
        {"over the wizard's title bar", {300, 100, 482, 240}, besideTheWizard},
        // Over the wizard's page, clear of its title bar and buttons: kept.
        {"over the page, clear of the buttons", {560, 350, 482, 260}, {560, 350, 482, 260}},
        {"beside the wizard", {0, 0, 500, 900}, {0, 0, 500, 900}},
        // Over the wizard's Help button alone: kept.
        {"over the Help button alone", {0, 500, 560, 300}, {0, 500, 560, 300}},
        {"over Help and Cancel", {0, 500, 640, 300}, besideTheWizard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = leavesCallerFree(c.open, wizard) ? c.open : helpFramePlace(screen, wizard, kWanted, kSmallest);
        EXPECT_EQ(frame, c.expected) << text(frame);
    }
}

// A place that covers none of the program's windows, at no less than help's smallest size, wins
// over a larger one that covers some: help goes beside the main window rather than over the
// other block windows and the status bar below the one that asked.
TEST(HelpPlacement, APlaceClearOfEveryWindowOfTheProgramWinsOverALargerOneOverSome)
{
    struct Case {
        const char* what;
        QRect room;
        HelpCaller caller;
        std::vector<QRect> windows;
        QRect expected;
    };
    const QRect screen1366(0, 0, 1366, 768);
    const QRect screen(0, 0, 1600, 1000);
    // The first-start main window under openbox and Analog Input 1 at its work area's right edge:
    // the child window with its title bar and its buttons Close, I/O Tutorel and Help. Help went
    // below the block window, 902x445 over the others and the status bar, with 621 pixels free
    // to the right of the main window.
    const QRect main(10, 7, 735, 492);
    const QRect mainBars(10, 7, 735, 39);
    const QRect analogInput(167, 46, 577, 277);
    const std::vector<QRect> analogControls =
        std::vector<QRect>{{167, 46, 577, 24}} + buttons({643, 222}, 3, {0, 32});
    // Visual Operator Setup centred on its panel, with the main window at its first-start place.
    const QRect panel(501, 211, 597, 559);
    const QRect setup(573, 401, 454, 161);
    const std::vector<QRect> setupButtons = buttons({926, 429}, 4, {0, 32});
    const Case cases[] = {
        {"Analog Input 1 at the main window's right edge, 1366x768", screen1366,
         {analogInput, mainBars, analogControls, analogControls.back()}, {main}, {745, 0, 621, 645}},
        // Not below the dialog over the panel's lower half, but beside the panel.
        {"Visual Operator Setup over its panel", screen, {setup, titleOf(setup), setupButtons, setupButtons.back()},
         {main, panel}, {1098, 159, 502, 645}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = helpFramePlace(c.room, c.caller, kWanted, kSmallest, c.windows);
        EXPECT_EQ(frame, c.expected) << text(frame);
        EXPECT_FALSE(frame.intersects(c.caller.frame)) << text(frame);
        for (const QRect& window : c.windows)
            EXPECT_FALSE(frame.intersects(window)) << text(frame) << " over " << text(window);
        EXPECT_GE(frame.width(), kSmallest.width());
        EXPECT_GE(frame.height(), kSmallest.height());
    }

    // Where no place at the smallest size is clear of them all, the windows change nothing: on a
    // 1366x768 screen help still leaves the wizard's Back, Next and Finish free, over the main
    // window's corner.
    const HelpCaller wizard = wizardOn(screen1366);
    EXPECT_EQ(helpFramePlace(screen1366, wizard, kWanted, kSmallest, {main}),
              helpFramePlace(screen1366, wizard, kWanted, kSmallest));
}

TEST(HelpPlacement, AWindowLargerThanTheScreenIsMadeToFitIt)
{
    const QRect room(0, 0, 800, 600);
    const QRect frame = helpFramePlace(room, {{100, 100, 300, 200}, {}, {}, {}}, kWanted, kSmallest);
    EXPECT_EQ(frame, room);
}

}  // namespace
}  // namespace vantrel
