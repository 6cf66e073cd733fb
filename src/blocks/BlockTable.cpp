/*
 * Builds the data that block window tables are made of. WindowSpec::element finds a diagram
 * element by id. elementText picks the text an element shows in one instance of its window. The
 * switch helpers fill a rule's position lists with the line moves that draw a blade on its upper
 * or lower contact. The shorthand functions return a DiagramElement with only the fields their
 * shape uses set, leaving every other field at its default.
 */
#include "blocks/BlockTable.h"

#include <cstring>
#include <utility>

namespace vantrel::blocks {

// Returns the first element whose id matches. A null id, and elements without an id, never match.
const DiagramElement* WindowSpec::element(const char* id) const
{
    if (!id)
        return nullptr;
    for (const DiagramElement& e : diagram)
        if (e.id && std::strcmp(e.id, id) == 0)
            return &e;
    return nullptr;
}

// Worked with firstInstance 1 and two instance texts: instance 1 gives the first text and instance
// 2 the second. Instance 3 and instance 0 both fall outside that range (index 2 and index -1), so
// each gets the last text.
const char* elementText(const WindowSpec& spec, const DiagramElement& element, int instance)
{
    if (element.instanceTexts.empty())
        return element.text;
    const long index = static_cast<long>(instance) - spec.firstInstance;
    const std::size_t count = element.instanceTexts.size();
    return index >= 0 && static_cast<std::size_t>(index) < count ? element.instanceTexts[static_cast<std::size_t>(index)]
                                                                  : element.instanceTexts.back();
}

namespace {

// Fills a two-position rule: the outcome `upper` gets the upper moves, every other the lower.
SwitchRule twoPositions(SwitchRule rule, int upper, std::vector<Move> upperMoves, std::vector<Move> lowerMoves)
{
    // One position list per outcome the rule can produce: 4 for Selection, values.size() + 1 for
    // Value, and 2 for every other kind. An outcome therefore always finds a list; only `upper`
    // gets the upper moves.
    const int outcomes = rule.kind == RuleKind::Selection ? 4
                         : rule.kind == RuleKind::Value   ? static_cast<int>(rule.values.size()) + 1
                                                          : 2;
    rule.positions.clear();
    for (int i = 0; i < outcomes; ++i)
        rule.positions.push_back(i == upper ? upperMoves : lowerMoves);
    return rule;
}

}  // namespace

// Every move takes the frame's Top as its reference. The upper picture puts the blade's Y2 at
// frame top + 180 and the actuator's Y1 at + 285; the lower one puts them at + 540 and + 415.
SwitchRule frameSwitch(SwitchRule rule, const char* frame, const char* blade, const char* actuator, int upper)
{
    return twoPositions(std::move(rule), upper,
                        {{blade, Coord::Y2, 180, frame}, {actuator, Coord::Y1, 285, frame}},
                        {{blade, Coord::Y2, 540, frame}, {actuator, Coord::Y1, 415, frame}});
}

// The upper moves take the top spot's Top as their reference and the lower moves the bottom spot's
// Top, so the blade ends 120 below the top spot or 15 below the bottom one.
SwitchRule twoContactSwitch(SwitchRule rule, const char* spotTop, const char* spotBottom, const char* blade,
                            const char* actuator, int upper)
{
    return twoPositions(std::move(rule), upper,
                        {{blade, Coord::Y2, 120, spotTop}, {actuator, Coord::Y1, 240, spotTop}},
                        {{blade, Coord::Y2, 15, spotBottom}, {actuator, Coord::Y1, -105, spotBottom}});
}

// The overloads with an id are for elements that a switch moves, a click targets or a visibility
// rule hides.
DiagramElement line(int x1, int y1, int x2, int y2, int penWidth)
{
    return {.shape = Shape::Line, .from = {x1, y1}, .to = {x2, y2}, .penWidth = penWidth};
}

DiagramElement line(const char* id, int x1, int y1, int x2, int y2, int penWidth)
{
    return {.shape = Shape::Line, .id = id, .from = {x1, y1}, .to = {x2, y2}, .penWidth = penWidth};
}

DiagramElement dotted(int x1, int y1, int x2, int y2)
{
    return {.shape = Shape::DottedLine, .from = {x1, y1}, .to = {x2, y2}};
}

DiagramElement rectangle(int left, int top, int width, int height)
{
    return {.shape = Shape::Rectangle, .rect = {left, top, width, height}};
}

DiagramElement rectangle(const char* id, int left, int top, int width, int height)
{
    return {.shape = Shape::Rectangle, .id = id, .rect = {left, top, width, height}};
}

DiagramElement ellipse(int left, int top, int width, int height)
{
    return {.shape = Shape::Ellipse, .rect = {left, top, width, height}};
}

DiagramElement spot(int left, int top, int width, int height)
{
    return {.shape = Shape::Spot, .rect = {left, top, width, height}};
}

DiagramElement spot(const char* id, int left, int top, int width, int height)
{
    return {.shape = Shape::Spot, .id = id, .rect = {left, top, width, height}};
}

DiagramElement polygon(std::vector<Point> points)
{
    return {.shape = Shape::Polygon, .points = std::move(points)};
}

DiagramElement arrowhead(int x1, int y1, int x2, int y2)
{
    return {.shape = Shape::Arrowhead, .from = {x1, y1}, .to = {x2, y2}};
}

DiagramElement text(const char* caption, Rect rect, TextAlign align, double pointSize)
{
    return {.shape = Shape::Text, .rect = rect, .text = caption, .align = align, .pointSize = pointSize};
}

}  // namespace vantrel::blocks
