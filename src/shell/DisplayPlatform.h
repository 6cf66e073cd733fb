// Which display system the program runs on. Its window rules (which window stays above which,
// where help opens, no minimise on fixed windows, the keyboard back to the window that opened a
// dialog) rest on X11: a Wayland client cannot place its windows, and Qt draws its own title
// bars there. Where the session offers X11 beside Wayland (XWayland, which GNOME and KDE start),
// the program asks Qt for X11 first; a platform the user names stays the user's choice.
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

namespace vantrel {

// The platform to ask Qt for, or empty when Qt's own choice stands: the user named one
// (QT_QPA_PLATFORM, or -platform among the arguments) or the session has no X11 display.
// "xcb;wayland": should the X11 display not answer, Qt still tries Wayland.
QByteArray preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& display,
                             const QList<QByteArray>& arguments);

// The command line for the application object: the program's own, with "-platform" and the
// preferred platform added when there is one. The process environment is left as it is, so
// programs started from this one make their own choice.
class PlatformArguments {
public:
    PlatformArguments(int argc, char** argv);
    PlatformArguments(const PlatformArguments&) = delete;
    PlatformArguments& operator=(const PlatformArguments&) = delete;

    // Both live as long as this object; QApplication keeps them.
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    QList<QByteArray> arguments_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

}  // namespace vantrel
