// main() for tests that need a real X display with a window manager: starts a private Xvfb and
// the window manager before the QApplication, on the xcb platform, with private home and XDG
// folders. The window manager is openbox, or the one VANTREL_TEST_WINDOW_MANAGER names by its
// program (xfwm4, kwin_x11, metacity). A missing server or window manager fails the run, naming
// the package; it never skips.
#include "support/xsession/XSession.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A test that CTest kills at its timeout still shows what failed before it.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Listing the tests for CTest needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vantrel-xtest-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    for (const char* sub : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base / sub);
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("HOME", (base / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);

    const std::string named = qEnvironmentVariable("VANTREL_TEST_WINDOW_MANAGER", QStringLiteral("openbox")).toStdString();
    const std::optional<vantrel::test::WindowManager> wm = vantrel::test::windowManagerNamed(named);
    if (!wm) {
        std::cerr << "VANTREL_TEST_WINDOW_MANAGER names no window manager the tests know: " << named
                  << " (openbox, xfwm4, kwin_x11, metacity)\n";
        std::filesystem::remove_all(base);
        return 1;
    }
    vantrel::test::setSessionWindowManager(*wm);
    vantrel::test::XSession session;
    std::string error;
    if (!session.start(*wm, error)) {
        std::cerr << "No X display with a window manager: " << error << '\n';
        std::filesystem::remove_all(base);
        return 1;
    }
    ::setenv("DISPLAY", session.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    session.stop();
    std::error_code ignored;  // what a service of the session still writes there is no fault of the test
    std::filesystem::remove_all(base, ignored);
    return result;
}
