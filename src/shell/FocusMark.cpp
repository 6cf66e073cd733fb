/*
 * Draws the scroll bar as usual, then, only while it has focus, the style's focus rectangle over
 * its whole area.
 */
#include "shell/FocusMark.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace vantrel {

FocusMarkedScrollBar::FocusMarkedScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void FocusMarkedScrollBar::paintEvent(QPaintEvent* event)
{
    // Base drawing first, so the mark lands on top of it.
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The mark is told the bar's background colour, the colour it stands on.
    option.backgroundColor = palette().color(backgroundRole());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

}  // namespace vantrel
