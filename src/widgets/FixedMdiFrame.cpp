/*
 * Makes and runs the MDI frame of a child window with a fixed-size client. wrapInFixedMdiFrame
 * builds the frame and trims its system menu. fitMdiFrameToClient resizes the frame to its size
 * hint once the client shows. closeMdiFrameOf closes through the frame when the widget has one.
 */
#include "widgets/FixedMdiFrame.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

namespace vantrel {

// Without minimizeButton the last term is Qt::Widget, which is zero, so no minimise hint is added.
QMdiSubWindow* wrapInFixedMdiFrame(QWidget* inner, bool minimizeButton)
{
    // The fixed-size hint is what makes an MDI frame refuse resizing by its border.
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                               Qt::MSWindowsFixedSizeDialogHint |
                                               (minimizeButton ? Qt::WindowMinimizeButtonHint : Qt::Widget));
    sub->setWidget(inner);
    sub->setWindowIcon(inner->windowIcon());
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A fixed window: nothing in the system menu resizes or maximises it.
    if (QMenu* menu = sub->systemMenu()) {
        for (QAction* action : menu->actions()) {
            // Ampersands are stripped so that "&Size" matches "Size". Entries are matched by their
            // English text.
            const QString text = action->text().remove(QLatin1Char('&'));
            if (text == QLatin1String("Size") || text == QLatin1String("Maximize") ||
                (!minimizeButton && text == QLatin1String("Minimize")))
                menu->removeAction(action);
        }
    }
    // The frame takes its first size from the client that was just set.
    sub->adjustSize();
    return sub;
}

void fitMdiFrameToClient(QWidget* inner)
{
    // The frame is resized only while it shows the client: a minimised or shaded frame keeps its
    // collapsed size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(inner->parentWidget()); sub && !sub->isMinimized() && !sub->isShaded())
        sub->resize(sub->sizeHint());
}

void closeMdiFrameOf(QWidget* inner)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(inner->parentWidget()))
        sub->close();
    else
        inner->close();
}

}  // namespace vantrel
