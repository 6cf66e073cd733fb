#include "blocks/ui/ValueBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace vantrel::blocks {

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Opaque, corners included: a new value repaints the box alone, not the diagram and the
    // window under it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

int ValueBox::widthToShow(const QStringList& texts) const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // What QLineEdit lays around a line it shows without scrolling: the cursor's pixel after the
    // text, the font's overhang at either end, its own margin of 2 pixels a side and the text
    // margins, all inside the style's frame.
    constexpr int kLineEditMargin = 2;
    const QMargins margins = textMargins();
    const int line = widest + 1 + std::max(0, -metrics.minLeftBearing()) + std::max(0, -metrics.minRightBearing()) +
                     2 * kLineEditMargin + margins.left() + margins.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = width() - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
    return line + frame;
}

void ValueBox::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

void ValueBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit activated();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace vantrel::blocks
