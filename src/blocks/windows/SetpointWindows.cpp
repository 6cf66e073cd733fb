// The setpoint blocks: the reference selection with its jog and enable switches, and the sum
// of the ramp output with setpoints B and C. The enable switches pass a reference only while the
// drive runs or jogs (drive state 1 or 3).
#include "blocks/windows/BlockWindows.h"

#include "help/HelpTopics.h"
#include "model/ParamRecord.h"

namespace vantrel::blocks {
namespace {

// These are the drive-state values the reference-enable rules list. A state matching either one
// puts the blade on the upper contact.
constexpr std::int64_t kStateRun = 1;
constexpr std::int64_t kStateJog = 3;

// The two positions of a two-contact switch, as lists of moves.
std::vector<Move> upperContact(const char* spotTop, const char* blade, const char* actuator)
{
    // The blade's Y2 is placed 120 from the top spot. When an actuator is given, its Y1 is placed
    // 240 from the same spot, so both parts move together.
    std::vector<Move> moves{{blade, Coord::Y2, 120, spotTop}};
    // Passing a null actuator moves only the blade. The sum window relies on this: two blades
    // share one actuator line.
    if (actuator)
        moves.push_back({actuator, Coord::Y1, 240, spotTop});
    return moves;
}

std::vector<Move> lowerContact(const char* spotBottom, const char* blade, const char* actuator)
{
    // The lower position uses the bottom spot. It places the blade's Y2 at 15 and the actuator's
    // Y1 at -105 from it.
    std::vector<Move> moves{{blade, Coord::Y2, 15, spotBottom}};
    if (actuator)
        moves.push_back({actuator, Coord::Y1, -105, spotBottom});
    return moves;
}

// A fold expression concatenates the lists in argument order. The lists are taken by value.
template <typename... Lists>
std::vector<Move> together(Lists... lists)
{
    std::vector<Move> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

// An invert box: a square with a diagonal, "+" above it and "-" below.
std::vector<DiagramElement> invertBox(int left, int top)
{
    // The diagonal runs from the bottom-left corner to the top-right. The "+" sits in the
    // upper-left half and the "-" in the lower-right half.
    return {rectangle(left, top, 495, 495), line(left, top + 495, left + 495, top),
            text("+", {left + 120, top, 150, 195}), text("-", {left + 345, top + 240, 150, 195})};
}

// Concatenates the element lists in argument order. Inserting through begin and end copies each
// element, even from an rvalue argument.
template <typename... Parts>
std::vector<DiagramElement> joined(Parts&&... parts)
{
    std::vector<DiagramElement> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

}  // namespace

// Row indices, which the rules below use by number, are: 0 Reference Invert, 1 and 2 the select
// bits, 3 to 6 References 0 to 3, 7 Jog Reference, 8 Jog Status and 9 Ramp Input.
const WindowSpec& setpointsWindow()
{
    // Every row's box is at x 1920. The default label edge of 1815 leaves the usual 105 gap, and
    // Jog Status passes 1830.
    auto row = [](const char* caption, int tag, int top, int labelRight = 1815) {
        return RowSpec{.caption = caption, .tag = literal(tag), .box = {1920, top, 975, 285}, .label = {0, top, labelRight, 285}};
    };
    // The reference selector's frame; every selector coordinate is relative to it.
    constexpr int L = 3480;
    constexpr int T = 1200;
    // Each selector position is three moves measured against ShapeQuadSwitch. The blade's X2 is
    // taken from the frame's left edge, and its Y2 and the actuator's Y1 from the frame. For
    // example, selectorAt(360, 120, 455) points the blade at the top contact, whose spot is at L +
    // 300, T + 60.
    auto selectorAt = [](int bladeX, int bladeY, int actuatorY) {
        return std::vector<Move>{{"LineRefSel", Coord::X2, bladeX, "ShapeQuadSwitch", Edge::Left},
                                 {"LineRefSel", Coord::Y2, bladeY, "ShapeQuadSwitch"},
                                 {"LineRefAct", Coord::Y1, actuatorY, "ShapeQuadSwitch"}};
    };
    // The row and selectorAt lambdas are only used while this static is first initialised. The
    // Selection rule reads rows 1 and 2 and has four positions, one for each of the two bits'
    // combinations. Image1(1) duplicates the selector's frame and is the target of the two-bit
    // cycle click on the same rows. The drive-state rule has three positions for two values: run
    // and jog take the upper contact, and the third, lower position goes to the 0.00% input.
    static const WindowSpec spec{
        .form = "FormSetpoints",
        .caption = "Setpoints",
        .topic = topic::Setpoints,
        .clientWidth = 10245,
        .clientHeight = 3615,
        .rows = {
            row("Reference Invert", 222, 120),
            row("Ref Select (MSB)", 215, 480),
            row("Ref Select (LSB)", 216, 840),
            row("Reference 0", 217, 1200),
            row("Reference 1", 218, 1560),
            row("Reference 2", 219, 1920),
            row("Reference 3", 220, 2280),
            row("Jog Reference", 221, 2640),
            row("Jog Status", 243, 3240, 1830),
            {.caption = "Ramp Input",
             .tag = literal(224),
             .box = {9120, 2640, 975, 285},
             .label = {8205, 2640, 825, 285},
             .captionOverFeed = true},
        },
        .buttons = {
            {ButtonKind::Close, {8760, 120, 1335, 375}},
            {ButtonKind::Help, {8760, 600, 1335, 375}},
        },
        .diagram = joined(
            std::vector<DiagramElement>{
                // Reference selector: Reference 0 to 3 on its four contacts, the select bits on
                // its actuator.
                rectangle("ShapeQuadSwitch", L, T, 975, 1335),
                spot(L + 300, T + 60, 135, 135),
                spot(L + 180, T + 420, 135, 135),
                spot(L + 180, T + 780, 135, 135),
                spot(L + 300, T + 1140, 135, 135),
                spot(L + 660, T + 600, 135, 135),
                line("LineRefSel", L + 720, T + 660, L + 360, T + 120, 2),
                line("LineRefAct", 4080, T + 455, 4080, 600),
                line(2895, 1320, L + 300, 1320),
                line(2895, 1680, L + 180, 1680),
                line(2895, 2040, L + 180, 2040),
                line(2895, 2400, L + 300, 2400),
                line(2895, 600, 4080, 600),
                line(2895, 960, 4080, 960),
                rectangle("Image1(1)", L, T, 975, 1335),
                // Jog switch: the selected reference above, the jog reference below.
                rectangle("ShapeSwitch", 4920, 2160, 735, 735),
                spot("ShapeSpotTop(0)", 5100, 2220, 135, 135),
                spot("ShapeSpotBottom(0)", 5100, 2700, 135, 135),
                spot("ShapeSpotPivot(0)", 5460, 2460, 135, 135),
                line("LineSwitch(0)", 5520, 2520, 5040, 2340, 2),
                line("LineActuator(0)", 5280, 2460, 5280, 3360),
                line(L + 795, 1867, 4700, 1867), line(4700, 1867, 4700, 2287), line(4700, 2287, 5100, 2287),
                line(2895, 2767, 5100, 2767),
                line(2895, 3360, 5280, 3360),
                // Reference enable: the reference while running or jogging, else 0.00%.
                rectangle(6000, 2400, 735, 735),
                spot("ShapeSpotTop(1)", 6180, 2460, 135, 135),
                spot("ShapeSpotBottom(1)", 6180, 2940, 135, 135),
                spot("ShapeSpotPivot(1)", 6540, 2700, 135, 135),
                line("LineSwitch(1)", 6600, 2760, 6120, 2955, 2),
                line("LineActuator(1)", 6360, 2835, 6360, 1440),
                line(5595, 2527, 6180, 2527),
                text("0.00%", {5520, 3240, 615, 240}),
                line(5827, 3240, 5827, 3007), line(5827, 3007, 6180, 3007),
                text("Ref Enable", {5880, 1200, 975, 240}),
                // Invert, then out to the ramp input.
                line(6675, 2767, 7080, 2767),
                line(2895, 240, 7327, 240), line(7327, 240, 7327, 2520),
                line(7575, 2767, 9120, 2767),
            },
            invertBox(7080, 2520)),
        .switches = {
            // Jog Status "False": the selected reference passes.
            twoContactSwitch({.kind = RuleKind::Text, .row = 8, .literal = "False"}, "ShapeSpotTop(0)",
                             "ShapeSpotBottom(0)", "LineSwitch(0)", "LineActuator(0)"),
            {.kind = RuleKind::Value,
             .tag = TagDriveState,
             .values = {kStateRun, kStateJog},
             .positions = {upperContact("ShapeSpotTop(1)", "LineSwitch(1)", "LineActuator(1)"),
                           upperContact("ShapeSpotTop(1)", "LineSwitch(1)", "LineActuator(1)"),
                           lowerContact("ShapeSpotBottom(1)", "LineSwitch(1)", "LineActuator(1)")}},
            {.kind = RuleKind::Selection,
             .row = 1,
             .rowB = 2,
             .positions = {selectorAt(360, 120, 455), selectorAt(240, 480, 580), selectorAt(240, 840, 720),
                           selectorAt(360, 1200, 830)}},
        },
        .clicks = {
            {.frame = "Image1(1)", .singleClick = true, .kind = ClickKind::TwoBitCycle, .row = 1, .rowB = 2},
        },
    };
    return spec;
}

// Row indices: 0 Ramp Output, 1 to 5 the invert flags and setpoints B and C, and 6 Velocity
// Demand, whose label is centred above its box.
const WindowSpec& setpointSumWindow()
{
    auto row = [](const char* caption, int tag, int top) {
        return RowSpec{.caption = caption, .tag = literal(tag), .box = {1560, top, 975, 285}, .label = {0, top, 1455, 255}};
    };
    // Both blades follow one rule; the one actuator follows switch 0.
    const std::vector<Move> upper = together(upperContact("ShapeSpotTop(0)", "LineSwitch(0)", "LineActuator"),
                                             upperContact("ShapeSpotTop(1)", "LineSwitch(1)", nullptr));
    const std::vector<Move> lower = together(lowerContact("ShapeSpotBottom(0)", "LineSwitch(0)", "LineActuator"),
                                             lowerContact("ShapeSpotBottom(1)", "LineSwitch(1)", nullptr));
    // Both blades are driven by the single drive-state rule. Running (1) or jogging (3) selects
    // upper, which passes setpoints B and C to the junction. Any other state selects lower, the
    // 0.00% line drawn to both bottom spots.
    static const WindowSpec spec{
        .form = "FormSetpointSum",
        .caption = "Setpoint Sum",
        .topic = topic::SetpointSum,
        .clientWidth = 7290,
        .clientHeight = 3135,
        .rows = {
            row("Ramp Output", 225, 240),
            row("Invert A", 233, 600),
            row("Setpoint B", 234, 960),
            row("Invert B", 235, 1320),
            row("Setpoint C", 236, 1680),
            row("Invert C", 237, 2040),
            {.caption = "Velocity Demand", .tag = literal(189), .box = {5880, 1200, 975, 285}, .label = {5760, 840, 1215, 255},
             .placement = LabelPlacement::CentredAbove},
        },
        .buttons = {
            {ButtonKind::Close, {5640, 2040, 1335, 375}},
            {ButtonKind::Help, {5640, 2520, 1335, 375}},
        },
        .diagram = joined(
            invertBox(2880, 120), invertBox(2880, 840), invertBox(2880, 1560),
            std::vector<DiagramElement>{
                line(2535, 360, 2880, 360),
                line(2535, 1080, 2880, 1080),
                line(2535, 1800, 2880, 1800),
                line(2535, 720, 3120, 720), line(3120, 720, 3120, 615),      // Invert A
                line(2535, 1440, 3120, 1440), line(3120, 1440, 3120, 1335),  // Invert B
                line(2535, 2160, 3120, 2160), line(3120, 2160, 3120, 2055),  // Invert C
                // The ganged reference-enable switches.
                rectangle(3840, 960, 735, 735),
                spot("ShapeSpotTop(0)", 4020, 1020, 135, 135),
                spot("ShapeSpotBottom(0)", 4020, 1500, 135, 135),
                spot("ShapeSpotPivot(0)", 4380, 1260, 135, 135),
                line("LineSwitch(0)", 4440, 1320, 3960, 1140, 2),
                rectangle(3840, 1680, 735, 735),
                spot("ShapeSpotTop(1)", 4020, 1740, 135, 135),
                spot("ShapeSpotBottom(1)", 4020, 2220, 135, 135),
                spot("ShapeSpotPivot(1)", 4380, 1980, 135, 135),
                line("LineSwitch(1)", 4440, 2040, 3960, 1860, 2),
                line("LineActuator", 4200, 1260, 4200, 2760),
                text("Ref Enable", {3720, 2880, 975, 240}),
                line(3375, 1087, 4020, 1087),
                line(3375, 1807, 4020, 1807),
                text("0.00%", {3360, 2640, 615, 240}),
                line(3600, 2640, 3600, 1567), line(3600, 1567, 4020, 1567), line(3600, 2287, 4020, 2287),
                // The summing junction.
                ellipse(4800, 1080, 735, 495),
                line(5167, 1110, 5167, 1545), line(4830, 1327, 5505, 1327),
                line(3375, 360, 5160, 360), line(5160, 360, 5160, 1080), arrowhead(5160, 360, 5160, 1080),
                text("+", {5190, 840, 150, 195}),
                line(4515, 1327, 4800, 1327), arrowhead(4515, 1327, 4800, 1327),
                text("+", {4620, 1110, 150, 195}),
                line(4515, 2047, 5160, 2047), line(5160, 2047, 5160, 1575), arrowhead(5160, 2047, 5160, 1575),
                text("+", {5190, 1620, 150, 195}),
                line(5535, 1327, 5880, 1327), arrowhead(5535, 1327, 5880, 1327),
            }),
        .switches = {
            {.kind = RuleKind::Value, .tag = TagDriveState, .values = {kStateRun, kStateJog}, .positions = {upper, upper, lower}},
        },
    };
    return spec;
}

}  // namespace vantrel::blocks
