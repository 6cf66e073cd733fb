// The fixed-size dialogs as a Wayland client (QT_QPA_PLATFORM=wayland) of weston, started by the
// test on a socket of its own (headless: no screen, the protocol whole). Qt draws the title bar
// itself there, with Maximise and Minimise buttons whatever the window asks; weston ends a client
// whose window does not take the size of a maximised state it acknowledged. Each dialog is asked
// to maximise as Qt's own Maximise button asks (the window's state toggled), and to go full
// screen: the program stays connected and the dialog comes back at its own size.
#include "shell/WindowCatalogue.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSet>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantrel::test {
namespace {

constexpr int kWaitMs = 10000;

// Shown by the compositor, in the given state, at the size the dialog fixed for itself.
bool settled(const QWidget& dialog, Qt::WindowStates state, const QSize& size)
{
    const QWindow* window = dialog.windowHandle();
    return window && window->isExposed() && (window->windowStates() & ~Qt::WindowActive) == state &&
           dialog.size() == size && window->size() == size;
}

TEST(WaylandFixedWindows, SurviveAMaximiseAndAFullScreenRequest)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QSet<QString> kinds;
    int dialogs = 0;
    for (const CatalogueWindow& entry : windowCatalogue()) {
        const QString kind = entry.name.section(u',', 0, 0);
        if (kinds.contains(kind))
            continue;
        kinds.insert(kind);
        WindowContext context;
        const std::unique_ptr<QWidget> window = entry.open(context);
        if (!qobject_cast<QDialog*>(window.get()))
            continue;
        SCOPED_TRACE(entry.name.toStdString());
        ++dialogs;
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->windowHandle() && window->windowHandle()->isExposed(); },
                                    kWaitMs));
        const QSize size = window->size();
        for (const Qt::WindowState asked : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
            SCOPED_TRACE(asked == Qt::WindowMaximized ? "maximise" : "full screen");
            // What the title bar's button does: the window's state toggled.
            window->windowHandle()->setWindowStates(window->windowHandle()->windowStates() ^ asked);
            // The compositor answers; the dialog is back in normal state at its size.
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowHandle()->windowStates() & asked; }, 2000) ||
                        settled(*window, Qt::WindowNoState, size));
            EXPECT_TRUE(QTest::qWaitFor([&] { return settled(*window, Qt::WindowNoState, size); }, kWaitMs))
                << window->width() << 'x' << window->height() << " in state "
                << int(window->windowHandle()->windowStates());
        }
        window->close();
    }
    EXPECT_GE(dialogs, 11);
}

}  // namespace
}  // namespace vantrel::test

// Starts weston on a socket of the test's own before the QApplication, which connects to it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vantrel-wayland-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    for (const char* sub : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base / sub);
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("HOME", (base / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);
    const std::string socket = "vantrel-test-" + std::to_string(::getpid());

    const pid_t parent = ::getpid();
    const pid_t weston = ::fork();
    if (weston == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(126);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        const std::string socketArgument = "--socket=" + socket;
        const std::string log = "--log=" + (base / "weston.log").string();
        ::execlp("weston", "weston", "--backend=headless-backend.so", "--no-config", "--idle-time=0",
                 socketArgument.c_str(), log.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Weston takes clients once its socket listens: the file is there a moment before (bound, not
    // yet listening), and a client that connects then is refused and ends the test's program.
    const std::filesystem::path socketPath = base / "runtime" / socket;
    const auto listening = [&socketPath] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socketPath.string();
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::copy(path.begin(), path.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    int status = 0;
    for (int i = 0; i < 3000 && !listening(); ++i) {
        if (::waitpid(weston, &status, WNOHANG) == weston) {
            std::cerr << (WIFEXITED(status) && WEXITSTATUS(status) == 127
                              ? "weston cannot be started: install the package weston (./scripts/test installs it)\n"
                              : "weston ended before it took clients\n");
            std::filesystem::remove_all(base);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("WAYLAND_DISPLAY", socket.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    ::unsetenv("DISPLAY");

    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    ::kill(weston, SIGTERM);
    ::waitpid(weston, &status, 0);
    std::filesystem::remove_all(base);
    return result;
}
