// The velocity loop with its gain switch and feedback selector, the zero-speed logic with its
// drive-mode switch, and the field crossover with its enable switch.
#include "blocks/windows/BlockWindows.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {
namespace {

// A square function box with both diagonals, 495 across.
std::vector<DiagramElement> functionBox(int left, int top)
{
    // Returns the box first and then its two diagonals, which run corner to corner. For
    // functionBox(3360, 2520) the diagonals cross at (3607, 2767). The velocity demand line enters
    // and leaves the box at that height, leaving from the right edge at 3855.
    return {rectangle(left, top, 495, 495), line(left, top, left + 495, top + 495),
            line(left, top + 495, left + 495, top)};
}

// A summing junction: an ellipse 735 x 495 with a cross in it.
std::vector<DiagramElement> junction(int left, int top)
{
    // The cross sits on the ellipse's centre, 367 across and 247 down. Its bars stop 30 short of
    // the top and bottom and 60 short of each side, so they stay inside the curve. For
    // junction(5640, 2520) the horizontal bar runs from 5700 to 6315 at y 2767. The vertical bar
    // is at x 6007, where the feedback arrow enters the junction's bottom edge at 3015.
    return {ellipse(left, top, 735, 495), line(left + 367, top + 30, left + 367, top + 465),
            line(left + 60, top + 247, left + 675, top + 247)};
}

// Lays a caption and a hover text over a 495 square at the given corner, the same square that
// functionBox and the gate rectangles use. Callers draw the outline separately.
DiagramElement gateLabel(const char* caption, const char* tooltip, int left, int top)
{
    DiagramElement e = text(caption, {left, top, 495, 495});
    e.tooltip = tooltip;
    return e;
}

// Concatenates any number of element containers into one vector, in argument order. Each argument
// only needs begin() and end(), so it can be a helper's returned vector or a braced list built in
// place. The comma fold over insert runs left to right, so elements passed earlier come first in
// the result.
template <typename... Parts>
std::vector<DiagramElement> joined(Parts&&... parts)
{
    std::vector<DiagramElement> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// A row whose label ends 105 twips left of its box. The left columns of the velocity loop and
// the zero-speed logic keep 45: their longest captions need the room in the dialog face.
RowSpec rightLabelled(const char* caption, int tag, int left, int top, int gap = 105)
{
    // The label rectangle starts at x 0 and is left minus gap wide, so its right edge falls gap
    // twips before the 975 x 285 box. At left 2040 with kNarrowGap the label is 1995 wide; at 8280
    // with the default gap it is 8175 wide. Label and box share top and height, so they sit on one
    // line.
    return {.caption = caption, .tag = literal(tag), .box = {left, top, 975, 285}, .label = {0, top, left - gap, 285}};
}

constexpr int kNarrowGap = 45;

// A row whose label is centred above its box.
RowSpec labelAbove(const char* caption, int tag, int left, int top, Rect label)
{
    // Unlike rightLabelled, the label rectangle is passed in whole, so each caller sizes it to fit
    // the caption over the box. For example, Final Vel Demand's label is 1245 wide and starts 120
    // left of its box.
    return {.caption = caption, .tag = literal(tag), .box = {left, top, 975, 285}, .label = label,
            .placement = LabelPlacement::CentredAbove};
}

}  // namespace

// The switch rules and clicks refer to rows by index, so row 0 must stay Gain Select and row 24
// must stay Feedback Select, whose tag 197 the selector rule also names directly. Inserting or
// reordering rows above either index would point the clicks at other rows.
const WindowSpec& velocityLoopWindow()
{
    // The selector's spots and blade are drawn as offsets from T. The feed lines at 4447, 4807 and
    // 5167 and the actuator's lower end at 5520 are absolute values, so they must move along with
    // T. The spots at T+60, T+420 and T+780 each cover one of those lines, in order AFB, TFB and
    // EFB.
    constexpr int T = 4320;  // the feedback selector's frame top
    // Builds one selector position: the blade's free end (LineFBSel Y2) and the actuator's upper
    // end (LineFBAct Y1), both relative to the ShapeTriSwitch frame. selectorAt(120, 330)
    // reproduces the geometry drawn below. The blade offsets 120, 480 and 840 each fall inside one
    // of the three contact spots.
    auto selectorAt = [](int bladeY, int actuatorY) {
        return std::vector<Move>{{"LineFBSel", Coord::Y2, bladeY, "ShapeTriSwitch"},
                                 {"LineFBAct", Coord::Y1, actuatorY, "ShapeTriSwitch"}};
    };
    // A function-local static, built on the first call and reused afterwards, so the returned
    // reference stays valid for the rest of the program. The switches and clicks below look up
    // diagram elements by id (ShapeSwitch, LineSwitch, ShapeTriSwitch, Image1, Image2), so
    // renaming an element means renaming its use there too.
    static const WindowSpec spec{
        .form = "FormVelocityLoop",
        .caption = "Velocity Loop",
        .topic = topic::VelocityLoop,
        .clientWidth = 11400,
        .clientHeight = 5835,
        .rows = {
            rightLabelled("Gain Select", 203, 2040, 240, kNarrowGap),
            rightLabelled("Overshoot Gain A", 204, 2040, 1080, kNarrowGap),
            rightLabelled("Prop Gain A", 201, 2040, 1440, kNarrowGap),
            rightLabelled("Integral Time A", 202, 2040, 1800, kNarrowGap),
            rightLabelled("Forward Max Speed", 190, 2040, 2280, kNarrowGap),
            rightLabelled("Velocity Demand", 189, 2040, 2640, kNarrowGap),
            rightLabelled("Reverse Max Speed", 191, 2040, 3000, kNarrowGap),
            rightLabelled("100% RPM Level", 199, 8280, 3360),
            labelAbove("Motor RPM", 200, 10200, 4200, {10200, 3960, 975, 240}),
            rightLabelled("Overshoot Gain B", 213, 5040, 600),
            rightLabelled("Prop Gain B", 325, 5040, 960),
            rightLabelled("Integral Time B", 326, 5040, 1320),
            labelAbove("Final Vel Demand", 129, 4320, 2640, {4200, 2400, 1245, 240}),
            rightLabelled("Integral Clamp", 214, 10200, 1560),
            labelAbove("Vel Error", 192, 6720, 2640, {6840, 2400, 720, 240}),
            rightLabelled("Vel Feedback", 193, 8280, 3840),
            rightLabelled("Vel Feedback (Filtered)", 198, 8280, 4200),
            rightLabelled("VFB Offset", 130, 8280, 4680),
            rightLabelled("Armature Volts", 417, 8280, 5160),
            rightLabelled("IR Comp", 131, 2040, 3960, kNarrowGap),
            labelAbove("Vel Loop Output", 205, 9480, 2640, {9240, 2400, 1275, 240}),
            rightLabelled("AFB", 194, 2040, 4320, kNarrowGap),
            rightLabelled("TFB", 195, 2040, 4680, kNarrowGap),
            rightLabelled("EFB", 196, 2040, 5040, kNarrowGap),
            rightLabelled("Feedback Select", 197, 2040, 5400, kNarrowGap),
            rightLabelled("Loop Enable", 212, 10200, 1200),
        },
        .buttons = {
            {ButtonKind::Close, {9960, 4800, 1335, 375}},
            {ButtonKind::Help, {9960, 5280, 1335, 375}},
        },
        .diagram = joined(
            functionBox(3360, 2520), junction(5640, 2520), functionBox(3000, 3360), junction(3360, 4200),
            junction(5640, 4560), functionBox(9480, 4080),
            std::vector<DiagramElement>{
                // Demand: bounded by the maximum speeds, less the feedback, into the PI block.
                line(3015, 2422, 3607, 2422), line(3607, 2422, 3607, 2520),  // Forward Max Speed
                line(3015, 2767, 3360, 2767),                                // Velocity Demand
                line(3015, 3142, 3607, 3142), line(3607, 3142, 3607, 3015),  // Reverse Max Speed
                line(3855, 2767, 4320, 2767),
                line(5295, 2767, 5640, 2767), arrowhead(5295, 2767, 5640, 2767),
                text("+", {5520, 2880, 150, 195}),
                text("-", {6180, 3030, 150, 195}),
                line(6375, 2767, 6720, 2767),
                line(7695, 2767, 8040, 2767),
                polygon({{8040, 2520}, {8520, 2520}, {8760, 2760}, {8520, 3000}, {8040, 3000}}),
                text("PI", {8040, 2520, 600, 480}),
                line(8760, 2760, 9480, 2760), arrowhead(8760, 2760, 9480, 2760),
                line(8600, 1342, 8400, 1342), line(8560, 1702, 8400, 1702), line(8400, 1342, 8400, 2520),
                // Gain sets B (upper) and A (lower) on the gain switch, its pivot into the PI block.
                rectangle("ShapeSwitch", 6480, 1320, 735, 735),
                spot("ShapeSpotTop", 6660, 1380, 135, 135),
                spot("ShapeSpotBottom", 6660, 1860, 135, 135),
                spot("ShapeSpotPivot", 7020, 1620, 135, 135),
                line("LineSwitch", 7080, 1680, 6600, 1500, 2),
                line("LineActuator", 6840, 1620, 6840, 360),
                line(3015, 360, 6840, 360),
                line(6015, 742, 6300, 742), line(6015, 1102, 6300, 1102), line(6015, 1462, 6300, 1462),
                line(6300, 742, 6300, 1462), line(6300, 1447, 6660, 1447),
                line(3015, 1222, 3240, 1222), line(3015, 1582, 3240, 1582), line(3240, 1222, 3240, 1927),
                line(3015, 1927, 6660, 1927),
                line(7155, 1687, 8160, 1687), line(8160, 1687, 8160, 2520),
                rectangle("Image1", 6480, 1320, 735, 735),
                // Feedback: AFB with IR compensation, TFB or EFB, less the offset, up to the error.
                {.shape = Shape::Text, .rect = {360, 3480, 1575, 240}, .text = "(101) Final I Demand",
                 .align = TextAlign::Right},
                line(1935, 3607, 3000, 3607),
                line(3015, 4102, 3247, 4102), line(3247, 4102, 3247, 3855),  // IR Comp
                line(3495, 3607, 3727, 3607), line(3727, 3607, 3727, 4200),
                text("-", {3780, 4020, 150, 195}),
                line(3015, 4447, 3360, 4447),  // AFB
                text("+", {3180, 4230, 150, 195}),
                rectangle("ShapeTriSwitch", 4320, T, 975, 975),
                spot(4500, T + 60, 135, 135),
                spot(4500, T + 420, 135, 135),
                spot(4500, T + 780, 135, 135),
                spot(4980, T + 420, 135, 135),
                line("LineFBSel", 5040, T + 480, 4560, T + 120, 2),
                line("LineFBAct", 4800, T + 330, 4800, 5520),
                line(3015, 5520, 4800, 5520),
                line(4095, 4447, 4500, 4447),
                line(3015, 4807, 4500, 4807),  // TFB
                line(3015, 5167, 4500, 5167),  // EFB
                rectangle("Image2", 4320, T, 975, 975),
                line(5115, 4807, 5640, 4807), arrowhead(5115, 4807, 5640, 4807),
                text("+", {5460, 4560, 150, 195}),
                line(6900, 4807, 6375, 4807), arrowhead(6900, 4807, 6375, 4807),  // VFB Offset
                text("-", {6420, 4560, 150, 195}),
                line(6007, 4560, 6007, 3015), arrowhead(6007, 4560, 6007, 3015),
                line(6007, 3720, 8760, 3720), line(8760, 3720, 8760, 3840),  // to Vel Feedback
                // Motor speed from the filtered feedback and the 100% level.
                line(9255, 4327, 9480, 4327),
                line(9255, 3502, 9727, 3502), line(9727, 3502, 9727, 4080),
                line(9975, 4327, 10200, 4327),
            }),
        .switches = {
            // Gain Select reading 0: gain set A, the lower contact.
            twoContactSwitch({.kind = RuleKind::Number, .row = 0}, "ShapeSpotTop", "ShapeSpotBottom", "LineSwitch",
                             "LineActuator", 1),
            {.kind = RuleKind::Value,
             .tag = 197,
             .values = {0, 1},
             .positions = {selectorAt(120, 330), selectorAt(480, 480), selectorAt(840, 650)}},
        },
        .clicks = {
            {.frame = "Image1", .kind = ClickKind::NumberToggle, .row = 0},
            {.frame = "Image2", .kind = ClickKind::ValueCycle, .row = 24, .positions = 3},
        },
    };
    return spec;
}

// The zero-speed dialog has nine rows and no click frames. Its only switch reads tags 109 and 110,
// and neither tag has a row, so both come in through extraTags.
const WindowSpec& zeroSpeedLogicWindow()
{
    // Each row box is 285 high, so the box at top 120 has its middle at 247 and the one at 600 at
    // 727. Those are the heights at which the demand lines run from the box edge at 2775 into the
    // switch's top and bottom contact spots. The ABS boxes are plain rectangles with gateLabel
    // laid over the same 495 square.
    static const WindowSpec spec{
        .form = "FormZeroSpeedLogic",
        .caption = "Zero Speed Logic",
        .topic = topic::ZeroSpeed,
        .clientWidth = 10050,
        .clientHeight = 3840,
        .rows = {
            rightLabelled("Final Vel Demand", 129, 1800, 120, kNarrowGap),
            rightLabelled("Final I Demand", 101, 1800, 600, kNarrowGap),
            rightLabelled("Vel Feedback", 193, 1800, 1440, kNarrowGap),
            rightLabelled("Zero Speed Set", 207, 1800, 1800, kNarrowGap),
            rightLabelled("Standstill Logic", 208, 5520, 3120),
            labelAbove("At Zero Set", 209, 6360, 540, {6360, 300, 930, 240}),
            labelAbove("At Zero Speed", 210, 6360, 1620, {6240, 1380, 1155, 240}),
            labelAbove("At Standstill", 211, 7080, 2400, {7080, 2160, 945, 240}),
            labelAbove("Loop Enable", 212, 8760, 3120, {8760, 2760, 975, 255}),
        },
        // The drive mode, 2 x 109 + 110, which the switch shows; polled while the window is open.
        .extraTags = {literal(109), literal(110)},
        .buttons = {
            {ButtonKind::Close, {8520, 120, 1335, 375}},
            {ButtonKind::Help, {8520, 600, 1335, 375}},
        },
        .diagram = {
            // The drive-mode switch: velocity demand above, current demand below.
            rectangle("ShapeSwitch", 3000, 120, 735, 735),
            spot("ShapeSpotTop", 3180, 180, 135, 135),
            spot("ShapeSpotBottom", 3180, 660, 135, 135),
            spot("ShapeSpotPivot", 3540, 420, 135, 135),
            line("LineSwitch", 3600, 480, 3120, 300, 2),
            line("LineActuator", 3360, 420, 3360, 1080),
            line(2775, 247, 3180, 247),
            line(2775, 727, 3180, 727),
            {.shape = Shape::Text, .id = "LabelDriveMode", .rect = {600, 960, 1095, 240}, .text = "Drive Mode",
             .align = TextAlign::Right},
            line(1695, 1080, 3360, 1080),
            // |demand| and |feedback| against the zero speed set.
            line(3675, 487, 3960, 487),
            rectangle(3960, 240, 495, 495),
            gateLabel("ABS", "Absolute Value Function", 3960, 240),
            line(4455, 487, 4920, 487),
            polygon({{4920, 240}, {4920, 1080}, {5520, 660}}),
            text("-", {4950, 390, 150, 195}),
            text("+", {4950, 745, 150, 195}),
            line(4680, 840, 4920, 840), line(4680, 840, 4680, 1920),
            line(5520, 660, 6360, 660),
            line(2775, 1567, 3960, 1567),
            rectangle(3960, 1320, 495, 495),
            gateLabel("ABS", "Absolute Value Function", 3960, 1320),
            line(4455, 1567, 4920, 1567),
            polygon({{4920, 1320}, {4920, 2160}, {5520, 1740}}),
            text("-", {4950, 1470, 150, 195}),
            text("+", {4950, 1825, 150, 195}),
            line(2775, 1920, 4920, 1920),
            line(5520, 1740, 6360, 1740),
            // At Zero Set and At Zero Speed give At Standstill; with Standstill Logic and Ramp
            // Enable, Loop Enable.
            // At Zero Set taken off left of At Zero Speed's caption, which would hide it.
            line(5985, 660, 5985, 2160), line(5985, 2160, 6120, 2160), line(6120, 2160, 6120, 2280),
            line(6600, 1905, 6600, 2100), line(6600, 2100, 6360, 2100), line(6360, 2100, 6360, 2280),
            rectangle(6000, 2280, 495, 495),
            gateLabel("AND", "And Function", 6000, 2280),
            line(6495, 2542, 7080, 2542),
            line(7200, 2685, 7200, 2880),
            line(6495, 3262, 6840, 3262),
            rectangle(6840, 2880, 495, 495),
            gateLabel("NAND", "Nand Function", 6840, 2880),
            line(7335, 3127, 7920, 3127),
            {.shape = Shape::Text, .id = "LabelRampEnable", .rect = {4320, 3480, 1095, 240}, .text = "Ramp Enable",
             .align = TextAlign::Right},
            line(5415, 3600, 7800, 3600), line(7800, 3600, 7800, 3380), line(7800, 3380, 7920, 3380),
            rectangle(7920, 3000, 495, 495),
            gateLabel("AND", "And Function", 7920, 3000),
            line(8415, 3247, 8760, 3247),
        },
        .switches = {
            twoContactSwitch({.kind = RuleKind::Combined, .tag = 109, .tagB = 110}, "ShapeSpotTop", "ShapeSpotBottom",
                             "LineSwitch", "LineActuator"),
        },
    };
    return spec;
}

// The enable switch and the click frame both act on the text of row 0, Field Crossover Enable, so
// that row must stay first.
const WindowSpec& fieldCrossoverWindow()
{
    // Every row built here has its box at x 2640. The label runs from 0 to labelRight, so the
    // default 2535 leaves the same 105 gap as rightLabelled, and the enable row's 2550 narrows it
    // to 90.
    auto row = [](const char* caption, int tag, int top, int labelRight = 2535) {
        return RowSpec{.caption = caption, .tag = literal(tag), .box = {2640, top, 975, 285}, .label = {0, top, labelRight, 285}};
    };
    // The generator's inputs and the enable actuator line start at x 3615, the right edge of the
    // row boxes (2640 + 975). The switch's upper contact takes the generator output at y 1087, and
    // the lower contact takes the fixed 0.00% caption at 1567. Image1 repeats the ShapeSwitch
    // rectangle exactly and is the frame the click names.
    static const WindowSpec spec{
        .form = "FormFieldCrossover",
        .caption = "Field Crossover",
        .topic = topic::FieldCrossover,
        .clientWidth = 10230,
        .clientHeight = 1830,
        .rows = {
            row("Field Crossover Enable", 423, 240, 2550),
            row("Min Field Current Demand", 424, 600),
            row("Field Crossover Setpoint", 425, 960),
            // Beside its box the caption would reach into the switch frame in the dialog face.
            labelAbove("Field Crossover Output", 426, 9000, 1200, {7725, 930, 2400, 240}),
            row("Armature Feedback", 194, 1320),
        },
        .buttons = {
            {ButtonKind::Close, {7320, 120, 1335, 375}},
            {ButtonKind::Help, {8760, 120, 1335, 375}},
        },
        .diagram = {
            rectangle(3960, 600, 1080, 960),
            {.shape = Shape::Text, .rect = {4080, 720, 855, 735}, .text = "Field Referece Generator",
             .align = TextAlign::Centre, .wrap = true},
            line(3615, 720, 3960, 720), arrowhead(3615, 720, 3960, 720),
            line(3615, 1080, 3960, 1080), arrowhead(3615, 1080, 3960, 1080),
            line(3615, 1440, 3960, 1440), arrowhead(3615, 1440, 3960, 1440),
            // The enable switch: the generator's output above, 0.00% below.
            rectangle("ShapeSwitch", 6000, 960, 735, 735),
            spot(6180, 1020, 135, 135),
            spot(6180, 1500, 135, 135),
            spot(6540, 1260, 135, 135),
            line("LineEnable", 6600, 1320, 6120, 1140, 2),
            line("LineEnableAct", 6360, 1245, 6360, 360),
            line(3615, 360, 6360, 360),
            line(5040, 1087, 6180, 1087),
            text("0.00%", {4920, 1440, 615, 240}, TextAlign::Right),
            line(5535, 1567, 6180, 1567),
            line(6675, 1327, 9000, 1327), arrowhead(8880, 1327, 9000, 1327),
            rectangle("Image1", 6000, 960, 735, 735),
        },
        .switches = {
            // "False": the lower contact, 0.00%.
            frameSwitch({.kind = RuleKind::Text, .row = 0, .literal = "False"}, "ShapeSwitch", "LineEnable",
                        "LineEnableAct", 1),
        },
        .clicks = {
            {.frame = "Image1", .kind = ClickKind::TextToggle, .row = 0, .literal = "True"},
        },
    };
    return spec;
}

}  // namespace vantrel::blocks
