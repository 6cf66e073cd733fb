// The auxiliary PI loop: setpoint less feedback is the error, the regulator's settings feed it
// from above, its output is trimmed and scaled into the output. Display only.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {

// Builds the auxiliary PI window's table on the first call and returns that same object on every
// later call; C++ makes the first initialization of a function-local static thread-safe.
const WindowSpec& auxPIWindow()
{
    // An immediately invoked lambda builds the spec because five bus lines are appended after the
    // braced initializer, and a plain aggregate initializer cannot run that loop.
    static const WindowSpec spec = [] {
        // Each row's feed line runs 120 below the row's second number. Setpoint at 1920 reaches
        // the junction along y 2040. Feedback at 2400 runs along y 2520 and then up x 3007 to the
        // junction's bottom edge at 2295.
        WindowSpec s{
            .form = "FormAuxPI",
            .caption = "Aux PI",
            .topic = topic::AuxPI,
            .clientWidth = 10185,
            .clientHeight = 3510,
            .rows = {
                besideRow("Prop Gain", literal(355), 1560, 120, 855),
                besideRow("Integral Time", literal(356), 1560, 480, 855),
                besideRow("Integral Clamp", literal(353), 1560, 840, 855),
                besideRow("Polarity", literal(358), 1560, 1200, 855),
                besideRow("Deadband", literal(354), 1560, 1560, 855),
                besideRow("Setpoint", literal(350), 1560, 1920, 855),
                besideRow("Feedback", literal(351), 1560, 2400, 855),
                overFeed(besideRow("Error", literal(352), 4320, 1920, 855)),
                besideRow("Reset", literal(357), 4320, 2280, 855),
                besideRow("PI Trim", literal(359), 5280, 2760, 855),
                besideRow("PI Scale", literal(360), 5280, 3120, 855),
                besideRow("Prop Status", literal(362), 9120, 360, 855),
                besideRow("Integral Status", literal(363), 9120, 720, 855),
                overFeed(besideRow("Output", literal(364), 9120, 1920, 855)),
                besideRow("At Limit", literal(361), 9120, 1440, 855),
            },
            .buttons = {{ButtonKind::Close, {8760, 2520, 1335, 375}}, {ButtonKind::Help, {8760, 3000, 1335, 375}}},
            .diagram = {
                // Summing junction: setpoint from the left, feedback from below.
                ellipse(2760, 1800, 495, 495),
                line(2832, 1872, 3182, 2222),
                line(2832, 2222, 3182, 1872),
                text("+", {2640, 1740, 180, 240}),
                text("-", {3120, 2220, 180, 240}),
                line(2415, 2040, 2760, 2040),
                arrowhead(2640, 2040, 2760, 2040),
                line(2415, 2520, 3007, 2520),
                line(3007, 2520, 3007, 2295),
                arrowhead(3007, 2415, 3007, 2295),
                line(3255, 2040, 4320, 2040),  // to Error
                // Regulator: error from the left, settings on a bus from above, reset from below.
                polygon({{5640, 1800}, {6120, 1800}, {6360, 2040}, {6120, 2280}, {5640, 2280}}),
                text("PI", {5640, 1920, 600, 240}),
                line(5175, 2040, 5640, 2040),
                line(5880, 240, 5880, 1800),
                line(5175, 2400, 5880, 2400),
                line(5880, 2400, 5880, 2280),
                // Trim and scale, then the output.
                line(6360, 2040, 6600, 2040),
                rectangle(6600, 1800, 495, 495),
                line(6600, 1800, 7095, 2295),
                line(6600, 2295, 7095, 1800),
                line(7095, 2040, 7320, 2040),
                rectangle(7320, 1800, 495, 495),
                line(7320, 1800, 7815, 2295),
                line(7320, 2295, 7815, 1800),
                line(6135, 2880, 6847, 2880),  // PI Trim
                line(6847, 2880, 6847, 2295),
                line(6135, 3240, 7567, 3240),  // PI Scale through ABS
                line(7567, 3240, 7567, 3015),
                rectangle(7320, 2520, 495, 495),
                text("ABS", {7320, 2520, 495, 495}),
                line(7567, 2520, 7567, 2295),
                line(7815, 2040, 9120, 2040),
            },
        };
        // The five tops, 120, 480, 840, 1200 and 1560, are the second numbers of the settings rows
        // from Prop Gain to Deadband. Each gets a line at top + 120 from x 2415 to the bus at x
        // 5880, so 120 gives 240, the bus's upper end, and 1560 gives 1680. Moving or adding a
        // settings row means changing these bounds or the step.
        for (int top = 120; top <= 1560; top += 360)
            s.diagram.push_back(line(2415, top + 120, 5880, top + 120));
        // The finished spec, bus lines included, becomes the static's value.
        return s;
    }();
    // The reference is to the function-local static, so it stays valid for the rest of the
    // program.
    return spec;
}

}  // namespace vantrel::blocks
