#include "blocks/ui/ValueBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <memory>

namespace vantrel::blocks {
namespace {

std::function<void(int)>& addToTrend()
{
    static std::function<void(int)> add;
    return add;
}

}  // namespace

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

void ValueBox::setAddToTrend(std::function<void(int tag)> add) { addToTrend() = std::move(add); }

void ValueBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The line edit's own menu (copy, select all) with the trend's entry first.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->setObjectName(QStringLiteral("MenuValueBox"));
    if (tag_ && addToTrend()) {
        QAction* first = menu->actions().value(0);
        auto* add = new QAction(QStringLiteral("Add to &Trend"), menu.get());
        add->setObjectName(QStringLiteral("ActionAddToTrend"));
        connect(add, &QAction::triggered, this, [tag = tag_()] { addToTrend()(tag); });
        menu->insertAction(first, add);
        menu->insertSeparator(first);
    }
    menu->exec(event->globalPos());
}

}  // namespace vantrel::blocks
