// The speed ramp: times A or B through the select switch into the ramp, the bypass switch
// across it, the ramp-enable switch that follows the drive state, and the ramping comparator.
// Its three switches are drawn at fixed places; the bypass and select switches toggle.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "help/HelpTopics.h"
#include "model/ParamRecord.h"

namespace vantrel::blocks {
namespace {

// Rows 0 to 11: captions in a column at the left edge, ending 105 left of the boxes.
RowSpec leftColumn(const char* caption, int tag, int boxLeft, int top)
{
    return {.caption = caption, .tag = literal(tag), .box = {boxLeft, top, 855, kBoxHeight}, .label = {0, top, 1695, kBoxHeight}};
}

// Rows 12 and 13: beside their boxes the captions would sit on the lines into them, so each
// stands 240 above its box, ending at the box's right edge.
RowSpec captionAbove(const char* caption, int tag, int boxLeft, int top)
{
    return {.caption = caption,
            .tag = literal(tag),
            .box = {boxLeft, top, 855, kBoxHeight},
            .label = {boxLeft + 855 - 2400, top - 240, 2400, 240}};
}

// Both ends absolute: the blade's free end and the actuator's end at the blade.
std::vector<Move> place(const char* blade, int bladeY2, const char* actuator, int actuatorY1)
{
    return {{blade, Coord::Y2, bladeY2}, {actuator, Coord::Y1, actuatorY1}};
}

}  // namespace

const WindowSpec& accelDecelWindow()
{
    static const WindowSpec spec = [] {
        WindowSpec s{
            .form = "FormAccelDecel",
            .caption = "Accel/Decel",
            .topic = topic::AccelDecel,
            .clientWidth = 9210,
            .clientHeight = 4845,
            .rows = {
                leftColumn("Ramp Bypass", 305, 1800, 105),
                leftColumn("Ramp Select", 306, 1800, 480),
                leftColumn("Fwd Accel A", 226, 1785, 945),
                leftColumn("Fwd Decel A", 227, 1800, 1320),
                leftColumn("Rev Accel A", 228, 1800, 1680),
                leftColumn("Rev Decel A", 229, 1800, 2040),
                leftColumn("Fwd Accel B", 307, 1800, 2520),
                leftColumn("Fwd Decel B", 308, 1800, 2880),
                leftColumn("Rev Accel B", 309, 1800, 3240),
                leftColumn("Rev Decel B", 310, 1800, 3600),
                leftColumn("Ramp Input", 224, 1800, 3960),
                leftColumn("Ramp Threshold", 230, 1800, 4320),
                captionAbove("Ramp Output", 225, 8160, 3000),
                captionAbove("Ramping Status", 231, 8160, 4140),
            },
            .buttons = {{ButtonKind::Close, {7680, 120, 1335, 375}}, {ButtonKind::Help, {7680, 600, 1335, 375}}},
            .diagram = {
                // Ramp bypass, driven by row 0; drawn open.
                rectangle("Shape9", 4320, 1440, 735, 615),
                spot(4380, 1860, 135, 135),
                spot(4860, 1860, 135, 135),
                line("LineRampBypass", 4920, 1920, 4440, 1680, 2),
                line("LineRampBypassAct", 4680, 1800, 4680, 240),
                line(2655, 240, 4680, 240),
                // Ramp select, driven by row 1; drawn on times A.
                rectangle("Shape6", 3000, 2040, 735, 735),
                spot(3180, 2100, 135, 135),
                spot(3180, 2580, 135, 135),
                spot(3540, 2340, 135, 135),
                line("LineRampSel", 3600, 2400, 3120, 2220, 2),
                line("LineRampSelAct", 3360, 2330, 3360, 600),
                line(2655, 600, 3360, 600),
                // Ramp enable, driven by the drive state; drawn enabled.
                rectangle("Shape17", 5880, 2760, 735, 735),
                spot(6060, 2820, 135, 135),
                spot(6060, 3300, 135, 135),
                spot(6420, 3060, 135, 135),
                line("LineRampEnable", 6480, 3120, 6000, 2940, 2),
                line("LineRampEnableAct", 6240, 3045, 6240, 2400),
                text("Ramp Enable", {5760, 2160, 975, 255}),
                // Times A on one bus to the upper contact, times B on another to the lower.
                line(2640, 1065, 2820, 1065),
                line(2655, 1440, 2820, 1440),
                line(2655, 1800, 2820, 1800),
                line(2655, 2160, 3180, 2160),
                line(2820, 1065, 2820, 2160),
                line(2655, 2640, 3180, 2640),
                line(2655, 3000, 2820, 3000),
                line(2655, 3360, 2820, 3360),
                line(2655, 3720, 2820, 3720),
                line(2820, 2640, 2820, 3720),
                // The selected times into the top of the ramp.
                line(3670, 2400, 4687, 2400),
                line(4687, 2400, 4687, 2640),
                rectangle(4440, 2640, 495, 495),
                text("Ramp", {4440, 2760, 495, 255}),
                // Ramp input: into the ramp, to the bypass contact and to the junction's "+".
                line(2655, 4080, 4440, 4080),
                line(4200, 1920, 4200, 4080),
                line(4200, 1920, 4380, 1920),
                line(4200, 2887, 4440, 2887),
                // Ramp output: to the enable switch, the bypass pivot and the junction's "-".
                line(4935, 2887, 6060, 2887),
                line(4995, 1920, 5160, 1920),
                line(5160, 1920, 5160, 4087),
                line(5160, 4087, 4935, 4087),
                ellipse(4440, 3840, 495, 495),
                line(4512, 3912, 4862, 4262),
                line(4512, 4262, 4862, 3912),
                text("+", {4320, 3780, 150, 210}),
                text("-", {4935, 3780, 150, 210}),
                // Input less output against the threshold: the ramping status.
                line(4687, 4335, 4687, 4380),
                line(4687, 4380, 5400, 4380),
                line(2655, 4440, 4080, 4440),
                line(4080, 4440, 4080, 4560),
                line(4080, 4560, 5400, 4560),
                polygon({{5400, 3840}, {5400, 4680}, {6000, 4260}}),
                text("+", {5415, 4275, 150, 210}),
                text("-", {5415, 4455, 150, 210}),
                line(6000, 4260, 8160, 4260),
                // "0.00%" to the lower contact; the pivot to the ramp output.
                text("0.00%", {5280, 3280, 495, 255}, TextAlign::Right),
                line(5775, 3367, 6060, 3367),
                line(6555, 3120, 8160, 3120),
            },
            .switches = {
                {.kind = RuleKind::Text,
                 .row = 0,
                 .literal = "False",
                 .positions = {place("LineRampBypass", 1680, "LineRampBypassAct", 1800),
                               place("LineRampBypass", 1850, "LineRampBypassAct", 1900)}},
                {.kind = RuleKind::Text,
                 .row = 1,
                 .literal = "False",
                 .positions = {place("LineRampSel", 2220, "LineRampSelAct", 2330),
                               place("LineRampSel", 2600, "LineRampSelAct", 2470)}},
                // Run, RampStop, Jog and Jog Stop pass the ramp; every other state "0.00%".
                {.kind = RuleKind::Value,
                 .tag = TagDriveState,
                 .values = {1, 2, 3, 4},
                 .positions = {place("LineRampEnable", 2940, "LineRampEnableAct", 3045),
                               place("LineRampEnable", 2940, "LineRampEnableAct", 3045),
                               place("LineRampEnable", 2940, "LineRampEnableAct", 3045),
                               place("LineRampEnable", 2940, "LineRampEnableAct", 3045),
                               place("LineRampEnable", 3320, "LineRampEnableAct", 3185)}},
            },
            // The ramp-enable switch follows the drive state and has no target.
            .clicks = {
                {.frame = "Shape9", .kind = ClickKind::TextToggle, .row = 0, .literal = "True"},
                {.frame = "Shape6", .kind = ClickKind::TextToggle, .row = 1, .literal = "True"},
            },
        };
        return s;
    }();
    return spec;
}

}  // namespace vantrel::blocks
