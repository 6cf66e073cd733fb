// The one painter of every block diagram: the table's static elements, with the lines that
// switch pictures move at their current places; it lies under the window's controls and turns
// clicks on click targets into target events.
#pragma once

#include "blocks/BlockWindowModel.h"

#include <QWidget>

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
    // Where an element paints, in twips, with room for its pen.
    QRectF bounds(const DiagramElement& e) const;

    const WindowSpec& spec_;
    int instance_ = 0;
    std::vector<MovedLine> lines_;
    std::vector<std::string> hidden_;
    std::vector<ElementWidth> widths_;
    std::vector<ElementText> texts_;
};

}  // namespace vantrel::blocks
