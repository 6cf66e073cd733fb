// A private X display with a real window manager, for tests of what only a window manager does:
// frames, maximising, iconifying. Xvfb picks a free display itself; the window manager of one of
// the common Linux desktops manages it, in a D-Bus session bus of its own as in a desktop
// session. All of them end with the session, and with the test process if it dies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vantrel::test {

// The window managers the tests run under, each as its desktop starts it: openbox; xfwm4
// (XFCE) without its compositor; kwin_x11 (KDE Plasma) with its Breeze decoration and without
// compositing; metacity (GNOME Flashback) without its compositor.
enum class WindowManager { Openbox, Xfwm4, KWin, Metacity };

// By the name of its program ("openbox", "xfwm4", "kwin_x11", "metacity").
std::optional<WindowManager> windowManagerNamed(std::string_view program);
const char* programOf(WindowManager wm);

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server, the session bus and then the window manager, and waits until the window
    // manager manages the screen and answers requests. False with the reason, naming the package
    // to install when a program is missing.
    bool start(WindowManager wm, std::string& error);
    void stop();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    bool startBus(std::string& error);
    bool startWindowManager(WindowManager wm, std::string& error);
    // The session's own settings and cache folders, for the window manager and what it starts.
    std::vector<std::pair<std::string, std::string>> privateFolders() const;

    pid_t server_ = -1;
    pid_t bus_ = -1;
    pid_t manager_ = -1;
    std::string display_;
    std::string busAddress_;
    std::string scratch_;
};

// The window manager of the test process's session (XSessionTestMain).
WindowManager sessionWindowManager();
void setSessionWindowManager(WindowManager wm);

}  // namespace vantrel::test
