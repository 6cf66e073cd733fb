#include "support/xsession/XSession.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace vantrel::test {
namespace {

constexpr int kReadyTimeoutMs = 20000;

// Runs argv with stdout on outFd (or /dev/null) and the given DISPLAY; the child gets SIGTERM
// when this process dies, so a crashed test leaves no server behind.
pid_t spawn(const std::vector<std::string>& argv, int outFd, const std::string& display)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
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
    ::dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::dup2(null, STDIN_FILENO);
    if (!display.empty())
        ::setenv("DISPLAY", display.c_str(), 1);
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

}  // namespace

XSession::~XSession()
{
    stop();
}

bool XSession::start(std::string& error)
{
    // The server writes its display number to the pipe once it accepts connections.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The write end must survive exec in the child: pass a copy without close-on-exec.
    const int childFd = ::dup(pipeFds[1]);
    server_ = spawn({"Xvfb", "-displayfd", std::to_string(childFd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                    -1, {});
    ::close(childFd);
    ::close(pipeFds[1]);

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    int status = 0;
    while (number.find('\n') == std::string::npos) {
        if (!running(server_, status)) {
            server_ = -1;
            ::close(pipeFds[0]);
            error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? missing("Xvfb", "xvfb")
                                                                     : "Xvfb ended before it was ready";
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::close(pipeFds[0]);
            error = "Xvfb did not report its display within 20 s";
            stop();
            return false;
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100))) > 0) {
            char buffer[32];
            const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
            if (n > 0)
                number.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    display_ = ":" + number.substr(0, number.find('\n'));

    // openbox runs its start-up command once it manages the screen.
    char scratch[] = "/tmp/vantrel-xsession-XXXXXX";
    if (!::mkdtemp(scratch)) {
        error = std::string("mkdtemp: ") + std::strerror(errno);
        stop();
        return false;
    }
    scratch_ = scratch;
    const std::string ready = scratch_ + "/ready";
    manager_ = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready}, -1, display_);
    while (!std::filesystem::exists(ready)) {
        if (!running(manager_, status)) {
            manager_ = -1;
            error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? missing("openbox", "openbox")
                                                                     : "openbox ended before it was ready";
            stop();
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            error = "openbox did not start within 20 s";
            stop();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void XSession::stop()
{
    end(manager_);
    end(server_);
    if (!scratch_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        scratch_.clear();
    }
}

}  // namespace vantrel::test
