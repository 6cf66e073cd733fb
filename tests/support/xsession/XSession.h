// A private X display with a real window manager, for tests of what only a window manager does:
// frames, maximising, iconifying. Xvfb picks a free display itself; openbox manages it. Both end
// with the session, and with the test process if it dies.
#pragma once

#include <string>
#include <sys/types.h>

namespace vantrel::test {

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // Starts the server, then the window manager, and waits until both are ready. False with
    // the reason, naming the package to install when a program is missing.
    bool start(std::string& error);
    void stop();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string display_;
    std::string scratch_;
};

}  // namespace vantrel::test
