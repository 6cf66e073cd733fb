// The armature current loop: drive mode and demand sum through the current limits and the
// foldback, the regulator, and the open-loop path that can replace the regulator's output.
// Beyond its switches a hook names the drive mode and widens the limit and foldback marks.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "blocks/BlockWindowModel.h"
#include "help/HelpTopics.h"
#include "model/ParamRecord.h"
#include "model/ParameterModel.h"

namespace vantrel::blocks {
namespace {

constexpr int kThin = 1;
constexpr int kWide = 5;

void currentLoopHook(BlockWindowModel& window, TickView& view)
{
    ParameterModel& model = window.model();
    auto value = [&model](int tag) -> std::int64_t { return model.record(tag).Value; };

    const std::int64_t mode = 2 * value(109) + value(110);
    view.setText("LabelDriveMode", mode == 0   ? QStringLiteral("Velocity")
                                   : mode == 1 ? QStringLiteral("Torque")
                                               : QStringLiteral("Undefined"));

    view.setWidth("LinePosFoldback", value(252) != 0 ? kWide : kThin);

    // Current Demand plus Aux I Demand, summed in 64 bits so that no pair of values wraps.
    const std::int64_t demand = value(111) + value(98);
    const bool atPositive = demand >= 0 && demand >= value(99);
    const bool atNegative = demand < 0 && demand <= value(100);
    view.setWidth("LinePosILimit", atPositive ? kWide : kThin);
    view.setWidth("LineNegILimit", atNegative ? kWide : kThin);
}

SwitchRule referenceEnable()
{
    // Run and Jog close the switch; every other state grounds the open-loop path.
    SwitchRule rule = frameSwitch({.kind = RuleKind::Value, .tag = TagDriveState, .values = {1, 3}}, "ShapeSwitch",
                                  "LineSelector", "LineActuator", 0);
    rule.positions[1] = rule.positions[0];
    return rule;
}

}  // namespace

const WindowSpec& currentLoopWindow()
{
    static const WindowSpec spec = [] {
        WindowSpec s{
            .form = "FormCurrentLoop",
            .caption = "Current Loop",
            .topic = topic::CurrentLoop,
            .clientWidth = 11520,
            .clientHeight = 6285,
            .rows = {
                besideRow("Drive Mode (MSB)", literal(109), 2520, 240, 855),
                besideRow("Drive Mode (LSB)", literal(110), 2520, 600, 855),
                besideRow("Torque Reference", literal(97), 2520, 2400, 855),
                besideRow("Positive I Limit", literal(99), 2520, 960, 855),
                // 30 from its box, not 105, and the mode box 90 left of its design place: between
                // them the caption only just fits, and the mode box's line shows on either side.
                overFeed(besideRow("Current Demand", literal(111), 2520, 1320, 855, 30)),
                besideRow("Aux I Demand", literal(98), 2520, 1680, 855),
                besideRow("Negative I Limit", literal(100), 2520, 2040, 855),
                besideRow("Current Feedback (Filtered)", literal(112), 2520, 3120, 855),
                besideRow("Current Feedback", literal(102), 2520, 2760, 855),
                // Beside its box this caption would cover the "Foldback" text: it stands above
                // the box, ending at the box's right edge.
                {.caption = "Final I Demand (Filtered)",
                 .tag = literal(113),
                 .box = {8040, 960, 855, kBoxHeight},
                 .label = {8895 - 2400, 720, 2400, 240}},
                overFeed(besideRow("Final I Demand", literal(101), 8040, 1320, 855)),
                besideRow("I Proportional Gain", literal(107), 5760, 3240, 855),
                besideRow("I Integral Time", literal(108), 5760, 3600, 855),
                overFeed(besideRow("Current Error", literal(103), 5760, 2760, 855)),
                besideRow("Regen Mode", literal(206), 5760, 3960, 855),
                besideRow("Open Loop Arm Setpoint", literal(105), 5760, 5040, 855),
                overFeed(besideRow("Open Loop Arm Select", literal(104), 10560, 5520, 855)),
                overFeed(besideRow("Armature Amps", literal(114), 5760, 4680, 855)),
                // 45 from its box: a caption's gap clear of the open-loop switch.
                overFeed(besideRow("Conduction Angle", literal(106), 10560, 3000, 855, 45)),
                besideRow("Loop Enable", literal(212), 5760, 4320, 855),
            },
            .extraTags = {literal(252)},
            .buttons = {{ButtonKind::Close, {9960, 240, 1335, 375}}, {ButtonKind::Help, {9960, 720, 1335, 375}}},
            .diagram = {
                // Drive mode: MSB and LSB from above, torque reference from below, out to row 4.
                rectangle(30, 1080, 735, 735),
                namedText("LabelDriveMode", "Mode", {30, 1320, 735, 255}),
                line(2947, 240, 2947, 165), line(2947, 165, 360, 165), line(360, 165, 360, 1080),
                line(2947, 885, 2947, 922), line(2947, 922, 615, 922), line(615, 922, 615, 1080),
                line(2947, 2685, 2947, 2722), line(2947, 2722, 487, 2722), line(487, 2722, 487, 1815),
                line(765, 1440, 2520, 1440),
                // Demand sum through the limits and the foldback to the final demand.
                ellipse(3600, 1200, 495, 495),
                line(3672, 1272, 4022, 1622), line(3672, 1622, 4022, 1272),
                text("+", {3420, 1170, 150, 210}),
                text("+", {3900, 1680, 150, 210}),
                line(3375, 1440, 3600, 1440),
                line(3375, 1800, 3847, 1800), line(3847, 1800, 3847, 1695),
                line(4095, 1447, 4440, 1447),
                rectangle(4440, 1200, 495, 495),
                line("LinePosILimit", 4560, 1320, 4800, 1320),
                line("LineNegILimit", 4560, 1560, 4800, 1560),
                line(3375, 1080, 4687, 1080), line(4687, 1080, 4687, 1200),  // Positive I Limit
                line(3375, 2160, 4687, 2160), line(4687, 2160, 4687, 1695),  // Negative I Limit
                line(4935, 1447, 5160, 1447),
                rectangle(5160, 1200, 495, 495),
                text("Foldback", {4980, 960, 855, 240}),
                line("LinePosFoldback", 5280, 1320, 5520, 1320),
                line("LineNegFoldback", 5280, 1560, 5520, 1560),
                line(5655, 1447, 8040, 1447),
                // Final demand less feedback: the current error. The junction stands left of the
                // error's caption, which would cover it.
                line(8467, 1605, 8467, 2400), line(8467, 2400, 3727, 2400), line(3727, 2400, 3727, 2632),
                ellipse(3480, 2632, 495, 495),
                line(3552, 2704, 3902, 3054), line(3552, 3054, 3902, 2704),
                text("+", {3780, 2430, 150, 210}),
                text("-", {3400, 2940, 120, 210}),
                line(3375, 2880, 3480, 2880),
                line(3975, 2880, 5760, 2880),
                // Filtered feedback scaled to armature amps; the scaling block stands below the
                // gain's caption, which would cover it beside its row.
                rectangle(3480, 3660, 375, 375),
                line(3480, 3660, 3855, 4035), line(3480, 4035, 3855, 3660),
                line(3375, 3240, 3667, 3240), line(3667, 3240, 3667, 3660),
                line(3855, 3847, 4020, 3847), line(4020, 3847, 4020, 4800), line(4020, 4800, 5760, 4800),
                // The regulator: error from the left, its settings from below.
                polygon({{6840, 2640}, {7320, 2640}, {7560, 2880}, {7320, 3120}, {6840, 3120}}),
                text("PI", {6840, 2760, 480, 240}),
                line(6615, 2880, 6840, 2880),
                line(6615, 3360, 7080, 3360),
                line(6615, 3720, 7080, 3720),
                line(6615, 4080, 7080, 4080),
                line(6615, 4440, 7080, 4440),
                line(7080, 4440, 7080, 3120),
                line(7560, 2887, 8100, 2887),
                // Open-loop switch: regulator or open-loop path to the conduction angle.
                rectangle("ShapeSwitch2", 7920, 2760, 735, 735),
                spot(8100, 2820, 135, 135),
                spot(8100, 3300, 135, 135),
                spot(8460, 3060, 135, 135),
                line("LineOpenLoopSel", 8520, 3120, 8040, 2940, 2),
                line("LineOpenLoopAct", 8280, 3045, 8280, 5640),
                line(8280, 5640, 10455, 5640),
                line(8595, 3120, 10560, 3120),
                // Reference enable: the open-loop setpoint or ground.
                rectangle("ShapeSwitch", 6840, 5040, 735, 735),
                spot(7020, 5100, 135, 135),
                spot(7020, 5580, 135, 135),
                spot(7380, 5340, 135, 135),
                line("LineSelector", 7440, 5400, 6960, 5580, 2),
                line("LineActuator", 7200, 5455, 7200, 6000),
                text("Ref Enable", {6720, 6000, 1095, 255}),
                line(6615, 5160, 7020, 5160),
                line(7020, 5647, 6720, 5647), line(6720, 5647, 6720, 5760),
                polygon({{6600, 5760}, {6840, 5760}, {6720, 5880}}),
                line(7515, 5400, 7800, 5400), line(7800, 5400, 7800, 3367), line(7800, 3367, 8100, 3367),
            },
            .switches = {
                frameSwitch({.kind = RuleKind::Text, .row = 16, .literal = "False"}, "ShapeSwitch2", "LineOpenLoopSel",
                            "LineOpenLoopAct", 0),
                referenceEnable(),
            },
            // The reference-enable switch follows the drive state and has no target.
            .clicks = {{.frame = "ShapeSwitch2", .kind = ClickKind::TextToggle, .row = 16, .literal = "True"}},
            .hook = currentLoopHook,
        };
        return s;
    }();
    return spec;
}

}  // namespace vantrel::blocks
