// main() for tests that need a real X display with a window manager: starts a private Xvfb and
// openbox before the QApplication, on the xcb platform, with private home and XDG folders. A
// missing server or window manager fails the run, naming the package; it never skips.
#include "support/xsession/XSession.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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

    vantrel::test::XSession session;
    std::string error;
    if (!session.start(error)) {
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
    std::filesystem::remove_all(base);
    return result;
}
