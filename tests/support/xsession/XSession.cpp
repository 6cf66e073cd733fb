#include "support/xsession/XSession.h"

#include "support/xsession/WindowManagerSync.h"

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::test {
namespace {

using Clock = std::chrono::steady_clock;

// A busy machine may keep a window manager starting for several seconds (kwin_x11 most).
constexpr std::chrono::seconds kReadyTimeout{30};

struct ManagerProgram {
    WindowManager wm;
    const char* program;
    const char* package;
};

constexpr ManagerProgram kManagers[] = {
    {WindowManager::Openbox, "openbox", "openbox"},
    {WindowManager::Xfwm4, "xfwm4", "xfwm4"},
    {WindowManager::KWin, "kwin_x11", "kwin-x11"},
    {WindowManager::Metacity, "metacity", "metacity"},
};

const ManagerProgram& entryOf(WindowManager wm)
{
    return *std::find_if(std::begin(kManagers), std::end(kManagers),
                         [wm](const ManagerProgram& m) { return m.wm == wm; });
}

WindowManager g_sessionManager = WindowManager::Openbox;

struct Child {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> env;  // set in the child
    std::vector<std::string> unset;                        // removed in the child
    int outFd = -1;                                        // stdout, else /dev/null
};

// Runs the child's program; it gets SIGTERM when this process dies, so a crashed test leaves no
// server behind.
pid_t spawn(const Child& child)
{
    std::vector<char*> args;
    for (const std::string& a : child.argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(child.outFd >= 0 ? child.outFd : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::dup2(null, STDIN_FILENO);
    for (const std::string& name : child.unset)
        ::unsetenv(name.c_str());
    for (const auto& [name, value] : child.env)
        ::setenv(name.c_str(), value.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// True while the child runs; when it has ended, its status goes to status.
bool running(pid_t pid, int& status)
{
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

std::string missing(const char* program, const char* package)
{
    return std::string(program) + " cannot be started: install the package " + package +
           " (./scripts/test installs it)";
}

std::string ended(const char* program, const char* package, int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 127 ? missing(program, package)
                                                            : std::string(program) + " ended before it was ready";
}

void end(pid_t& pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// Starts the child with the write end of a pipe as fdArgument's value (a program that writes one
// line there once it is ready: Xvfb's display number, the bus's address) and reads that line.
// False with the reason when the child ends first or takes too long; pid is then -1.
bool startAndReadLine(Child child, const std::string& fdArgument, const char* program, const char* package,
                      pid_t& pid, std::string& line, std::string& error)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The write end must survive exec in the child: pass a copy without close-on-exec.
    const int childFd = ::dup(pipeFds[1]);
    for (std::string& a : child.argv)
        if (a == fdArgument)
            a = std::to_string(childFd);
        else if (a.ends_with("=" + fdArgument))
            a = a.substr(0, a.size() - fdArgument.size()) + std::to_string(childFd);
    pid = spawn(child);
    ::close(childFd);
    ::close(pipeFds[1]);

    std::string text;
    const auto deadline = Clock::now() + kReadyTimeout;
    int status = 0;
    bool ok = true;
    while (text.find('\n') == std::string::npos) {
        if (!running(pid, status)) {
            pid = -1;
            error = ended(program, package, status);
            ok = false;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            error = std::string(program) + " was not ready within " + std::to_string(kReadyTimeout.count()) + " s";
            end(pid);
            ok = false;
            break;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
            char buffer[256];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    line = text.substr(0, text.find('\n'));
    return ok;
}

}  // namespace

std::optional<WindowManager> windowManagerNamed(std::string_view program)
{
    for (const ManagerProgram& m : kManagers)
        if (program == m.program)
            return m.wm;
    return std::nullopt;
}

const char* programOf(WindowManager wm)
{
    return entryOf(wm).program;
}

WindowManager sessionWindowManager()
{
    return g_sessionManager;
}

void setSessionWindowManager(WindowManager wm)
{
    g_sessionManager = wm;
}

XSession::~XSession()
{
    stop();
}

bool XSession::start(WindowManager wm, std::string& error)
{
    std::string number;
    if (!startAndReadLine(Child{{"Xvfb", "-displayfd", "FD", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {}, {}, -1},
                          "FD", "Xvfb", "xvfb", server_, number, error))
        return false;
    display_ = ":" + number;

    char scratch[] = "/tmp/vantrel-xsession-XXXXXX";
    if (!::mkdtemp(scratch)) {
        error = std::string("mkdtemp: ") + std::strerror(errno);
        stop();
        return false;
    }
    scratch_ = scratch;
    if (!startBus(error) || !startWindowManager(wm, error)) {
        stop();
        return false;
    }
    return true;
}

// A session bus of the session's own, as a desktop session starts one before its window manager:
// xfwm4, kwin_x11 and metacity read their settings and offer their services there.
bool XSession::startBus(std::string& error)
{
    // The services the bus starts (xfconfd for xfwm4) write the session's folder too, not the
    // test's, which the test removes as it ends.
    return startAndReadLine(Child{{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=FD"},
                                  privateFolders(),
                                  {},
                                  -1},
                            "FD", "dbus-daemon", "dbus-daemon", bus_, busAddress_, error);
}

std::vector<std::pair<std::string, std::string>> XSession::privateFolders() const
{
    const std::filesystem::path scratch(scratch_);
    return {{"XDG_CONFIG_HOME", (scratch / "config").string()}, {"XDG_CACHE_HOME", (scratch / "cache").string()}};
}

bool XSession::startWindowManager(WindowManager wm, std::string& error)
{
    const ManagerProgram& entry = entryOf(wm);
    // The window manager's settings live in the session's own folder, written here where the
    // defaults differ from what the tests ask for.
    const std::filesystem::path config = std::filesystem::path(scratch_) / "config";
    std::filesystem::create_directories(config);
    Child child{.argv = {},
                .env = privateFolders(),
                .unset = {"SESSION_MANAGER", "WAYLAND_DISPLAY"},
                .outFd = -1};
    child.env.emplace_back("DISPLAY", display_);
    child.env.emplace_back("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    switch (wm) {
    case WindowManager::Openbox: child.argv = {"openbox", "--sm-disable"}; break;
    case WindowManager::Xfwm4: child.argv = {"xfwm4", "--compositor=off"}; break;
    case WindowManager::KWin:
        std::ofstream(config / "kwinrc") << "[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n\n"
                                            "[Compositing]\nEnabled=false\n";
        child.argv = {"kwin_x11", "--no-kactivities"};
        child.env.emplace_back("KWIN_COMPOSE", "N");
        child.env.emplace_back("QT_QPA_PLATFORM", "xcb");
        break;
    case WindowManager::Metacity: child.argv = {"metacity", "--sm-disable", "--no-composite"}; break;
    }
    manager_ = spawn(child);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> c(xcb_connect(display_.c_str(), nullptr),
                                                                    &xcb_disconnect);
    if (xcb_connection_has_error(c.get())) {
        error = "cannot connect to the display " + display_;
        return false;
    }
    const auto deadline = Clock::now() + kReadyTimeout;
    int status = 0;
    while (!wm::managesTheScreen(c.get())) {
        if (!running(manager_, status)) {
            manager_ = -1;
            error = ended(entry.program, entry.package, status);
            return false;
        }
        if (Clock::now() > deadline) {
            error = std::string(entry.program) + " did not take the screen within " +
                    std::to_string(kReadyTimeout.count()) + " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!wm::waitForWindowManager(c.get(), deadline)) {
        error = std::string(entry.program) + " took the screen but managed no window within " +
                std::to_string(kReadyTimeout.count()) + " s";
        return false;
    }
    return true;
}

void XSession::stop()
{
    end(manager_);
    end(bus_);
    end(server_);
    if (!scratch_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        scratch_.clear();
    }
}

}  // namespace vantrel::test
