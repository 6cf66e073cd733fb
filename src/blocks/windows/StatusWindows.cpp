// Block windows of rows alone: Calibration, Diagnostics and Fault Logic.
#include "blocks/windows/BlockWindows.h"
#include "blocks/windows/RowLayout.h"

#include "help/HelpTopics.h"

namespace vantrel::blocks {

// Built once on the first call and returned by reference afterwards. Every row has its box at left
// 2400 and width 975, and the tops step by 360 from 120 down to 2280. The tags are not in row
// order: 125 sits above 124.
const WindowSpec& calibrationWindow()
{
    // Tags 122 and 123 also follow the drive model's link rules; the rows show what the table holds.
    static const WindowSpec spec{
        .form = "FormCalibration",
        .caption = "Calibration",
        .topic = topic::Calibration,
        .clientWidth = 5085,
        .clientHeight = 2715,
        .rows = {
            besideRow("Nameplate Drive I", literal(122), 2400, 120, 975),
            besideRow("Nameplate Motor I", literal(123), 2400, 480, 975),
            besideRow("100% Encoder RPM", literal(125), 2400, 840, 975),
            besideRow("Encoder Lines", literal(124), 2400, 1200, 975),
            besideRow("Invert Feedback", literal(126), 2400, 1560, 975),
            besideRow("Tachometer Type", literal(127), 2400, 1920, 975),
            besideRow("Nameplate Motor Voltage", literal(128), 2400, 2280, 975),
        },
        .buttons = {{ButtonKind::Close, {3600, 1680, 1335, 375}}, {ButtonKind::Help, {3600, 2160, 1335, 375}}},
    };
    // The spec is a function-local static, so the reference stays valid for the rest of the
    // program.
    return spec;
}

// The spec comes from a lambda that is invoked at once, because its rows are produced by a loop
// that a designated initializer cannot hold.
const WindowSpec& diagnosticsWindow()
{
    // Two columns of fifteen; both "+24V Status" captions are kept, their tags tell them apart.
    static const WindowSpec spec = [] {
        // Pairs a caption with its tag, for the table below only.
        struct Row {
            const char* caption;
            int tag;
        };
        // Each entry's place in the array is its place on screen. Entries 0 to 14 fill the left
        // column from the top, and entries 15 to 29 fill the right column.
        static const Row rows[] = {
            {"Armature IFB Status #1", 147}, {"Armature IFB Status #2", 151}, {"Armature IFB Status #3", 155},
            {"Armature IFB Status #4", 159}, {"Line Voltage Status", 149},    {"Heatsink Status", 153},
            {"+12V Status", 157},            {"Field IFB Status #1", 148},    {"Field IFB Status #2", 152},
            {"Field IFB Status #3", 156},    {"Field IFB Status #4", 160},    {"Field VFB Status", 150},
            {"Battery Status", 154},         {"EFB Counter Status", 163},     {"+15V Status", 158},
            {"+24V Status", 162},            {"Reserved", 161},               {"DC TFB Status", 144},
            {"AC TFB Status", 145},          {"AFB Status", 146},             {"Line Voltage", 175},
            {"Heatsink Temp", 176},          {"+12V Supply", 171},            {"Fan Mode", 410},
            {"Drive Model", 411},            {"Battery Supply", 174},         {"System Status", 238},
            {"+15V Supply", 172},            {"+24V Status", 173},            {"Watchdog Status", 418},
        };
        // The rows are left out here and appended by the loop below.
        WindowSpec s{
            .form = "FormDiagnostics",
            .caption = "Diagnostics",
            .topic = topic::Diagnostics,
            .clientWidth = 8175,
            .clientHeight = 5640,
            .buttons = {{ButtonKind::Close, {6600, 4560, 1335, 375}}, {ButtonKind::Help, {6600, 5040, 1335, 375}}},
        };
        // The bound of 30 is the number of entries in rows, and it has to change with the array.
        for (int k = 0; k < 30; ++k) {
            const Row& r = rows[k];
            // The column and the top come from k. For k=0 the box is at (2400, 120), for k=14 it
            // is at (2400, 120+360*14=5160), for k=15 it is at (5400, 120), and for k=29 it is at
            // (5400, 5160).
            s.rows.push_back(besideRow(r.caption, literal(r.tag), k < 15 ? 2400 : 5400, 120 + 360 * (k % 15), 975));
        }
        // The finished spec is returned by value to initialize the static spec.
        return s;
    }();
    return spec;
}

// Each row's tabAt index matches its top: index 0 sits at 120 and every later index is 360 lower,
// down to 7 at 2640, so Tab moves straight down even though the list is in another order.
const WindowSpec& faultLogicWindow()
{
    // Row order is not screen order: Tab goes down the column.
    static const WindowSpec spec{
        .form = "FormFaultLogic",
        .caption = "Fault Logic",
        .topic = topic::FaultLogic,
        .clientWidth = 3780,
        .clientHeight = 3615,
        .rows = {
            tabAt(1, besideRow("Field Loss Inhibit", literal(250), 2160, 480, 975)),
            tabAt(3, besideRow("VFB Loss Inhibit", literal(248), 2160, 1200, 975)),
            tabAt(0, besideRow("Field Loss Level", literal(249), 2160, 120, 975)),
            tabAt(2, besideRow("VFB Loss Level", literal(247), 2160, 840, 975)),
            tabAt(4, besideRow("Overspeed Level", literal(223), 2160, 1560, 975)),
            tabAt(7, besideRow("Arm  OverCurrent Time", literal(253), 2160, 2640, 975)),
            tabAt(5, besideRow("Arm I Foldback Status", literal(252), 2160, 1920, 975)),
            tabAt(6, besideRow("Arm I Foldback Time", literal(251), 2160, 2280, 975)),
        },
        .buttons = {{ButtonKind::Close, {480, 3120, 1335, 375}}, {ButtonKind::Help, {2040, 3120, 1335, 375}}},
    };
    // The spec is a static, so the same object comes back on every call.
    return spec;
}

}  // namespace vantrel::blocks
