// main() for tests that need a QApplication: the offscreen platform and a private, empty home
// and XDG folders, set before any Qt object exists so no test touches the user's own files.
#include <QApplication>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("vantrel-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(base);
    for (const char* sub : {"home", "config", "data", "runtime"})
        std::filesystem::create_directories(base / sub);
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", (base / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(base);
    return result;
}
