// Shorthand for the tables whose row captions end a fixed gap left of their value boxes, level
// with them (or a little lower), and for the arrowheads drawn as two short strokes.
#pragma once

#include "blocks/BlockTable.h"

namespace vantrel::blocks {

inline constexpr int kBoxHeight = 285;
inline constexpr int kCaptionGap = 105;

// A row whose caption's right edge stands `gap` left of its box, `drop` below the box's top.
inline RowSpec besideRow(const char* caption, TagRule tag, int left, int top, int width, int gap = kCaptionGap,
                         int drop = 0)
{
    return {.caption = caption,
            .tag = tag,
            .box = {left, top, width, kBoxHeight},
            .label = {0, top + drop, left - gap, kBoxHeight}};
}

// An arrowhead of two 120 x 120 strokes meeting at (x, y), pointing right or up.
inline void arrowRight(std::vector<DiagramElement>& d, int x, int y)
{
    d.push_back(line(x - 120, y - 120, x, y));
    d.push_back(line(x - 120, y + 120, x, y));
}
inline void arrowUp(std::vector<DiagramElement>& d, int x, int y)
{
    d.push_back(line(x - 120, y + 120, x, y));
    d.push_back(line(x + 120, y + 120, x, y));
}

// A text element a window's hook may rewrite, by its id.
inline DiagramElement namedText(const char* id, const char* caption, Rect rect, TextAlign align = TextAlign::Centre)
{
    DiagramElement e = text(caption, rect, align);
    e.id = id;
    return e;
}

}  // namespace vantrel::blocks
