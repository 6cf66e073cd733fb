#include "widgets/WindowRelations.h"

#include "widgets/X11WindowManager.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vantrel::windows {
namespace {

// Set on a window that the window manager has been told is a tool bar.
constexpr char kToolbarTyped[] = "vantrelToolbarTyped";

QWidget* ownerOf(const QWidget& window)
{
    return window.parentWidget() ? window.parentWidget()->window() : nullptr;
}

// True when the window is owned by owner, directly or through windows owned in turn.
bool ownedBy(const QWidget& window, const QWidget& owner)
{
    for (const QWidget* w = ownerOf(window); w; w = ownerOf(*w))
        if (w == &owner)
            return true;
    return false;
}

bool toolbarTyped(const QWidget* window)
{
    return window && window->property(kToolbarTyped).toBool();
}

// Counts the windows that open and take the keyboard (not lists, menus or tool tips), so that a
// step queued as one window closes can tell whether another has opened since.
unsigned g_windowsOpened = 0;

bool takesTheKeyboard(const QWidget& window)
{
    switch (window.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow: return false;
    default: return true;
    }
}

// Gives the window the keyboard unless it has it already, once the window manager has done its
// part of what happened. Where unlessAnotherOpened, a window that opened in the meantime keeps
// the keyboard: the program opened it right after the one closing (a message box after a file
// dialog, the virtual operator panel after "Unassign inputs?"), and the user works there next.
void takeKeyboardLater(QWidget* window, bool unlessAnotherOpened = false)
{
    QTimer::singleShot(0, window, [window, unlessAnotherOpened, opened = g_windowsOpened] {
        if (unlessAnotherOpened && g_windowsOpened != opened)
            return;
        if (window->isVisible() && !window->isMinimized() &&
            (QApplication::activeWindow() != window || !x11::holdsKeyboard(*window)))
            x11::activateForTheUser(*window);
    });
}

// After a click in a tool bar that Qt believes inactive, Qt asks for the keyboard itself. Each
// request that openbox grants raises the window with its family again, and a window owned by a
// modal one (help on a wizard) dips below it until it is brought back: the window asks for the
// user only where Qt's request has not been granted within a moment.
class AskWhereQtWasRefused : public QObject {
public:
    static constexpr int kGrantMs = 400;

    static constexpr char kName[] = "vantrelAskWhereQtWasRefused";

    explicit AskWhereQtWasRefused(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
        QTimer::singleShot(kGrantMs, this, [this] {
            if (window_.isVisible() && !window_.isMinimized() && !x11::holdsKeyboard(window_))
                x11::activateForTheUser(window_);
            done();
        });
    }

    // True while a click in the window waits for the keyboard that Qt asked for.
    static bool waiting(const QWidget& window)
    {
        return window.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::WindowActivate)
            done();
        return false;
    }

private:
    // No longer waiting from this moment on, though the object goes only with the event loop.
    void done()
    {
        window_.removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget& window_;
};

// The keyboard follows the user where openbox leaves it to the program (see the header).
class KeyboardFollowsTheUser : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            clicked(*widget->window());
            break;
        case QEvent::Show:
            if (!event->spontaneous() && widget->isWindow() && takesTheKeyboard(*widget))
                ++g_windowsOpened;
            break;
        case QEvent::Hide:
            if (!event->spontaneous() && widget->isWindow())
                hidden(*widget);
            break;
        case QEvent::WindowStateChange:
            if (widget->isWindow() && widget->isModal() && widget->isMinimized())
                bringBackMinimised(*widget);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // A click in a tool bar: Qt asks for the keyboard only where it believes the window has not
    // got it, which it learns late, and as the program, which openbox may refuse while it
    // believes another window is in use. Where Qt did not ask, the window asks for the user at
    // once; where Qt asked, only if that was not granted (each request raises the window).
    static void clicked(QWidget& window)
    {
        if (!toolbarTyped(&window))
            return;
        if (QApplication::activeWindow() == &window) {
            takeKeyboardLater(&window);  // Qt does not ask where it believes the window active
        } else if (!AskWhereQtWasRefused::waiting(window)) {
            new AskWhereQtWasRefused(window);
        }
    }

    // A window manager that offers minimise on a dialog (kwin_x11 ignores the hint not to) takes
    // the dialog's owners with it, and the whole program is gone while the dialog blocks it: the
    // user finds no window to go back to. A modal window comes back at once, its owners with it,
    // and takes the keyboard again.
    static void bringBackMinimised(QWidget& window)
    {
        QTimer::singleShot(0, &window, [dialog = &window] {
            if (!dialog->isVisible() || !dialog->isMinimized())
                return;
            for (QWidget* owner = ownerOf(*dialog); owner; owner = ownerOf(*owner))
                if (owner->isMinimized())
                    owner->showNormal();
            dialog->showNormal();
            x11::activateForTheUser(*dialog);
        });
    }

    static void hidden(QWidget& window)
    {
        QWidget* owner = ownerOf(window);
        if (!owner)
            return;
        // A drop-down list closes: its window keeps the keyboard, also where it was clicked open
        // while another window had the keyboard. The list holds the keyboard while it is open,
        // and neither Qt nor openbox hear then that the window was given it.
        if (window.windowType() == Qt::Popup) {
            if (toolbarTyped(owner))
                takeKeyboardLater(owner);
            return;
        }
        // Qt forgets the active widget as the window hides, but the window (or a window it owns)
        // still has the focus until the window manager gives it away: to the window used before,
        // or to none where that is a tool bar. The window that opened the one closing takes it.
        const QWidget* active = nullptr;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() && w->windowHandle() == QGuiApplication::focusWindow())
                active = w;
        if (active && (active == &window || ownedBy(*active, window)))
            takeKeyboardLater(owner, true);
    }
};

// Puts the tool-bar type first on each native window the widget gets, before it is mapped: the
// window manager reads the type list when it frames the window, and takes the first type it
// knows. The widget keeps its own types behind it for other readers.
class ToolbarTyping : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto& window = static_cast<QWidget&>(*watched);
            x11::putWindowTypeFirst(window, "_NET_WM_WINDOW_TYPE_TOOLBAR");
            window.setProperty(kToolbarTyped, true);
        }
        return false;
    }
};

void bringAboveOwner(QWidget& owned, bool gaveUp = false);

// Openbox raises a window it gives the keyboard to, and a click in a tool bar raises it at once
// and gives it the keyboard only when it asks (KeyboardFollowsTheUser), which it does a moment
// later. An owned window brought back above its owner in between would dip below it again, as
// help on a wizard flickered on a busy machine. It comes back once the owner has settled: it has
// the keyboard, the program has heard so, and no request of the program for the keyboard is
// still open. That is a state, looked at again as each of its parts changes (the stacking, the
// owner's activation, an open request's end), never an event awaited: the owner may have got the
// keyboard before the window manager restacked. Where the owner does not get the keyboard, the
// owned window comes back after a moment at most.
class AboveOwnerOnceItHasSettled : public QObject {
public:
    static constexpr int kGiveUpMs = 2000;
    static constexpr char kName[] = "vantrelAboveOwnerOnceItHasSettled";

    AboveOwnerOnceItHasSettled(QWidget& owned, QWidget& owner) : QObject(&owned), owned_(owned), owner_(&owner)
    {
        setObjectName(QLatin1String(kName));
        owner.installEventFilter(this);
        QTimer::singleShot(kGiveUpMs, this, [this] {
            if (objectName().isEmpty())
                return;  // stopped, and about to go
            stopWaiting();
            bringAboveOwner(owned_, true);
        });
    }

    static bool waiting(const QWidget& owned)
    {
        return owned.findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    }

    static void stop(const QWidget& owned)
    {
        if (auto* waiter = owned.findChild<AboveOwnerOnceItHasSettled*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            waiter->stopWaiting();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Looked at once the event is done with: the open request hears of it too.
        if (watched == owner_ && event->type() == QEvent::WindowActivate)
            QTimer::singleShot(0, &owned_, [owned = &owned_] { bringAboveOwner(*owned); });
        return false;
    }

private:
    void stopWaiting()
    {
        if (owner_)
            owner_->removeEventFilter(this);
        setObjectName(QString());
        deleteLater();
    }

    QWidget& owned_;
    QPointer<QWidget> owner_;
};

// The owner has the keyboard, the program knows, and no request for it is open: the window
// manager is done raising it for what the user did.
bool settled(const QWidget& owner)
{
    return x11::holdsKeyboard(owner) && QApplication::activeWindow() == &owner && !AskWhereQtWasRefused::waiting(owner);
}

// The owned window back above its owner where the window manager has put the owner over it.
void bringAboveOwner(QWidget& owned, bool gaveUp)
{
    QWidget* owner = ownerOf(owned);
    if (!owner || !owned.isVisible() || owned.isMinimized() || !x11::stackedAbove(*owner, owned)) {
        AboveOwnerOnceItHasSettled::stop(owned);
        return;
    }
    if (!gaveUp && !settled(*owner)) {
        if (!AboveOwnerOnceItHasSettled::waiting(owned))
            new AboveOwnerOnceItHasSettled(owned, *owner);
        return;
    }
    AboveOwnerOnceItHasSettled::stop(owned);
    // Openbox stacks a window only to the top: above a window the owner opened after this one,
    // this one would cover it. It waits for that window to close, which restacks again. Such a
    // window is above the owner, or about to be placed there: shown, not managed yet.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &owned && other->isVisible() && ownedBy(*other, *owner) && !ownedBy(*other, owned) &&
            !x11::stackedAbove(*owner, *other))
            return;
    }
    owned.raise();
}

}  // namespace

void offerNoMinimise(QWidget& window)
{
    // Other window managers too give the keyboard to a window of their choice when a dialog
    // closes (xfwm4 the main window, not the panel that opened Visual Operator Setup).
    static bool watching = false;
    if (!watching) {
        qApp->installEventFilter(new KeyboardFollowsTheUser(qApp));
        watching = true;
    }
    if (x11::managedByOpenbox())
        window.installEventFilter(new ToolbarTyping(&window));
}

void keepAboveOwner(QWidget& owned)
{
    x11::onStackingChanged(&owned, [&owned] { bringAboveOwner(owned); });
}

}  // namespace vantrel::windows
