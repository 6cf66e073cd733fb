// The block windows that are rows and a static picture only: Start/Stop Logic, Auxillary
// Parameters, Internal Links, MOP, System and the Winder Speed Calculator.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "help/HelpTopics.h"

#include <string>

namespace vantrel::blocks {

// Builds the spec once, on the first call, inside an immediately invoked lambda. The lambda is
// needed because lead lines are appended to the diagram after the aggregate is made; each call
// then returns the same object.
const WindowSpec& startStopLogicWindow()
{
    // Inputs on the left feed the block at the middle of their boxes; outputs leave it on the
    // right toward their captions.
    static const WindowSpec spec = [] {
        // Seven input boxes sit at x 1440, tops 120 to 2280 in steps of 360, with Run Enable below
        // them at 2640. The three outputs at x 6360 go through overFeed. The block rectangle spans
        // x 2880 to 4335 and y 120 to 2535.
        WindowSpec s{
            .form = "FormStartStopLogic",
            .caption = "Start/Stop Logic",
            .topic = topic::StartStopLogic,
            .clientWidth = 7650,
            .clientHeight = 3060,
            .rows = {
                besideRow("Drive Ready", literal(303), 1440, 120, 975),
                besideRow("Logic Select", literal(245), 1440, 480, 975),
                besideRow("Jog Delay", literal(246), 1440, 840, 975),
                besideRow("Stop Mode", literal(232), 1440, 1200, 975),
                besideRow("Run", literal(239), 1440, 1560, 975),
                besideRow("Stop", literal(240), 1440, 1920, 975),
                besideRow("Jog", literal(241), 1440, 2280, 975),
                overFeed(besideRow("Run Status", literal(242), 6360, 840, 975)),
                overFeed(besideRow("Jog Status", literal(243), 6360, 1200, 975)),
                overFeed(besideRow("Arm Pilot Status", literal(244), 6360, 1560, 975)),
                besideRow("Run Enable", literal(22), 1440, 2640, 975),
            },
            .buttons = {{ButtonKind::Close, {4680, 2520, 1335, 375}}, {ButtonKind::Help, {6120, 2520, 1335, 375}}},
            .diagram = {rectangle(2880, 120, 1455, 2415)},
        };
        // Adds one lead per input row. The loop visits tops 120, 480, …, 2280, which is seven
        // rows, and draws each lead at the row's top plus 120, from x 2400 to the block's left
        // edge at 2880. For example, Drive Ready at top 120 gets a lead at y 240. Run Enable, at
        // top 2640, falls outside the loop and gets no lead.
        for (int top = 120; top <= 2280; top += 360)
            s.diagram.push_back(line(2400, top + 120, 2880, top + 120));
        // The three output leads leave the block's right side at y 960, 1320 and 1680. That is the
        // tops of Run Status, Jog Status and Arm Pilot Status (840, 1200, 1560) plus 120. Each
        // lead stops at its own x.
        s.diagram.push_back(line(4320, 960, 5520, 960));
        s.diagram.push_back(line(4320, 1320, 5640, 1320));
        s.diagram.push_back(line(4320, 1680, 5160, 1680));
        return s;
    }();
    // A function-local static is initialised once, and since C++11 that initialisation is
    // thread-safe. The returned reference stays valid for the life of the program.
    return spec;
}

// All seven Aux rows carry the same tag rule, basePlusRow(115). besideRow gives each row a label
// from x 0 to 975, which is its box's left edge 1080 minus the 105 gap.
const WindowSpec& auxillaryWindow()
{
    // Nothing is added after construction, so a plain static aggregate is enough here. The
    // designated initialisers must keep WindowSpec's member order.
    static const WindowSpec spec{
        .form = "FormAux",
        .caption = "Auxillary Parameters",
        .topic = topic::Auxillary,
        .clientWidth = 3840,
        .clientHeight = 2700,
        .rows = {
            besideRow("Aux 1", basePlusRow(115), 1080, 120, 975),
            besideRow("Aux 2", basePlusRow(115), 1080, 480, 975),
            besideRow("Aux 3", basePlusRow(115), 1080, 840, 975),
            besideRow("Aux 4", basePlusRow(115), 1080, 1200, 975),
            besideRow("Aux 5", basePlusRow(115), 1080, 1560, 975),
            besideRow("Aux 6", basePlusRow(115), 1080, 1920, 975),
            besideRow("Aux 7", basePlusRow(115), 1080, 2280, 975),
        },
        .buttons = {{ButtonKind::Close, {2280, 1680, 1335, 375}}, {ButtonKind::Help, {2280, 2160, 1335, 375}}},
    };
    return spec;
}

// Twenty source and destination pairs become forty rows. Their captions are built at run time, not
// written as literals.
const WindowSpec& internalLinksWindow()
{
    // Twenty pairs, one line each: the source on the left, its destination on the right.
    static const std::vector<std::string> captions = [] {
        // Because captions is static, its strings outlive spec. The pointers taken with c_str()
        // below therefore stay valid however RowSpec keeps the caption.
        std::vector<std::string> c;
        // The captions are stored in pairs: Source n lands at index 2n-2 and Destination n at
        // index 2n-1. For example, n = 3 gives indices 4 and 5.
        for (int n = 1; n <= 20; ++n) {
            c.push_back("Source " + std::to_string(n));
            c.push_back("Destination " + std::to_string(n));
        }
        return c;
    }();
    // The rows are appended in a loop, so the spec is built in a lambda, not as a plain aggregate.
    static const WindowSpec spec = [] {
        WindowSpec s{
            .form = "FormInternalLinks",
            .caption = "Internal Links",
            .topic = topic::InternalLinks,
            .clientWidth = 7050,
            .clientHeight = 7365,
            .buttons = {{ButtonKind::Close, {5520, 6360, 1335, 375}}, {ButtonKind::Help, {5520, 6840, 1335, 375}}},
        };
        // Each pair shares a top of 120 + 360(n-1): n = 1 gives 120 and n = 20 gives 6960. The
        // last box therefore ends at 7245, inside the client height of 7365. Sources go at x 1440
        // and destinations at 4200, so row 2n-2 is always a source and row 2n-1 its destination.
        for (int n = 1; n <= 20; ++n) {
            const int top = 120 + 360 * (n - 1);
            s.rows.push_back(besideRow(captions[2 * n - 2].c_str(), basePlusRow(366), 1440, top, 975));
            s.rows.push_back(besideRow(captions[2 * n - 1].c_str(), basePlusRow(366), 4200, top, 975));
        }
        return s;
    }();
    return spec;
}

const WindowSpec& mopWindow()
{
    // Built once in a lambda, because the input leads are appended after construction.
    static const WindowSpec spec = [] {
        // The eight input rows run from top 120 to 2640 at x 1920. The Ramp rectangle spans x 3240
        // to 4575. Output, at top 1320, is fed by the line at y 1440 (its top plus 120) from the
        // rectangle's right side.
        WindowSpec s{
            .form = "FormMOP",
            .caption = "MOP (Motor Operated Pot)",
            .topic = topic::Mop,
            .clientWidth = 7470,
            .clientHeight = 3045,
            .rows = {
                besideRow("Increase", basePlusRow(316), 1920, 120, 975),
                besideRow("Decrease", basePlusRow(316), 1920, 480, 975),
                besideRow("Increase Time", basePlusRow(316), 1920, 840, 975),
                besideRow("Decrease Time", basePlusRow(316), 1920, 1200, 975),
                besideRow("Max Value", basePlusRow(316), 1920, 1560, 975),
                besideRow("Min Value", basePlusRow(316), 1920, 1920, 975),
                besideRow("Reset", basePlusRow(316), 1920, 2280, 975),
                besideRow("Reset Value", basePlusRow(316), 1920, 2640, 975),
                overFeed(besideRow("Output", basePlusRow(316), 6240, 1320, 975)),
            },
            .buttons = {{ButtonKind::Close, {5880, 2040, 1335, 375}}, {ButtonKind::Help, {5880, 2520, 1335, 375}}},
            .diagram = {
                rectangle(3240, 120, 1335, 2775),
                text("Ramp", {3360, 1320, 1095, 255}),
                line(4560, 1440, 5520, 1440),
            },
        };
        // The loop covers tops 120 to 2640, which is all eight input rows. Each lead is drawn at
        // the row's top plus 120, from x 2880 to the Ramp rectangle's left edge at 3240.
        for (int top = 120; top <= 2640; top += 360)
            s.diagram.push_back(line(2880, top + 120, 3240, top + 120));
        return s;
    }();
    return spec;
}

// The boxes are 1095 wide, wider than the 975 used elsewhere. The labels end at 2655, which is the
// default 105 gap left of x 2760.
const WindowSpec& systemWindow()
{
    // Save and Load are the drive's EE commands; they edit like any row.
    static const WindowSpec spec{
        .form = "FormSystem",
        .caption = "System",
        .topic = topic::System,
        .clientWidth = 5970,
        .clientHeight = 2010,
        .rows = {
            besideRow("Save Parameters", literal(406), 2760, 120, 1095),
            besideRow("Load Parameters", literal(407), 2760, 480, 1095),
            besideRow("Control Firmware Version", literal(409), 2760, 840, 1095),
            besideRow("Trigger Firmware Version", literal(419), 2760, 1200, 1095),
            besideRow("Drive Model", literal(411), 2760, 1560, 1095),
        },
        .buttons = {{ButtonKind::Close, {4440, 120, 1335, 375}}, {ButtonKind::Help, {4440, 600, 1335, 375}}},
    };
    return spec;
}

// Built in a lambda, because tab indices and arrowheads are set after the aggregate exists.
const WindowSpec& winderSpeedCalculatorWindow()
{
    // Winder speed = core x line speed / diameter; the drive computes it, the window only shows
    // the five parameters. The value boxes come first in the tab order, in row order.
    static const WindowSpec spec = [] {
        // gap and drop override besideRow's defaults. For Core, the box is {1800, 120, 855, 285}
        // and the label is {0, 135, 1725, 285}, ending 75 left of the box and starting 15 lower.
        constexpr int gap = 75;
        constexpr int drop = 15;
        WindowSpec s{
            .form = "FormWinderSpeedCalculator",
            .caption = "Winder Speed Calculator",
            .topic = topic::WinderSpeedCalculator,
            .clientWidth = 8955,
            .clientHeight = 1545,
            .rows = {
                besideRow("Core", basePlusRow(429), 1800, 120, 855, gap, drop),
                besideRow("Line Speed", basePlusRow(429), 1800, 600, 855, gap, drop),
                besideRow("Diameter Ratio", basePlusRow(429), 1800, 1080, 855, gap, drop),
                overFeed(besideRow("Diameter", basePlusRow(429), 4200, 1080, 855, gap, drop)),
                overFeed(besideRow("Winder Speed", basePlusRow(429), 7920, 600, 855, gap, drop)),
            },
            .buttons = {{ButtonKind::Help, {7440, 1080, 1335, 375}}, {ButtonKind::Close, {6000, 1080, 1335, 375}}},
            .diagram = {
                rectangle(3240, 480, 495, 495),  // multiplier
                line(3240, 480, 3735, 975),
                line(3240, 975, 3735, 480),
                rectangle(5400, 480, 495, 495),  // divider
                line(5400, 975, 5895, 480),
                line(2655, 240, 3480, 240),  // Core, down into the multiplier
                line(3480, 240, 3480, 480),
                line(2655, 720, 3240, 720),  // Line Speed
                line(3735, 720, 5400, 720),  // product into the divider
                line(5055, 1200, 5640, 1200),  // Diameter, up into the divider
                line(5640, 1200, 5640, 975),
                line(5895, 720, 6960, 720),    // quotient toward Winder Speed
                line(2655, 1200, 3720, 1200),  // Diameter Ratio toward Diameter
            },
        };
        // The loop gives each row a tab index equal to its position in rows: Core 0, Line Speed 1,
        // Diameter Ratio 2, Diameter 3, Winder Speed 4. Reordering rows therefore reorders Tab.
        for (std::size_t k = 0; k < s.rows.size(); ++k)
            s.rows[k].tabIndex = static_cast<int>(k);
        // arrowRight draws two strokes from (3120, 600) and (3120, 840) to (3240, 720). This marks
        // Line Speed entering the multiplier's left edge. The next call does the same where the
        // product meets the divider at x 5400.
        arrowRight(s.diagram, 3240, 720);
        arrowRight(s.diagram, 5400, 720);
        // The tip sits at (5640, 975), the divider's bottom edge (480 + 495). The strokes start at
        // (5520, 1095) and (5760, 1095), so the Diameter line ends in an upward arrow.
        arrowUp(s.diagram, 5640, 975);
        return s;
    }();
    return spec;
}

}  // namespace vantrel::blocks
