#include "shell/WindowRegistry.h"

#include "shell/MdiArrange.h"
#include "shell/WorkArea.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace vantrel {

WindowRegistry::WindowRegistry(QWidget* mainWindow, QMdiArea* area, QObject* parent)
    : QObject(parent), area_(area)
{
    windows_.emplace_back(mainWindow);
}

void WindowRegistry::setWindowOpener(const QString& form, WindowFactory factory)
{
    factories_.insert(form, std::move(factory));
    emit openersChanged();
}

void WindowRegistry::setDialogOpener(const QString& form, DialogRunner runner)
{
    dialogs_.insert(form, std::move(runner));
    emit openersChanged();
}

bool WindowRegistry::hasOpener(const QString& form) const
{
    return factories_.contains(form) || dialogs_.contains(form);
}

void WindowRegistry::add(QWidget* window)
{
    windows_.emplace_back(window);
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        windows_.erase(std::remove_if(windows_.begin() + 1, windows_.end(),
                                      [gone](const QPointer<QWidget>& w) {
                                          return w.isNull() || static_cast<QObject*>(w.data()) == gone;
                                      }),
                       windows_.end());
    });
}

QMdiSubWindow* WindowRegistry::addChild(QWidget* widget)
{
    QMdiSubWindow* sub = area_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    add(sub);
    return sub;
}

QMdiSubWindow* WindowRegistry::showChild(QWidget* widget)
{
    QMdiSubWindow* sub = openChild(widget);
    focus(sub);
    return sub;
}

QMdiSubWindow* WindowRegistry::openChild(QWidget* widget)
{
    QMdiSubWindow* sub = addChild(widget);
    sub->show();
    keepOpeningInside(*area_, *sub);
    return sub;
}

void WindowRegistry::addSubWindow(QMdiSubWindow* sub)
{
    add(sub);
}

void WindowRegistry::addOwned(QWidget* window)
{
    add(window);
}

QWidget* WindowRegistry::at(int position) const
{
    return position >= 0 && position < count() ? windows_[static_cast<std::size_t>(position)].data() : nullptr;
}

QString WindowRegistry::caption(int position) const
{
    QWidget* w = at(position);
    if (!w)
        return {};
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget())
        return sub->widget()->windowTitle();
    return w->windowTitle();
}

int WindowRegistry::FindFormByCaption(const QString& text) const
{
    int found = 0;
    for (int i = 1; i < count(); ++i) {
        if (at(i) && caption(i) == text)
            found = i;
    }
    return found;
}

namespace {

// Shows a window; one that is minimised comes back to its normal state, since the user asked
// for it. (An owned window shown still minimised would have the window manager minimise the
// main window with it.)
void showRestored(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
}

}  // namespace

void WindowRegistry::focus(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
        if (sub->isMinimized())
            sub->showNormal();
        area_->setActiveSubWindow(sub);
        // The keyboard goes to a control of the window, not to the window itself, so that Return
        // in a block window's first value box opens the value editor at once.
        if (QWidget* inner = sub->widget()) {
            QWidget* control = WorkArea::keyboardControl(inner);
            (control ? control : inner)->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    window->raise();
    window->activateWindow();
}

QWidget* WindowRegistry::showSingle(const QString& form, bool focusIt)
{
    QPointer<QWidget> open = singles_.value(form);
    if (!open) {
        const WindowFactory factory = factories_.value(form);
        if (!factory)
            return nullptr;
        open = openChild(factory());
        singles_.insert(form, open);
    }
    showRestored(open);
    if (focusIt)
        focus(open);
    return open;
}

QWidget* WindowRegistry::showNumbered(const QString& form, const QString& text, std::uint8_t number,
                                      std::uint8_t& formArgument)
{
    if (const int position = FindFormByCaption(text)) {
        focus(at(position));
        return at(position);
    }
    const WindowFactory factory = factories_.value(form);
    if (!factory)
        return nullptr;
    formArgument = number;
    QMdiSubWindow* sub = openChild(factory());
    focus(sub);
    return sub;
}

QWidget* WindowRegistry::showOwned(const QString& form)
{
    QPointer<QWidget> open = singles_.value(form);
    if (!open) {
        const WindowFactory factory = factories_.value(form);
        if (!factory)
            return nullptr;
        QWidget* window = factory();
        // Owned by the main window, so it stays above it and closes with it, but a window of its own.
        window->setParent(at(0), window->windowFlags() | Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        open = window;
        singles_.insert(form, open);
        addOwned(window);
    }
    // One that Minimize All took away comes back.
    showRestored(open);
    focus(open);
    return open;
}

bool WindowRegistry::runDialog(const QString& form)
{
    const DialogRunner runner = dialogs_.value(form);
    if (!runner)
        return false;
    runner();
    return true;
}

namespace {

// The windows after the main window, last first, held weakly: closing one may destroy others.
std::vector<QPointer<QWidget>> lastToFirst(const std::vector<QPointer<QWidget>>& windows)
{
    std::vector<QPointer<QWidget>> order(windows.rbegin(), windows.rend());
    if (!order.empty())
        order.pop_back();
    return order;
}

}  // namespace

void WindowRegistry::minimizeAll()
{
    const std::vector<QPointer<QWidget>> order = lastToFirst(windows_);
    // While a child is maximised the MDI area maximises every child it activates, including one
    // being minimised; so maximised children come back to normal first.
    for (const QPointer<QWidget>& w : order) {
        if (w && w->isMaximized() && qobject_cast<QMdiSubWindow*>(w))
            w->showNormal();
    }
    for (const QPointer<QWidget>& w : order) {
        if (!w)
            continue;
        if (w->isWindow()) {
            // A window manager minimises an owned window together with its owner, the main
            // window; so the owned window leaves the screen first, and is then only marked
            // minimised, which the window manager ignores for a window it no longer shows.
            w->hide();
            w->setWindowState((w->windowState() & ~Qt::WindowActive) | Qt::WindowMinimized);
        } else {
            w->showMinimized();
        }
    }
}

void WindowRegistry::restoreAll()
{
    for (const QPointer<QWidget>& w : lastToFirst(windows_))
        if (w)
            w->showNormal();
}

void WindowRegistry::closeAll()
{
    for (const QPointer<QWidget>& w : lastToFirst(windows_))
        if (w)
            w->close();
}

}  // namespace vantrel
