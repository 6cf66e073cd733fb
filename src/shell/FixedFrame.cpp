#include "shell/FixedFrame.h"

#include "shell/X11WindowManager.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace vantrel {
namespace {

constexpr Qt::WindowFlags kFrameHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// Set on a fixed window that the window manager has been told is a toolbar.
constexpr char kToolbarTyped[] = "vantrelToolbarTyped";

// When the active window closes, openbox gives the keyboard to the window used before it, but
// passes over toolbars: closing a dialog opened from a fixed window (the virtual operator panel,
// a wizard) would leave the user in the main window. The fixed window takes the keyboard back,
// once openbox has done its part.
class ReturnKeyboardToFixedOwner : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        const auto* window = static_cast<QWidget*>(watched);
        // Qt forgets the active widget as the window hides, but the window still has the focus
        // until the window manager gives it away.
        if (!window->isWindow() || !window->parentWidget() || !window->windowHandle() ||
            QGuiApplication::focusWindow() != window->windowHandle())
            return false;
        QWidget* owner = window->parentWidget()->window();
        if (owner->property(kToolbarTyped).toBool()) {
            QTimer::singleShot(0, owner, [owner] {
                if (owner->isVisible() && !owner->isMinimized())
                    owner->activateWindow();
            });
        }
        return false;
    }
};

// Openbox offers its iconify button on every window whatever its Motif hints say, except on
// menus and toolbars; it takes the first type it knows from the window's list, so the toolbar
// type goes first and the types the window has follow it. Other window managers keep the hints
// and the window's own type.
void keepOpenboxFromMinimising(QWidget& window)
{
    if (!x11::managedByOpenbox())
        return;
    x11::putWindowTypeFirst(window, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    window.setProperty(kToolbarTyped, true);
    static bool watching = false;
    if (!watching) {
        qApp->installEventFilter(new ReturnKeyboardToFixedOwner(qApp));
        watching = true;
    }
}

// Watches the window open: its size is final then, and it is not mapped yet, so the window
// manager reads the type set here when it frames the window.
class FixedFrame : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& window = static_cast<QWidget&>(*watched);
            if (window.minimumSize() != window.maximumSize())
                window.setFixedSize(window.size());
            keepOpenboxFromMinimising(window);
        }
        return false;
    }
};

}  // namespace

void useFixedFrame(QWidget& window)
{
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | kFrameHints);
    if (auto* dialog = qobject_cast<QDialog*>(&window))
        dialog->setSizeGripEnabled(false);
    window.installEventFilter(new FixedFrame(&window));
}

}  // namespace vantrel
