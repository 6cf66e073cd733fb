// What a block window is, as data: its caption, rows, buttons, diagram, switch pictures and
// click targets. Every block window is one table of these (src/blocks/windows); one frame and
// one diagram painter draw any of them. Positions and sizes are twips in the client area.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::blocks {

class BlockWindowModel;
struct WindowSpec;

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool intersects(const Rect& o) const
    {
        return left < o.right() && o.left < right() && top < o.bottom() && o.top < bottom();
    }
    bool contains(const Rect& o) const
    {
        return o.left >= left && o.top >= top && o.right() <= right() && o.bottom() <= bottom();
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
};

// How a row finds its tag at load.
enum class TagForm {
    Literal,      // the value itself
    BasePlusRow,  // the value plus the row's index
    Instance,     // the window's instance number plus the value
    RowZero,      // row 0's tag plus the value
    InstanceStride,  // the value plus the instance number times the stride
};

struct TagRule {
    TagForm form = TagForm::Literal;
    int value = 0;
    int stride = 0;
};

constexpr TagRule literal(int tag) { return {TagForm::Literal, tag}; }
constexpr TagRule basePlusRow(int base) { return {TagForm::BasePlusRow, base}; }
constexpr TagRule instancePlus(int offset) { return {TagForm::Instance, offset}; }
constexpr TagRule rowZeroPlus(int offset) { return {TagForm::RowZero, offset}; }
constexpr TagRule instanceStride(int base, int stride) { return {TagForm::InstanceStride, base, stride}; }

// A row's caption label either ends at the right edge of its rectangle, sized to its text, or
// is centred in the rectangle (above its box).
enum class LabelPlacement { RightEdge, CentredAbove };

struct RowSpec {
    const char* caption = "";
    TagRule tag{};
    Rect box{};
    Rect label{};
    LabelPlacement placement = LabelPlacement::RightEdge;
    int tabIndex = -1;  // the row's own place in the Tab order; its row number when left out
    // The row's own line (the one that ends at its box or at its caption) runs under the
    // caption, where no other way reaches the box: the caption stands over it on purpose and
    // hides it there. Every other caption keeps clear of the drawing's lines.
    bool captionOverFeed = false;
};

// The row with its caption standing over its own line.
inline RowSpec overFeed(RowSpec row)
{
    row.captionOverFeed = true;
    return row;
}

// The row at the given place in the Tab order: for a table whose row numbers (fixed by the
// drive's tags) run against the window's own order.
inline RowSpec tabAt(int position, RowSpec row)
{
    row.tabIndex = position;
    return row;
}

// The link target row: the parameter that row 0's link parameter names, shown last.
struct LinkRowSpec {
    const char* caption = "";  // until the first refresh
    Rect box{};
    Rect label{};  // centred above the box
};

enum class ButtonKind { Close, Help, IOTutorel };

struct ButtonSpec {
    ButtonKind kind = ButtonKind::Close;
    Rect rect{};
};

// The I/O wizard's start for this window; the index is the instance number less one (0 for a
// single window). A mode tag, when given, hands over that parameter's value as the mode.
struct IOArgsSpec {
    std::uint8_t direction = 0;
    std::uint8_t type = 0;
    int freqDigModeTag = -1;
};

enum class Shape { Line, DottedLine, Rectangle, Ellipse, Spot, Polygon, Arrowhead, Text };
enum class TextAlign { Left, Centre, Right };

// One drawn element. Lines and arrowheads run from `from` to `to` (an arrowhead's tip is `to`);
// rectangles, ellipses, spots (filled circles) and texts fill `rect`; polygons join `points`.
// An element that a rule moves or a click targets carries an id.
struct DiagramElement {
    Shape shape = Shape::Line;
    const char* id = nullptr;
    Point from{};
    Point to{};
    Rect rect{};
    std::vector<Point> points{};
    int penWidth = 1;  // pixels
    const char* text = nullptr;
    TextAlign align = TextAlign::Left;
    double pointSize = 8;
    bool wrap = false;
    const char* tooltip = nullptr;
    // A text that differs by instance: the first serves the first instance, the next the one
    // after it; the last serves every later number and any number outside the window's range.
    std::vector<const char*> instanceTexts{};
};

// The text an element shows in the given instance of its window.
const char* elementText(const WindowSpec& spec, const DiagramElement& element, int instance);

// The coordinates of a line that a switch picture moves.
enum class Coord { X1, Y1, X2, Y2 };
enum class Edge { Top, Left };

// Sets one coordinate of a line: the reference shape's current Top or Left plus the offset, or
// the offset alone when there is no reference.
struct Move {
    const char* element = nullptr;
    Coord coord = Coord::Y2;
    int offset = 0;
    const char* reference = nullptr;
    Edge edge = Edge::Top;
};

// What a switch reads and how it chooses among its positions. Every rule has one "otherwise"
// position, the last:
//   Text:      row's text equal to the literal (case-sensitive, whole text) → 0, else 1
//   Number:    row's text as a number: zero → 0, else 1
//   Selection: s = 2a + b from rows a and b, halves to even: 0, 1, 2 → s, else 3
//   Value:     the parameter's Value equal to values[i] → i, else values.size()
//   Combined:  n = 2p + q from two parameters' Values: 0 → 0, else 1
//   Comparator: the threshold comparator on the Values of rows `row` (input), `rowB`
//              (threshold) and `rowC` (hysteresis), with a state the window keeps from tick to
//              tick and that starts OFF: ON → 0, OFF → 1
//   Above:     the Value of row's parameter above that of rowB's → 0, else 1
// Value rules read the parameter of `row` (or the literal `tag`) straight from the table.
enum class RuleKind { Text, Number, Selection, Value, Combined, Comparator, Above };

struct SwitchRule {
    RuleKind kind = RuleKind::Text;
    int row = -1;
    int rowB = -1;
    int tag = -1;
    int tagB = -1;
    const char* literal = nullptr;
    std::vector<std::int64_t> values{};
    int rowC = -1;
    std::vector<std::vector<Move>> positions{};  // by outcome
};

// One-frame switch: a 735 x 735 frame, a blade and an actuator; the outcome `upper` draws the
// upper contact, every other outcome the lower one.
SwitchRule frameSwitch(SwitchRule rule, const char* frame, const char* blade, const char* actuator, int upper = 0);
// Two-contact switch: blade and actuator between the named top and bottom contact spots.
SwitchRule twoContactSwitch(SwitchRule rule, const char* spotTop, const char* spotBottom, const char* blade,
                            const char* actuator, int upper = 0);

// What a click on a switch writes:
//   TextToggle:   0 when row's text equals the literal, else 1
//   NumberToggle: 0 when row's text reads as 1, else 1
//   ValueCycle:   Value + 1, or 0 from positions - 1 and above
//   TwoBitCycle:  s from rows a and b as in the selection rule, n = s + 1 (0 above 3 or when s
//                 is below 0); a gets n / 2, then b gets n % 2
enum class ClickKind { TextToggle, NumberToggle, ValueCycle, TwoBitCycle };

struct ClickTarget {
    const char* frame = nullptr;  // the rectangle element the target lies over
    bool singleClick = false;     // acts on the press instead of the double click
    ClickKind kind = ClickKind::TextToggle;
    int row = -1;
    int rowB = -1;
    const char* literal = nullptr;
    int positions = 0;
};

// A row that is disabled (greyed, no edit) while another row's parameter has a given Value.
struct RowEnableRule {
    int row = -1;
    int whenRow = -1;
    std::int32_t disabledAt = 0;
};

// A diagram element shown exactly while a row's text equals the literal (case-sensitive, whole
// text), hidden otherwise; shown until the first refresh.
struct ShapeVisibility {
    const char* element = nullptr;
    int row = -1;
    const char* literal = nullptr;
};

enum class CaptionKind { Fixed, Number, Letter };

struct TickView;
using TickHook = void (*)(BlockWindowModel& window, TickView& view);

struct WindowSpec {
    const char* form = "";
    const char* caption = "";  // the whole caption, or the base before the instance
    CaptionKind captionKind = CaptionKind::Fixed;
    int firstInstance = 0;
    int lastInstance = 0;
    const char* topic = "";
    int clientWidth = 0;
    int clientHeight = 0;
    bool minimizeButton = true;
    int intervalMs = 500;
    std::vector<RowSpec> rows{};
    std::optional<LinkRowSpec> link{};
    std::vector<TagRule> extraTags{};
    std::vector<ButtonSpec> buttons{};
    std::optional<IOArgsSpec> io{};
    std::vector<DiagramElement> diagram{};
    std::vector<SwitchRule> switches{};
    std::vector<ClickTarget> clicks{};
    std::vector<RowEnableRule> rowEnable{};
    std::vector<ShapeVisibility> visibility{};
    TickHook hook = nullptr;

    bool numbered() const { return captionKind != CaptionKind::Fixed; }
    const DiagramElement* element(const char* id) const;
};

// Diagram shorthand for the tables.
DiagramElement line(int x1, int y1, int x2, int y2, int penWidth = 1);
DiagramElement line(const char* id, int x1, int y1, int x2, int y2, int penWidth = 1);
DiagramElement dotted(int x1, int y1, int x2, int y2);
DiagramElement rectangle(int left, int top, int width, int height);
DiagramElement rectangle(const char* id, int left, int top, int width, int height);
DiagramElement ellipse(int left, int top, int width, int height);
DiagramElement spot(int left, int top, int width, int height);
DiagramElement spot(const char* id, int left, int top, int width, int height);
DiagramElement polygon(std::vector<Point> points);
DiagramElement arrowhead(int x1, int y1, int x2, int y2);
DiagramElement text(const char* text, Rect rect, TextAlign align = TextAlign::Centre, double pointSize = 8);

}  // namespace vantrel::blocks
