// The program's open windows in the order they were loaded, the main window at position 0:
// the MDI children and the virtual operator panel. Windows join when created and drop out when
// destroyed. The menus open windows through openers that each window kind registers; an entry
// stays disabled until its opener exists.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace vantrel {

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    // Creates a window's widget; its constructor is the window's load handler.
    using WindowFactory = std::function<QWidget*()>;
    // Shows a modal window (a wizard) and returns when it closes.
    using DialogRunner = std::function<void()>;

    WindowRegistry(QWidget* mainWindow, QMdiArea* area, QObject* parent = nullptr);

    void setWindowOpener(const QString& form, WindowFactory factory);
    void setDialogOpener(const QString& form, DialogRunner runner);
    bool hasOpener(const QString& form) const;

    // Registration. An MDI child is registered by its sub-window, which carries its caption.
    QMdiSubWindow* addChild(QWidget* widget);
    // A child that placed itself in the area (the tips window).
    void addSubWindow(QMdiSubWindow* sub);
    // A modeless window owned by the main window but outside it.
    void addOwned(QWidget* window);

    int count() const { return static_cast<int>(windows_.size()); }
    QWidget* at(int position) const;
    QString caption(int position) const;

    // The position of the last loaded window whose caption is exactly the text; the main window
    // is never matched; 0 when none is.
    int FindFormByCaption(const QString& caption) const;

    // Single window: created as an MDI child when not open, shown (restored when minimised), then
    // focused unless told not.
    QWidget* showSingle(const QString& form, bool focus = true);
    // Numbered window: focuses the window with this caption; otherwise sets the argument to the
    // number and creates a new one, whose load handler reads it, and focuses that.
    QWidget* showNumbered(const QString& form, const QString& caption, std::uint8_t number,
                          std::uint8_t& formArgument);
    // The one instance of a window owned by the main window but not inside it.
    QWidget* showOwned(const QString& form);
    // A window made by its caller (a Compare window with a plan): a new MDI child, shown and
    // focused as a single window is.
    QMdiSubWindow* showChild(QWidget* widget);
    // A modal window without owner; false when it has no opener.
    bool runDialog(const QString& form);

    // Brings the window forward and gives it the keyboard: a child of the work area, restored
    // when minimised, on the control that last had it there, else on its first Tab stop.
    void focus(QWidget* window);

    // From the last window down to position 1.
    void minimizeAll();
    void restoreAll();
    void closeAll();

signals:
    void openersChanged();

private:
    void add(QWidget* window);
    // Registers a new child, shows it and keeps its opening place inside the area.
    QMdiSubWindow* openChild(QWidget* widget);

    QMdiArea* area_;
    std::vector<QPointer<QWidget>> windows_;
    QHash<QString, WindowFactory> factories_;
    QHash<QString, DialogRunner> dialogs_;
    QHash<QString, QPointer<QWidget>> singles_;
};

}  // namespace vantrel
