#include "widgets/FixedFrame.h"

#include "widgets/WindowRelations.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vantrel {
namespace {

constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Watches the window open, its caption change and its layout redo its size: its size is final
// once it opens, and the caption is then measured against it. The layout goes first, so that a
// size it sets (a fixed-size layout sets one each time) is the one widened.
class FixedFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto& window = static_cast<QWidget&>(*watched);
        switch (event->type()) {
        case QEvent::Show:
            if (QLayout* layout = window.layout())
                layout->activate();
            if (window.minimumSize() != window.maximumSize())
                window.setFixedSize(window.size());
            fitCaption(window);
            if (onWayland())
                answerStateRequests(window);
            break;
        case QEvent::WindowStateChange:
            if (onWayland())
                backToNormal(window);
            break;
        case QEvent::WindowTitleChange:
        case QEvent::LayoutRequest:
            if (window.isVisible()) {
                if (QLayout* layout = window.layout())
                    layout->activate();
                fitCaption(window);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    static bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

    // Under Wayland, Qt draws the title bar itself and offers Maximise (and Minimise) there
    // whatever the window's hints say. A maximised window must take the size the compositor
    // gives it, or the compositor ends the program (weston does): the window's own state request,
    // which the button makes, lets the window take any size before the compositor answers, and
    // the window goes back to normal at its own size as soon as it is maximised or full screen.
    void answerStateRequests(QWidget& window)
    {
        QWindow* handle = window.windowHandle();
        if (!handle || handle == watchedHandle_)
            return;
        watchedHandle_ = handle;
        connect(handle, &QWindow::windowStateChanged, this, [handle](Qt::WindowState state) {
            if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen) {
                handle->setMinimumSize(QSize(0, 0));
                handle->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            }
        }, Qt::DirectConnection);
    }

    // Once the compositor has maximised the window (or made it full screen), it goes back; once
    // back, it is of fixed size again.
    static void backToNormal(QWidget& window)
    {
        static constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (window.windowState() & kLarge) {
            QTimer::singleShot(0, &window, [w = QPointer<QWidget>(&window)] {
                if (w && (w->windowState() & kLarge))
                    w->setWindowState(w->windowState() & ~kLarge);
            });
        } else if (QWindow* handle = window.windowHandle(); handle && !(handle->windowStates() & kLarge)) {
            handle->setMinimumSize(window.minimumSize());
            handle->setMaximumSize(window.maximumSize());
        }
    }

    QPointer<QWindow> watchedHandle_;

    static void fitCaption(QWidget& window)
    {
        const int needed = captionFitWidth(window.windowTitle());
        if (window.width() < needed)
            window.setFixedWidth(needed);
    }
};

}  // namespace

QFont titleBarFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + 2);
    else
        font.setPixelSize(font.pixelSize() + 3);
    return font;
}

int captionFitWidth(const QString& caption)
{
    const QFontMetrics metrics(titleBarFont());
    const int barHeight = metrics.height() + 8;
    const int buttons = 3 * barHeight;
    const int margins = 3 * (barHeight / 2);
    return metrics.horizontalAdvance(caption) + buttons + margins;
}

void useFixedFrame(QWidget& window)
{
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | kFrameHints);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->setSizeGripEnabled(false);
    window.installEventFilter(new FixedFrame(&window));
    windows::offerNoMinimise(window);
}

}  // namespace vantrel
