// Thresholds A and B: the block's six parameters and its output switch, which shows the state of
// the threshold comparator that this window runs itself, with its own state, on the values shown.
// The window writes nothing; the Output row shows what the drive or the emulation put there.
#include "blocks/windows/BlockWindows.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {

const WindowSpec& thresholdsWindow()
{
    // The left column stands 120 twips right of the classic layout: "(180) Less Than or Equal"
    // needs that much more room in the dialog face.
    auto row = [](const char* caption, TagRule tag, int top) {
        return RowSpec{.caption = caption, .tag = tag, .box = {2040, top, 975, 285}, .label = {0, top, 1935, 285}};
    };
    static const WindowSpec spec{
        .form = "FormThresholds",
        .caption = "Threshold ",
        .captionKind = CaptionKind::Letter,
        .firstInstance = 0,
        .lastInstance = 1,
        .topic = topic::Thresholds,
        .clientWidth = 7395,
        .clientHeight = 2325,
        .rows = {
            // Rows follow the tags from the input up the column; Tab goes down it, then to the
            // output.
            tabAt(4, row("Input", instanceStride(177, 6), 1800)),
            tabAt(3, row("Threshold", rowZeroPlus(1), 1440)),
            tabAt(2, row("Hysteresis", rowZeroPlus(2), 1080)),
            tabAt(1, row("Less Than or Equal", rowZeroPlus(3), 600)),
            tabAt(0, row("Greater Than", rowZeroPlus(4), 120)),
            {.caption = "Output",
             .tag = rowZeroPlus(5),
             .box = {6240, 360, 975, 285},
             .label = {4200, 360, 1935, 285},
             .tabIndex = 5,
             .captionOverFeed = true},
        },
        .buttons = {
            {ButtonKind::Close, {5880, 1320, 1335, 375}},
            {ButtonKind::Help, {5880, 1800, 1335, 375}},
        },
        .diagram = {
            // |Input| against the threshold, with the hysteresis from above.
            line(3015, 1927, 3120, 1927),
            ellipse(3120, 1680, 495, 495),
            {.shape = Shape::Text, .rect = {3120, 1680, 495, 495}, .text = "ABS", .align = TextAlign::Centre,
             .tooltip = "Absolute Value Function"},
            line(3615, 1927, 3840, 1927),
            line(3015, 1582, 3840, 1582),
            polygon({{3840, 1380}, {3840, 2100}, {4440, 1740}}),
            text("+", {3870, 1470, 180, 195}),
            text("-", {3870, 1830, 180, 195}),
            line(3015, 1222, 4140, 1222), line(4140, 1222, 4140, 1560),
            line(4440, 1740, 4680, 1740),
            // The output switch: Greater Than on the upper contact, Less Than or Equal on the
            // lower, the pivot to Output. Drawn OFF until the comparator turns ON.
            rectangle("ShapeSwitch", 4320, 120, 735, 735),
            spot("ShapeSpotTop", 4500, 180, 135, 135),
            spot("ShapeSpotBottom", 4500, 660, 135, 135),
            spot("ShapeSpotPivot", 4860, 420, 135, 135),
            line("LineSwitch", 4920, 480, 4440, 675, 2),
            line("LineActuator", 4680, 555, 4680, 1740),
            line(3015, 247, 4500, 247),
            line(3015, 727, 4500, 727),
            line(4995, 487, 6240, 487),
        },
        .switches = {
            twoContactSwitch({.kind = RuleKind::Comparator, .row = 0, .rowB = 1, .rowC = 2}, "ShapeSpotTop",
                             "ShapeSpotBottom", "LineSwitch", "LineActuator"),
        },
    };
    return spec;
}

}  // namespace vantrel::blocks
