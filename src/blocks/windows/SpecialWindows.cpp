// Block windows with behaviour beyond the frame's: the fault log, the timer, the drive clock and
// the peak detector. Their own controls (the history box, Clear Fault, the clock texts and Set
// to System) are added to the frame by the user interface.
#include "blocks/windows/BlockWindows.h"

#include "blocks/FaultLog.h"
#include "help/HelpTopics.h"

namespace vantrel::blocks {
namespace {

// Produces one literal tag for each number from kFaultHistoryFirst to kFaultHistoryLast,
// inclusive. The list is empty if First exceeds Last. These tags go into extraTags, not rows, so
// they get no boxes of their own.
std::vector<TagRule> faultHistoryTags()
{
    std::vector<TagRule> tags;
    for (int tag = kFaultHistoryFirst; tag <= kFaultHistoryLast; ++tag)
        tags.push_back(literal(tag));
    return tags;
}

// Positions are offset by kFaultPanelTop, so the rows sit in the panel below it. The label ends at
// 1725, 30 left of the box at 1755.
RowSpec faultRow(const char* caption, int tag, int top)
{
    return {.caption = caption,
            .tag = literal(tag),
            .box = {1755, kFaultPanelTop + top, 975, 285},
            .label = {0, kFaultPanelTop + top, 1725, 285}};
}

}  // namespace

// Row indices: 0 Fault Reset, 1 Power On Reset, 2 Latched Fault, 3 Present Fault. The one diagram
// line marks the panel's top edge across the full width. The Close and Help buttons are placed
// relative to the same panel top.
const WindowSpec& faultLogWindow()
{
    static const WindowSpec spec{
        .form = "FormFaultLog",
        .caption = "Fault Log",
        .topic = topic::FaultLog,
        .clientWidth = kFaultLogWidth,
        .clientHeight = kFaultLogHeight,
        .minimizeButton = false,
        .rows = {
            faultRow("Fault Reset", 254, 120),
            faultRow("Power On Reset", 327, 480),
            faultRow("Latched Fault", 304, 840),
            faultRow("Present Fault", 255, 1200),
        },
        .extraTags = faultHistoryTags(),
        .buttons = {
            {ButtonKind::Close, {kFaultButtonLeft, kFaultPanelTop + 120, 1335, 375}},
            {ButtonKind::Help, {kFaultButtonLeft, kFaultPanelTop + 1080, 1335, 375}},
        },
        .diagram = {
            line(0, kFaultPanelTop, kFaultLogWidth, kFaultPanelTop),  // the panel's top edge
        },
    };
    return spec;
}

// Row indices: 0 Greater Than, 1 Less Than or Equal, 2 Threshold, 3 Reset, 4 Reset Invert, 5
// Output, 6 Timer. The switch's Above rule compares row 6, Timer, against row 2, Threshold, and
// moves the output blade between the Greater Than and Less Than or Equal lines. ShapeInvert's
// visibility is tied to row 4, Reset Invert, with the literal "True".
const WindowSpec& timerWindow()
{
    static const WindowSpec spec{
        .form = "FormTimer",
        .caption = "Timer",
        .topic = topic::Timer,
        .clientWidth = 8460,
        .clientHeight = 2190,
        // The left column stands 120 twips right of the design: "(313) Less Than or Equal" needs
        // the room in the dialog face.
        .rows = {
            {.caption = "Greater Than", .tag = literal(314), .box = {2040, 120, 975, 285}, .label = {0, 120, 2010, 285}},
            {.caption = "Less Than or Equal", .tag = literal(313), .box = {2040, 600, 975, 285}, .label = {0, 600, 2010, 285}},
            {.caption = "Threshold", .tag = literal(312), .box = {2040, 1080, 975, 285}, .label = {0, 1080, 2010, 285}},
            {.caption = "Reset", .tag = literal(311), .box = {2040, 1440, 975, 285}, .label = {0, 1440, 2010, 285}},
            {.caption = "Reset Invert", .tag = literal(365), .box = {2040, 1800, 975, 285}, .label = {0, 1800, 2010, 285}},
            {.caption = "Output", .tag = literal(315), .box = {7320, 360, 975, 285}, .label = {6120, 120, 1095, 240}},
            {.caption = "Timer", .tag = literal(428), .box = {3720, 1440, 975, 285}, .label = {3720, 1200, 975, 240},
             .placement = LabelPlacement::CentredAbove},
        },
        .buttons = {
            {ButtonKind::Close, {6960, 1200, 1335, 375}},
            {ButtonKind::Help, {6960, 1680, 1335, 375}},
        },
        .diagram = {
            // The reset gate, Reset Invert entering from below; the bubble at its output.
            line(3015, 1567, 3120, 1567),
            polygon({{3120, 1320}, {3120, 1815}, {3480, 1567}}),
            line(3015, 1942, 3300, 1942), line(3300, 1942, 3300, 1691),
            {.shape = Shape::Ellipse, .id = "ShapeInvert", .rect = {3480, 1500, 135, 135}},
            line(3615, 1567, 3720, 1567),
            // The comparator: threshold on "-", timer on "+".
            line(3015, 1222, 3060, 1222), line(3060, 1222, 3060, 1020), line(3060, 1020, 4860, 1020),
            line(4860, 1020, 4860, 1222), line(4860, 1222, 5040, 1222),
            line(4695, 1582, 5040, 1582),
            polygon({{5040, 1140}, {5040, 1620}, {5520, 1380}}),
            text("-", {5055, 1110, 180, 225}, TextAlign::Centre, 8),
            text("+", {5055, 1470, 180, 225}, TextAlign::Centre, 8),
            line(5520, 1380, 5760, 1380),
            // The output switch: Greater Than above, Less Than or Equal below, the pivot to Output.
            line(3015, 240, 5580, 240),
            line(3015, 720, 5580, 720),
            spot("ShapeSpotTop", 5580, 180, 135, 135),
            spot("ShapeSpotBottom", 5580, 660, 135, 135),
            spot("ShapeSpotPivot", 5940, 420, 135, 135),
            line(6075, 480, 7320, 480),
            line("LineSwitch", 6000, 480, 5520, 675, 2),
            line("LineActuator", 5760, 555, 5760, 1380),
        },
        .switches = {
            twoContactSwitch({.kind = RuleKind::Above, .row = 6, .rowB = 2}, "ShapeSpotTop", "ShapeSpotBottom",
                             "LineSwitch", "LineActuator"),
        },
        .visibility = {{.element = "ShapeInvert", .row = 4, .literal = "True"}},
    };
    return spec;
}

// All seven rows share basePlusRow(256), and the existing comment ties their tags to their order
// here. So change where a field appears by editing its box and label, and change Tab order by
// editing tabIndex, not by reordering rows. As written, Tab runs Day (480), Month, Date, Year,
// Hours, Minutes, Seconds (2640).
const WindowSpec& dateTimeWindow()
{
    static const WindowSpec spec{
        .form = "FormDateTime",
        .caption = "Date/Time",
        .topic = topic::DateTime,
        .clientWidth = 4080,
        .clientHeight = 3390,
        // Rows follow the clock's tags from the seconds up; Tab goes down the window.
        .rows = {
            {.caption = "Seconds", .tag = basePlusRow(256), .box = {1200, 2640, 975, 285}, .label = {0, 2640, 1095, 285}, .tabIndex = 6},
            {.caption = "Minutes", .tag = basePlusRow(256), .box = {1200, 2280, 975, 285}, .label = {0, 2280, 1095, 285}, .tabIndex = 5},
            {.caption = "Hours", .tag = basePlusRow(256), .box = {1200, 1920, 975, 285}, .label = {0, 1920, 1095, 285}, .tabIndex = 4},
            {.caption = "Day", .tag = basePlusRow(256), .box = {1200, 480, 975, 285}, .label = {0, 480, 1095, 285}, .tabIndex = 0},
            {.caption = "Date", .tag = basePlusRow(256), .box = {1200, 1200, 975, 285}, .label = {0, 1200, 1095, 285}, .tabIndex = 2},
            {.caption = "Month", .tag = basePlusRow(256), .box = {1200, 840, 975, 285}, .label = {0, 840, 1095, 285}, .tabIndex = 1},
            {.caption = "Year", .tag = basePlusRow(256), .box = {1200, 1560, 975, 285}, .label = {0, 1560, 1095, 285}, .tabIndex = 3},
        },
        .buttons = {
            {ButtonKind::Close, {2640, 1920, 1335, 375}},
            {ButtonKind::Help, {2640, 2880, 1335, 375}},
        },
    };
    return spec;
}

// Row indices: 0 Source, 1 Reset, 2 Max, 3 Min, 4 Difference. The link row at the left supplies
// the signal into the gate. The line from the Source box's top at x 4200 climbs to y 60, runs left
// to 1740 and drops onto the gate. Reset's line leaves its box's bottom at y 765 and ends in an
// arrow at the detector's top, y 1080. Max and Min leave the detector at y 1222 and 2182 and meet
// the difference ellipse from above and below.
const WindowSpec& minMaxWindow()
{
    static const WindowSpec spec{
        .form = "FormMinMax",
        .caption = "Min/Max",
        .topic = topic::MinMax,
        .clientWidth = 8490,
        .clientHeight = 2505,
        .rows = {
            {.caption = "Source", .tag = basePlusRow(412), .box = {4080, 120, 975, 285}, .label = {2400, 120, 1575, 285}},
            {.caption = "Reset", .tag = basePlusRow(412), .box = {4080, 480, 975, 285}, .label = {2400, 480, 1575, 285}},
            // The peak detector's outputs and the difference run into these three at their middle,
            // under their captions.
            {.caption = "Max",
             .tag = basePlusRow(412),
             .box = {4320, 1080, 975, 285},
             .label = {3360, 1080, 855, 285},
             .captionOverFeed = true},
            {.caption = "Min",
             .tag = basePlusRow(412),
             .box = {4320, 2040, 975, 285},
             .label = {3360, 2040, 855, 285},
             .captionOverFeed = true},
            {.caption = "Difference",
             .tag = basePlusRow(412),
             .box = {7320, 1560, 975, 285},
             .label = {5940, 1560, 1275, 285},
             .captionOverFeed = true},
        },
        .link = LinkRowSpec{.caption = "Source", .box = {480, 1560, 855, 285}, .label = {360, 1320, 1035, 240}},
        .buttons = {
            {ButtonKind::Close, {6960, 120, 1335, 375}},
            {ButtonKind::Help, {6960, 600, 1335, 375}},
        },
        .diagram = {
            // The source through the gate that the Source row controls from above.
            line(1335, 1702, 1560, 1702),
            polygon({{1560, 1560}, {1560, 1845}, {1920, 1702}}),
            line(4200, 120, 4200, 60), line(4200, 60, 1740, 60), line(1740, 60, 1740, 1630),
            line(1920, 1702, 2520, 1702),
            rectangle(2520, 1080, 735, 1215),
            {.shape = Shape::Text, .rect = {2520, 1080, 735, 1215}, .text = "Peak Detector", .align = TextAlign::Centre,
             .pointSize = 8, .wrap = true},
            // Reset from above.
            line(4560, 765, 4560, 900), line(4560, 900, 2887, 900), arrowhead(2887, 900, 2887, 1080),
            line(2887, 900, 2887, 1080),
            // Max and Min out to their rows, then into the difference.
            line(3255, 1222, 4320, 1222),
            line(3255, 2182, 4320, 2182),
            line(5227, 1365, 5227, 1545), arrowhead(5227, 1365, 5227, 1545),
            line(5227, 2040, 5227, 1829), arrowhead(5227, 2040, 5227, 1829),
            ellipse(5160, 1440, 735, 495),
            line(5268, 1512, 5786, 1862), line(5268, 1862, 5786, 1512),
            text("+", {5010, 1380, 180, 225}, TextAlign::Centre, 8),
            text("-", {5010, 1800, 180, 225}, TextAlign::Centre, 8),
            line(5893, 1702, 7320, 1702),
        },
    };
    return spec;
}

}  // namespace vantrel::blocks
