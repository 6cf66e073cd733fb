#include "blocks/ui/ValueBox.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vantrel::blocks {

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Opaque, corners included: a new value repaints the box alone, not the diagram and the
    // window under it.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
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
