// The input blocks: analog inputs 1 to 5, digital inputs 1 to 7 and the frequency input. Each
// shows its link parameter (the destination) in row 0, the destination itself in the link row.
#include "blocks/windows/BlockWindows.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {

// Builds the one table shared by analog inputs 1 to 5, whose bounds are set by firstInstance and
// lastInstance. Every row but Destination takes its tag through rowZeroPlus rather than a fixed
// literal. Each row's box spans x 1920 to 2775, so every feed starts at x 2760 inside the box and
// 142 below the row's top. For example, Filtering at 1200 feeds along 1342 and then rises to the
// chain blocks' bottom edge at 1215, which is top 720 plus height 495.
const WindowSpec& analogInputsWindow()
{
    // Rows every 360 twips from the top; the signal runs left to right along Y 960.
    static const WindowSpec spec{
        .form = "FormAnalogInputs",
        .caption = "Analog Input ",
        .captionKind = CaptionKind::Number,
        .firstInstance = 1,
        .lastInstance = 5,
        .topic = topic::AnalogInputs,
        .clientWidth = 8535,
        .clientHeight = 3735,
        .rows = {
            {.caption = "Destination", .tag = instancePlus(22), .box = {1920, 120, 855, 285}, .label = {120, 120, 1695, 285}},
            {.caption = "Polarity", .tag = rowZeroPlus(5), .box = {1920, 480, 855, 285}, .label = {120, 480, 1695, 285}},
            {.caption = "Status", .tag = rowZeroPlus(116), .box = {1920, 840, 855, 285}, .label = {120, 840, 1695, 285}},
            {.caption = "Filtering", .tag = rowZeroPlus(35), .box = {1920, 1200, 855, 285}, .label = {120, 1200, 1695, 285}},
            {.caption = "Type", .tag = rowZeroPlus(10), .box = {1920, 1560, 855, 285}, .label = {120, 1560, 1695, 285}},
            {.caption = "0% Calibration", .tag = rowZeroPlus(15), .box = {1920, 1920, 855, 285}, .label = {120, 1920, 1695, 285}},
            {.caption = "100% Calibration", .tag = rowZeroPlus(20), .box = {1920, 2280, 855, 285}, .label = {120, 2280, 1695, 285}},
            {.caption = "Bias", .tag = rowZeroPlus(25), .box = {1920, 2640, 855, 285}, .label = {120, 2640, 1695, 285}},
            {.caption = "Gain", .tag = rowZeroPlus(30), .box = {1920, 3000, 855, 285}, .label = {120, 3000, 1695, 285}},
            {.caption = "Invert", .tag = rowZeroPlus(321), .box = {1920, 3360, 855, 285}, .label = {120, 3360, 1695, 285}},
        },
        .link = LinkRowSpec{.caption = "Destination", .box = {7560, 840, 855, 285}, .label = {7440, 600, 1035, 195}},
        .buttons = {
            {ButtonKind::Close, {7080, 2280, 1335, 375}},
            {ButtonKind::IOTutorel, {7080, 2760, 1335, 375}},
            {ButtonKind::Help, {7080, 3240, 1335, 375}},
        },
        .io = IOArgsSpec{.direction = 0, .type = 0},
        .diagram = {
            // Status into the chain, block to block, out through the triangle to the destination.
            line(2760, 960, 3120, 960),
            rectangle(3120, 720, 495, 495),  // filter
            text("F", {3120, 720, 495, 495}, TextAlign::Centre, 12),
            line(3615, 960, 3840, 960),
            rectangle(3840, 720, 495, 495),  // type
            line(3840, 1215, 4335, 720),
            text("V", {3870, 735, 240, 240}, TextAlign::Centre, 8),
            text("I", {4065, 960, 240, 240}, TextAlign::Centre, 8),
            line(4335, 960, 4560, 960),
            rectangle(4560, 720, 495, 495),  // calibration
            line(4560, 720, 5055, 1215),
            line(4560, 1215, 5055, 720),
            line(5055, 960, 5280, 960),
            rectangle(5280, 720, 495, 495),  // bias and gain
            line(5280, 720, 5775, 1215),
            line(5280, 1215, 5775, 720),
            line(5775, 960, 6000, 960),
            rectangle(6000, 720, 495, 495),  // invert
            line(6000, 1215, 6495, 720),
            text("+", {6030, 735, 240, 240}, TextAlign::Centre, 8),
            text("-", {6225, 960, 240, 240}, TextAlign::Centre, 8),
            line(6495, 960, 6720, 960),
            polygon({{6720, 840}, {6720, 1080}, {7080, 960}}),
            line(7080, 960, 7560, 960),
            // Feeds from the value boxes.
            line(2760, 1342, 3367, 1342), line(3367, 1342, 3367, 1215),  // Filtering
            line(2760, 1702, 4087, 1702), line(4087, 1702, 4087, 1215),  // Type
            line(2760, 2062, 4700, 2062), line(4700, 2062, 4700, 1215),  // 0% Calibration
            line(2760, 2422, 4920, 2422), line(4920, 2422, 4920, 1215),  // 100% Calibration
            line(2760, 2782, 5420, 2782), line(5420, 2782, 5420, 1215),  // Bias
            line(2760, 3142, 5640, 3142), line(5640, 3142, 5640, 1215),  // Gain
            line(2760, 3502, 6247, 3502), line(6247, 3502, 6247, 1215),  // Invert
            line(2760, 240, 6840, 240), line(6840, 240, 6840, 880),      // Destination
        },
        // Bias means nothing while the input's polarity is 1.
        .rowEnable = {{.row = 7, .whenRow = 1, .disabledAt = 1}},
    };
    // The Destination feed drops at x 6840 to y 880, a point on the triangle's upper edge from
    // (6720, 840) to (7080, 960): 840 + 120 × 120 / 360 = 880. rowEnable names rows by their index
    // in .rows, so inserting or reordering a row must carry row 7 (Bias) and row 1 (Polarity) with
    // it.
    return spec;
}

// Builds the one table shared by digital inputs 1 to 7. Row boxes span x 1560 to 2415, so the
// feeds start at 2400. The Destination feed leaves at y 480, 120 below its row's top, and drops at
// x 3600 to y 1840, on the upper edge of the triangle from (3480, 1800) to (3840, 1920): 1800 +
// 120 × 120 / 360 = 1840. The output then runs from the triangle's tip at 3840 to the link box's
// left edge at 4560.
const WindowSpec& digitalInputsWindow()
{
    // The single switch rule compares row 3 (Status) text with "Open" and picks one of two sets of
    // end X values for the blade Line6 and the actuator Line7. The first set repeats the drawn
    // 3000 and 2950, leaning the blade toward the open-value spot at x 3060. The second pulls both
    // left, to 2760 and 2800, toward the closed-value spot at x 2580. Redrawing either line means
    // keeping the first set in step with it.
    static const WindowSpec spec{
        .form = "FormDigitalInputs",
        .caption = "Digital Input ",
        .captionKind = CaptionKind::Number,
        .firstInstance = 1,
        .lastInstance = 7,
        .topic = topic::DigitalInputs,
        .clientWidth = 5625,
        .clientHeight = 2175,
        .rows = {
            {.caption = "Destination", .tag = instancePlus(0), .box = {1560, 360, 855, 285}, .label = {120, 360, 1335, 285}},
            {.caption = "Open Value", .tag = rowZeroPlus(7), .box = {1560, 720, 855, 285}, .label = {120, 720, 1335, 285}},
            {.caption = "Closed Value", .tag = rowZeroPlus(14), .box = {1560, 1080, 855, 285}, .label = {120, 1080, 1335, 285}},
            {.caption = "Status", .tag = rowZeroPlus(131), .box = {1560, 1440, 855, 285}, .label = {120, 1440, 1335, 285}},
        },
        .link = LinkRowSpec{.caption = "Destination", .box = {4560, 1800, 855, 285}, .label = {4440, 1560, 1035, 195}},
        .buttons = {
            {ButtonKind::Close, {4080, 120, 1335, 375}},
            {ButtonKind::IOTutorel, {4080, 600, 1335, 375}},
            {ButtonKind::Help, {4080, 1080, 1335, 375}},
        },
        .io = IOArgsSpec{.direction = 0, .type = 1},
        .diagram = {
            rectangle(2520, 1080, 735, 975),
            spot(2820, 1860, 135, 135),  // common
            spot(2580, 1140, 135, 135),  // closed value
            spot(3060, 1140, 135, 135),  // open value
            line(2400, 840, 3120, 840), line(3120, 840, 3120, 1140),  // Open Value
            line(2400, 1200, 2640, 1200),                             // Closed Value
            line("Line6", 2880, 1920, 3000, 1200, 2),                 // blade, drawn open
            line("Line7", 2400, 1560, 2950, 1560),                    // actuator from Status
            line(2880, 1920, 3480, 1920),
            polygon({{3480, 1800}, {3480, 2040}, {3840, 1920}}),
            line(3840, 1920, 4560, 1920),
            line(2400, 480, 3600, 480), line(3600, 480, 3600, 1840),  // Destination
        },
        .switches = {
            {.kind = RuleKind::Text,
             .row = 3,
             .literal = "Open",
             .positions = {
                 {{"Line6", Coord::X2, 3000}, {"Line7", Coord::X2, 2950}},
                 {{"Line6", Coord::X2, 2760}, {"Line7", Coord::X2, 2800}},
             }},
        },
    };
    // The reference is to the function-local static, so every call after the first returns the
    // same table.
    return spec;
}

// Builds the table for the single frequency input, so there is no instance range, the number is
// part of the caption and every tag is a fixed literal. Labels start at x 0 and boxes span 1800 to
// 2655, so feeds start at 2640, 142 below each row's top. Unlike the analog chain, this one has no
// type block: the signal runs through filter, calibration, bias and gain, then sign.
const WindowSpec& frequencyInputWindow()
{
    // The Filtering row, at 480, lies above the signal line at y 960, so its feed at 622 drops
    // onto the filter's top edge at 720, while the rows below rise to the blocks' bottom at 1215.
    // The Destination feed meets the triangle from (5880, 840) to (6240, 960) at x 6020: 840 + 140
    // × 120 / 360 ≈ 887.
    static const WindowSpec spec{
        .form = "FormFreqInput",
        .caption = "Frequency Input 1",
        .topic = topic::FrequencyInput,
        .clientWidth = 7710,
        .clientHeight = 3060,
        .rows = {
            {.caption = "Destination", .tag = literal(63), .box = {1800, 120, 855, 285}, .label = {0, 120, 1695, 285}},
            {.caption = "Filtering", .tag = literal(68), .box = {1800, 480, 855, 285}, .label = {0, 480, 1695, 285}},
            {.caption = "Status", .tag = literal(164), .box = {1800, 840, 855, 285}, .label = {0, 840, 1695, 285}},
            {.caption = "0% Calibration", .tag = literal(64), .box = {1800, 1200, 855, 285}, .label = {0, 1200, 1695, 285}},
            {.caption = "100% Calibration", .tag = literal(65), .box = {1800, 1560, 855, 285}, .label = {0, 1560, 1695, 285}},
            {.caption = "Bias", .tag = literal(66), .box = {1800, 1920, 855, 285}, .label = {0, 1920, 1695, 285}},
            {.caption = "Gain", .tag = literal(67), .box = {1800, 2280, 855, 285}, .label = {0, 2280, 1695, 285}},
            {.caption = "Sign", .tag = literal(349), .box = {1800, 2640, 855, 285}, .label = {0, 2640, 1695, 285}},
        },
        .link = LinkRowSpec{.caption = "Destination", .box = {6720, 840, 855, 285}, .label = {6600, 600, 1035, 195}},
        .buttons = {
            {ButtonKind::Close, {6240, 1560, 1335, 375}},
            {ButtonKind::IOTutorel, {6240, 2040, 1335, 375}},
            {ButtonKind::Help, {6240, 2520, 1335, 375}},
        },
        .io = IOArgsSpec{.direction = 0, .type = 2},
        .diagram = {
            line(2640, 960, 3000, 960),
            rectangle(3000, 720, 495, 495),  // filter
            text("F", {3000, 720, 495, 495}, TextAlign::Centre, 12),
            line(3495, 960, 3720, 960),
            rectangle(3720, 720, 495, 495),  // calibration
            line(3720, 720, 4215, 1215),
            line(3720, 1215, 4215, 720),
            line(4215, 960, 4440, 960),
            rectangle(4440, 720, 495, 495),  // bias and gain
            line(4440, 720, 4935, 1215),
            line(4440, 1215, 4935, 720),
            line(4935, 960, 5160, 960),
            rectangle(5160, 720, 495, 495),  // sign
            line(5160, 1215, 5655, 720),
            text("+", {5190, 735, 240, 240}, TextAlign::Centre, 8),
            text("-", {5385, 960, 240, 240}, TextAlign::Centre, 8),
            line(5655, 960, 5880, 960),
            polygon({{5880, 840}, {5880, 1080}, {6240, 960}}),
            line(6240, 960, 6720, 960),
            // Feeds from the value boxes.
            line(2640, 622, 3247, 622), line(3247, 622, 3247, 720),      // Filtering
            line(2640, 1342, 3860, 1342), line(3860, 1342, 3860, 1215),  // 0% Calibration
            line(2640, 1702, 4080, 1702), line(4080, 1702, 4080, 1215),  // 100% Calibration
            line(2640, 2062, 4580, 2062), line(4580, 2062, 4580, 1215),  // Bias
            line(2640, 2422, 4800, 2422), line(4800, 2422, 4800, 1215),  // Gain
            line(2640, 2782, 5407, 2782), line(5407, 2782, 5407, 1215),  // Sign
            line(2640, 240, 6020, 240), line(6020, 240, 6020, 887),      // Destination
        },
    };
    // This table has no rowEnable entry, so Bias stays editable whatever Sign holds.
    return spec;
}

}  // namespace vantrel::blocks
