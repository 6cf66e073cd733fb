// The one painter of every block diagram: the table's static elements, with the lines that
// switch pictures move at their current places; it lies under the window's controls and turns
// clicks on click targets into target events.
#pragma once

#include "blocks/BlockWindowModel.h"

#include <QRect>
#include <QWidget>

#include <utility>
#include <vector>

class QPainter;

namespace vantrel::blocks {

class DiagramCanvas : public QWidget {
    Q_OBJECT
public:
    DiagramCanvas(const WindowSpec& spec, int instance = 0, QWidget* parent = nullptr);

    void setLines(const std::vector<MovedLine>& lines);
    // The elements not to draw now.
    void setHidden(const std::vector<std::string>& ids);
    // The pen widths and texts a window's hook set in the last tick; the rest keep the design's.
    void setOverrides(const std::vector<ElementWidth>& widths, const std::vector<ElementText>& texts);
    // Where the value boxes stand (pixels), by their rectangles in the table. A level line that
    // ends at a box's left or right side in the table ends at that side as the box stands, which
    // the frame makes wider than the table where the box's text needs it.
    void setValueBoxes(std::vector<std::pair<Rect, QRect>> boxes);

    // Paints one element as the canvas shows it now (moved, hidden, widened or retitled), with
    // a painter whose only transform is the scale from twips to pixels.
    void paintElement(QPainter& painter, const DiagramElement& element) const;

signals:
    // The frame id of the target under the mouse: pressed for single-click targets, double
    // clicked for the others.
    void targetPressed(const char* frame);
    void targetDoubleClicked(const char* frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    const ClickTarget* targetAt(QPoint pos, bool singleClick) const;
    // A level line's end, moved out to the side of the box it ends at as the box stands.
    QPointF atBoxSide(QPointF end, QPointF other) const;
    // Where an element paints, in twips, with room for its pen.
    QRectF bounds(const DiagramElement& e) const;

    const WindowSpec& spec_;
    int instance_ = 0;
    std::vector<MovedLine> lines_;
    std::vector<std::string> hidden_;
    std::vector<ElementWidth> widths_;
    std::vector<ElementText> texts_;
    std::vector<std::pair<Rect, QRect>> boxes_;
};

}  // namespace vantrel::blocks
