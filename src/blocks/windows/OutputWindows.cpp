// The output blocks: relay outputs 1 to 3, analog outputs 1 and 2 and the frequency/digital
// output. Each shows its Source (the tag that feeds it) in row 0 and that tag itself in the link
// row at the left end of the diagram; the terminal numbers are those of the instance.
#include "blocks/windows/BlockWindows.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {
namespace {

// Passed as the size argument to text() for every terminal number; the other captions in these
// windows omit that argument.
constexpr double kTerminalPointSize = 13.5;

// Builds a centred caption from the first string in texts, so texts must hold at least one entry.
// When more than one string is given, the whole list is kept as instanceTexts. The lists here have
// one entry per window instance: three for the relays and two for the analog outputs. The
// frequency output's single-entry lists leave instanceTexts unassigned.
DiagramElement terminal(const char* id, Rect rect, std::vector<const char*> texts)
{
    DiagramElement e = text(texts.front(), rect, TextAlign::Centre, kTerminalPointSize);
    e.id = id;
    if (texts.size() > 1)
        e.instanceTexts = std::move(texts);
    return e;
}

DiagramElement absLabel(Rect rect)
{
    DiagramElement e = text("ABS", rect);
    e.tooltip = "Absolute Value Function";
    return e;
}

// A circle with a cross drawn in it (a multiplier), 495 across.
std::vector<DiagramElement> crossCircle(int left, int top)
{
    // The diagonals are inset 72 from each corner of the 495 square, so they end near the circle's
    // edge. For crossCircle(1980, 1695) one stroke runs from (2052, 1767) to (2403, 2118).
    return {ellipse(left, top, 495, 495), line(left + 72, top + 72, left + 423, top + 423),
            line(left + 72, top + 423, left + 423, top + 72)};
}

// The hysteresis symbol: two risers joined at the bottom and at the top, offset.
std::vector<DiagramElement> hysteresisSymbol(int cx, int cy)
{
    // The two risers stand 60 either side of cx and span 240 vertically, and the outer strokes
    // reach 180 out, so the symbol is 360 by 240. hysteresisSymbol(3007, 1942) fills x 2827 to
    // 3187, inside the relay comparator box at 2760 to 3255.
    return {line(cx - 180, cy + 120, cx + 60, cy + 120), line(cx + 60, cy + 120, cx + 60, cy - 120),
            line(cx - 60, cy + 120, cx - 60, cy - 120), line(cx - 60, cy - 120, cx + 180, cy - 120)};
}

// This is the same concatenation helper as in the loop windows. Each file keeps its own copy
// inside its unnamed namespace, so the two don't clash at link time.
template <typename... Parts>
std::vector<DiagramElement> joined(Parts&&... parts)
{
    std::vector<DiagramElement> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// Stacks Close, I/O and Help down one column starting at left. Their tops are 120, 600 and 1080,
// each 375 high, which leaves 105 between them.
std::vector<ButtonSpec> outputButtons(int left)
{
    return {
        {ButtonKind::Close, {left, 120, 1335, 375}},
        {ButtonKind::IOTutorel, {left, 600, 1335, 375}},
        {ButtonKind::Help, {left, 1080, 1335, 375}},
    };
}

// Each row has an 855 x 285 box at x 4920 and a label from 2880 to 4815, ending 105 before the
// box. Diagram lines into these rows stop at 4920. A row at top 1800 is met at its middle, 1942.
RowSpec outputRow(const char* caption, TagRule tag, int top)
{
    return {.caption = caption, .tag = tag, .box = {4920, top, 855, 285}, .label = {2880, top, 1935, 285}};
}

}  // namespace

const WindowSpec& relayOutputsWindow()
{
    // The switch gives two positions as x offsets from ShapeSwitch's left edge. The drawn blade
    // (X2 6480 = 6000 + 480) and actuator (X2 6430) match the second position, on the normally
    // closed side. Offset 240 swings the blade toward the left spot at 6060, which is wired up to
    // the NO terminal.
    static const WindowSpec spec{
        .form = "FormRelayOutputs",
        .caption = "Relay Output ",
        .captionKind = CaptionKind::Number,
        .firstInstance = 1,
        .lastInstance = 3,
        .topic = topic::RelayOutputs,
        .clientWidth = 8025,
        .clientHeight = 2685,
        .rows = {
            outputRow("Source", instancePlus(68), 360),
            outputRow("Absolute Value", rowZeroPlus(3), 720),
            outputRow("On Value", rowZeroPlus(6), 1080),
            outputRow("Off Value", rowZeroPlus(9), 1440),
            overFeed(outputRow("Status", rowZeroPlus(96), 1800)),
        },
        .link = LinkRowSpec{.caption = "Source", .box = {480, 1800, 855, 285}, .label = {360, 1560, 1035, 195}},
        .buttons = outputButtons(240),
        .io = IOArgsSpec{.direction = 1, .type = 2},
        .diagram = joined(
            std::vector<DiagramElement>{
                // The Source's target, buffered, made absolute, compared with On and Off.
                dotted(1335, 1942, 1680, 1942),
                polygon({{1680, 1822}, {1680, 2062}, {1980, 1942}}),
                line(1980, 1942, 2100, 1942),
                ellipse(2100, 1695, 495, 495),
                absLabel({2100, 1695, 495, 495}),
                line(2595, 1942, 2760, 1942),
                rectangle(2760, 1695, 495, 495),
                line(3255, 1942, 4920, 1942),
                line(3120, 862, 2347, 862), line(2347, 862, 2347, 1695),    // Absolute Value
                line(3120, 1222, 2900, 1222), line(2900, 1222, 2900, 1700),  // On Value
                line(3120, 1582, 3120, 1720),                                // Off Value
                // The relay: contacts, pivot, blade and the actuator from Status.
                rectangle("ShapeSwitch", 6000, 1320, 735, 975),
                spot(6060, 1380, 135, 135),
                spot(6540, 1380, 135, 135),
                spot(6300, 2100, 135, 135),
                line("LineSelector", 6360, 2160, 6480, 1440, 2),
                line("LineActuator", 5760, 1920, 6430, 1920),
                // Terminals: normally open, normally closed, common.
                rectangle(7080, 360, 735, 735),
                rectangle(7080, 1080, 735, 735),
                rectangle(7080, 1800, 735, 735),
                terminal("LabelNO", {7200, 540, 495, 375}, {"25", "28", "54"}),
                terminal("LabelNC", {7200, 1260, 495, 375}, {"26", "29", "55"}),
                terminal("LabelWiper", {7200, 1980, 495, 375}, {"27", "30", "56"}),
                line(6127, 1380, 6127, 727), line(6127, 727, 7080, 727),
                line(6675, 1447, 7080, 1447),
                line(6435, 2167, 7080, 2167),
            },
            hysteresisSymbol(3007, 1942)),
        .switches = {
            // Energised ("1" exactly) rests on the normally open contact.
            {.kind = RuleKind::Text,
             .row = 4,
             .literal = "1",
             .positions = {
                 {{"LineSelector", Coord::X2, 240, "ShapeSwitch", Edge::Left},
                  {"LineActuator", Coord::X2, 300, "ShapeSwitch", Edge::Left}},
                 {{"LineSelector", Coord::X2, 480, "ShapeSwitch", Edge::Left},
                  {"LineActuator", Coord::X2, 430, "ShapeSwitch", Edge::Left}},
             }},
        },
    };
    return spec;
}

// The analog outputs use the same row column and link row as the relays, but with a gain-and-bias
// multiplier instead of the comparator. They have no switch or click frame.
const WindowSpec& analogOutputsWindow()
{
    // The link box ends at 1335 (480 + 855), where the dotted source line starts. The Status box
    // ends at 5775 (4920 + 855), where the line to the output terminal leaves. The three
    // shortening strokes from 1900 to 2020 under the common terminal form the ground symbol.
    static const WindowSpec spec{
        .form = "FormAnalogOutputs",
        .caption = "Analog Output ",
        .captionKind = CaptionKind::Number,
        .firstInstance = 1,
        .lastInstance = 2,
        .topic = topic::AnalogOutputs,
        .clientWidth = 7545,
        .clientHeight = 2325,
        .rows = {
            outputRow("Source", instancePlus(80), 360),
            outputRow("Gain", rowZeroPlus(2), 720),
            outputRow("Bias", rowZeroPlus(4), 1080),
            outputRow("Absolute Value", rowZeroPlus(6), 1440),
            overFeed(outputRow("Status", rowZeroPlus(87), 1800)),
        },
        .link = LinkRowSpec{.caption = "Source", .box = {480, 1800, 855, 285}, .label = {360, 1560, 1035, 195}},
        .buttons = outputButtons(240),
        .io = IOArgsSpec{.direction = 1, .type = 0},
        .diagram = joined(
            std::vector<DiagramElement>{
                // The Source's target, buffered, scaled by gain and bias, made absolute.
                dotted(1335, 1942, 1560, 1942),
                polygon({{1560, 1822}, {1560, 2062}, {1860, 1942}}),
                line(1860, 1942, 1980, 1942),
                line(2475, 1942, 2640, 1942),
                ellipse(2640, 1695, 495, 495),
                absLabel({2640, 1695, 495, 495}),
                line(3135, 1942, 4920, 1942),
                line(3240, 862, 2160, 862), line(2160, 862, 2160, 1715),    // Gain
                line(3240, 1222, 2300, 1222), line(2300, 1222, 2300, 1700),  // Bias
                line(3240, 1582, 2887, 1582), line(2887, 1582, 2887, 1695),  // Absolute Value
                // Status out to the output terminal; the common terminal to ground.
                line(5775, 1942, 6120, 1942), line(6120, 1942, 6120, 847), line(6120, 847, 6600, 847),
                line(6600, 1567, 6420, 1567), line(6420, 1567, 6420, 1900),
                line(6300, 1900, 6540, 1900), line(6340, 1960, 6500, 1960), line(6380, 2020, 6460, 2020),
                rectangle(6600, 480, 735, 735),
                rectangle(6600, 1200, 735, 735),
                terminal("LabelOutput", {6720, 660, 495, 375}, {"21", "22"}),
                terminal("LabelCom", {6720, 1380, 495, 375}, {"23", "24"}),
            },
            crossCircle(1980, 1695)),
    };
    return spec;
}

// Rows are indexed by position, not by tag. Index 6 is Mode (tag 90): the switch and the click
// both name that row, and the same tag is passed as freqDigModeTag. These three must change
// together if rows move.
const WindowSpec& freqDigOutputWindow()
{
    // These rows use a column further right, with the box at 6480 and the label from 4440 to 6375,
    // again 105 short of the box. The Status row at top 2160 is met at its middle, 2302, by the
    // line from its right edge at 7335 to terminal 52.
    auto row = [](const char* caption, int tag, int top) {
        return RowSpec{.caption = caption, .tag = literal(tag), .box = {6480, top, 855, 285}, .label = {4440, top, 1935, 285}};
    };
    // The mode switch's upper spot (y 1980 to 2115) takes the digital path at 2047, and the lower
    // spot (2460 to 2595) takes the frequency path at 2527. The switch reads row 6 as text against
    // "Digital", and the click toggles that same row with the same literal.
    static const WindowSpec spec{
        .form = "FormFreqDigOutput",
        .caption = "Frequency/Digital Output",
        .topic = topic::FrequencyDigitalOutput,
        .clientWidth = 8460,
        .clientHeight = 3735,
        .rows = {
            row("Source", 89, 120),
            row("Absolute Value", 91, 480),
            row("On Value", 92, 840),
            row("Off Value", 93, 1200),
            row("Invert", 94, 1560),
            overFeed(row("Status", 170, 2160)),
            row("Mode", 90, 2640),
            row("Bias", 96, 3000),
            row("Gain", 95, 3360),
        },
        .link = LinkRowSpec{.caption = "Source", .box = {240, 2280, 855, 285}, .label = {120, 2040, 1035, 195}},
        .buttons = outputButtons(120),
        .io = IOArgsSpec{.direction = 1, .type = 1, .freqDigModeTag = 90},
        .diagram = joined(
            std::vector<DiagramElement>{
                // The Source's target, buffered, split into the digital (upper) and the
                // frequency (lower) path.
                dotted(1095, 2422, 1320, 2422),
                polygon({{1320, 2302}, {1320, 2542}, {1620, 2422}}),
                line(1620, 2422, 1740, 2422), line(1740, 2047, 1740, 2860),
                line(1740, 2047, 1980, 2047), line(1740, 2860, 1980, 2860),
                // Digital: absolute value, on/off levels, invert, to the upper contact.
                ellipse(1980, 1800, 495, 495),
                absLabel({1980, 1800, 495, 495}),
                line(2475, 2047, 2760, 2047),
                ellipse(2760, 1800, 495, 495),
                line(3255, 2047, 3540, 2047),
                ellipse(3540, 1800, 495, 495),
                line(3615, 2222, 3960, 1872),
                text("+", {3600, 1860, 180, 195}),
                text("-", {3780, 2040, 180, 195}),
                line(4035, 2047, 4740, 2047),
                line(4400, 622, 2227, 622), line(2227, 622, 2227, 1800),    // Absolute Value
                line(4400, 982, 2900, 982), line(2900, 982, 2900, 1822),    // On Value
                line(4400, 1342, 3120, 1342), line(3120, 1342, 3120, 1822),  // Off Value
                line(4400, 1702, 3787, 1702), line(3787, 1702, 3787, 1800),  // Invert
                // Frequency: absolute value, gain, bias, to the lower contact.
                ellipse(1980, 2612, 495, 495),
                absLabel({1980, 2612, 495, 495}),
                line(2475, 2860, 2760, 2860),
                line(3255, 2860, 3540, 2860),
                ellipse(3540, 2612, 495, 495),
                line(3787, 2680, 3787, 3040), line(3607, 2860, 3967, 2860),
                line(4035, 2860, 4400, 2860), line(4400, 2860, 4400, 2527), line(4400, 2527, 4740, 2527),
                line(5400, 3502, 3007, 3502), line(3007, 3502, 3007, 3107),  // Gain
                line(5400, 3142, 3787, 3142), line(3787, 3142, 3787, 3107),  // Bias
                // The mode switch.
                rectangle("ShapeSwitch", 4560, 1920, 735, 735),
                spot("ShapeSpotTop", 4740, 1980, 135, 135),
                spot("ShapeSpotBottom", 4740, 2460, 135, 135),
                spot("ShapeSpotPivot", 5100, 2220, 135, 135),
                line("LineSwitch", 5160, 2280, 4680, 2100, 2),
                line("LineActuator", 4920, 2220, 4920, 2760),
                line(5460, 2760, 4920, 2760),  // from Mode
                rectangle("Image1", 4560, 1920, 735, 735),
                // Pivot to Status, Status to terminal 52.
                line(5235, 2287, 6480, 2287),
                line(7335, 2302, 7560, 2302),
                rectangle(7560, 1200, 735, 735),
                rectangle(7560, 1920, 735, 735),
                rectangle(7560, 2640, 735, 735),
                terminal("LabelPos", {7680, 1380, 495, 375}, {"51"}),
                terminal("LabelOutput", {7680, 2100, 495, 375}, {"52"}),
                terminal("LabelNegative", {7680, 2820, 495, 375}, {"53"}),
            },
            hysteresisSymbol(3007, 2047), crossCircle(2760, 2612)),
        .switches = {
            twoContactSwitch({.kind = RuleKind::Text, .row = 6, .literal = "Digital"}, "ShapeSpotTop", "ShapeSpotBottom",
                             "LineSwitch", "LineActuator"),
        },
        .clicks = {
            {.frame = "Image1", .kind = ClickKind::TextToggle, .row = 6, .literal = "Digital"},
        },
    };
    return spec;
}

}  // namespace vantrel::blocks
