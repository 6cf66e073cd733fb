// The field current loop: feedback junctions at the left, demand less feedback through the
// regulator, the open-loop switch that can replace it and the field-enable switch before the
// conduction angle. Both switches toggle on a double click.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {
namespace {

// A summing junction in its 735 x 495 box: a crossed circle, "+" from the left, "-" from below,
// its sign right of the input or, where a caption stands there, left of it.
void junction(std::vector<DiagramElement>& d, int left, int top, bool minusLeft = false)
{
    const int cx = left + 367;
    const int cy = top + 247;
    d.push_back(ellipse(cx - 247, top, 495, 495));
    d.push_back(line(cx - 175, cy - 175, cx + 175, cy + 175));
    d.push_back(line(cx - 175, cy + 175, cx + 175, cy - 175));
    d.push_back(text("+", {left, top - 60, 150, 210}));
    d.push_back(text("-", {minusLeft ? cx - 240 : cx + 90, top + 420, 150, 210}));
}

}  // namespace

const WindowSpec& fieldLoopWindow()
{
    static const WindowSpec spec = [] {
        WindowSpec s{
            .form = "FormFieldLoop",
            .caption = "Field Loop",
            .topic = topic::FieldLoop,
            .clientWidth = 11535,
            .clientHeight = 5430,
            .rows = {
                besideRow("Field Enable", literal(331), 3000, 120, 975),
                besideRow("Field Prop Gain", literal(340), 3000, 480, 975),
                besideRow("Field Integral Time", literal(341), 3000, 840, 975),
                besideRow("Field I Demand", literal(339), 3000, 1560, 975),
                overFeed(besideRow("Field I Feedback", literal(336), 3000, 2520, 975)),
                besideRow("Field I Feedback (Filtered)", literal(337), 3000, 2880, 975),
                overFeed(besideRow("Field IFB Offset", literal(342), 3000, 3240, 975)),
                overFeed(besideRow("Field VFB Offset", literal(343), 3000, 4680, 975)),
                // 30 from its box: between the junction and the box the caption only just fits,
                // and the junction's line shows on either side.
                overFeed(besideRow("Field Voltage Feedback", literal(333), 3000, 3960, 975, 30)),
                besideRow("Field VFB (Filtered)", literal(334), 3000, 4320, 975),
                // 45 from its box: a caption's gap clear of the field-enable switch.
                overFeed(besideRow("Field Cond Angle", literal(328), 10440, 2040, 975, 45)),
                overFeed(besideRow("Open Loop Field Select", literal(329), 10440, 3240, 975)),
                overFeed(besideRow("Open Loop Field Setpoint", literal(330), 10440, 3600, 975)),
                besideRow("Field Economy Enable", literal(332), 10440, 1200, 975),
                besideRow("Field Amps", literal(338), 3000, 3600, 975),
                besideRow("Field Volts", literal(335), 3000, 5040, 975),
                besideRow("Final Field I Demand", literal(427), 2985, 1200, 975),
            },
            .buttons = {{ButtonKind::Close, {8640, 4920, 1335, 375}}, {ButtonKind::Help, {10080, 4920, 1335, 375}}},
            .diagram = {
                // Current feedback: from the left edge, less the offset, to Field I Feedback.
                line(0, 2640, 240, 2640),
                arrowhead(120, 2640, 240, 2640),
                line(3000, 3360, 487, 3360), line(487, 3360, 487, 2895),
                line(735, 2640, 3000, 2640),
                // Voltage feedback, the same figure.
                line(0, 4080, 240, 4080),
                arrowhead(120, 4080, 240, 4080),
                line(3000, 4800, 487, 4800), line(487, 4800, 487, 4335),
                line(735, 4080, 3000, 4080),
                // Demand less the crossover output, tapped to Final Field I Demand.
                line(3975, 1680, 4200, 1680),
                DiagramElement{.shape = Shape::Text, .rect = {3847, 2010, 1200, 450}, .text = "Field Crossover Output",
                               .align = TextAlign::Centre, .wrap = true},
                line(4447, 2010, 4447, 1935),
                line(4695, 1687, 5040, 1687),
                line(4860, 1687, 4860, 1320), line(4860, 1320, 3960, 1320),
                arrowhead(4080, 1320, 3960, 1320),
                // Less the feedback into the regulator; its settings from above.
                line(3975, 2640, 5287, 2640), line(5287, 2640, 5287, 1935),
                line(5535, 1687, 5760, 1687),
                polygon({{5760, 1440}, {6240, 1440}, {6480, 1680}, {6240, 1920}, {5760, 1920}}),
                text("PI", {5760, 1560, 480, 240}),
                line(3975, 600, 5880, 600), line(5880, 600, 5880, 1440),
                line(3975, 960, 6120, 960), line(6120, 960, 6120, 1440),
                // Open-loop switch: the regulator or the open-loop setpoint; drawn on the regulator.
                rectangle("ShapeSwitchOpenLoop", 6720, 1560, 735, 735),
                spot(6900, 1620, 135, 135),
                spot(6900, 2100, 135, 135),
                spot(7260, 1860, 135, 135),
                line("LineOpenLoopEnable", 7320, 1920, 6840, 1740, 2),
                line("LineOpenLoopAct", 7080, 1845, 7080, 3360),
                line(7080, 3360, 10440, 3360),
                line(6480, 1687, 6900, 1687),
                line(10440, 3720, 6600, 3720), line(6600, 3720, 6600, 2167), line(6600, 2167, 6900, 2167),
                line(7380, 1920, 7980, 1920),
                // Field enable: the loop's output or zero, to the conduction angle; drawn enabled.
                rectangle("ShapeSwitchField", 7800, 1800, 735, 735),
                spot(7980, 1860, 135, 135),
                spot(7980, 2340, 135, 135),
                spot(8340, 2100, 135, 135),
                line("LineFieldEnable", 8400, 2160, 7920, 1980, 2),
                line("LineFieldEnableAct", 8160, 2085, 8160, 240),
                line(3975, 240, 8160, 240),
                line(7980, 2407, 7440, 2407), line(7440, 2407, 7440, 2760),
                polygon({{7320, 2760}, {7560, 2760}, {7440, 3000}}),
                line(8475, 2160, 10440, 2160),
            },
            .switches = {
                // Upper for any text but "False".
                frameSwitch({.kind = RuleKind::Text, .row = 0, .literal = "False"}, "ShapeSwitchField",
                            "LineFieldEnable", "LineFieldEnableAct", 1),
                // Upper only for "False".
                frameSwitch({.kind = RuleKind::Text, .row = 11, .literal = "False"}, "ShapeSwitchOpenLoop",
                            "LineOpenLoopEnable", "LineOpenLoopAct", 0),
            },
            .clicks = {
                {.frame = "ShapeSwitchField", .kind = ClickKind::TextToggle, .row = 0, .literal = "True"},
                {.frame = "ShapeSwitchOpenLoop", .kind = ClickKind::TextToggle, .row = 11, .literal = "True"},
            },
        };
        junction(s.diagram, 120, 2400, true);  // "(337) Field I Feedback (Filtered)" beside its input
        junction(s.diagram, 120, 3840);
        junction(s.diagram, 4080, 1440);
        junction(s.diagram, 4920, 1440);
        return s;
    }();
    return spec;
}

}  // namespace vantrel::blocks
