// The whole program in this process, through the same entry function as main(): offscreen, in a
// private home, with the generated Presets.fil and vantrel.chm beside the executable, a stored
// port (so no dialog waits) and a parameter file with a blank in its path on the command line.
#include "app/Program.h"

#include "shell/MainWindow.h"
#include "support/TempHome.h"

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

std::filesystem::path executableDir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

TEST(Program, OpensTheCommandLineFileOfflineAndStoresItsSettingsOnExit)
{
    TemporaryHome home;
    const std::filesystem::path store = home.config() / "Vantrel" / "Vantrel.ini";
    std::filesystem::create_directories(store.parent_path());
    std::ofstream(store) << "[Options]\nCommPort=5\n";

    // Presets.fil is a parameter file like any other.
    const std::filesystem::path file = home.base() / "my drive.Qel";
    std::filesystem::copy_file(executableDir() / "Presets.fil", file);

    // A shell split the quoted path at its blank; the program joins it again and drops the quotes.
    const std::string program = (executableDir() / "program_tests").string();
    const std::string firstHalf = "\"" + (home.base() / "my").string();
    const std::string secondHalf = "drive.Qel\"";
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(firstHalf.c_str()),
                            const_cast<char*>(secondHalf.c_str()), nullptr};
    int argc = 3;

    struct Seen {
        bool ready = false;
        bool visible = false;
        QString title;
        QString comStatus;
        bool tipsOpen = false;
        bool tickRunning = false;
        bool blockWindowOpens = false;
    } seen;
    ProgramHooks hooks;
    hooks.ready = [&seen](MainWindow& window) {
        seen.ready = true;
        seen.visible = window.isVisible();
        seen.title = window.windowTitle();
        seen.comStatus = window.panel(1)->text();
        seen.tipsOpen = window.windows().FindFormByCaption(QStringLiteral("Getting Started")) > 0;
        seen.tickRunning = window.emulationTimer()->isActive();
        // The block windows are registered: an input window opens from its menu entry.
        window.action(QStringLiteral("mnuBlockAnalogInput(1)"))->trigger();
        seen.blockWindowOpens = window.windows().FindFormByCaption(QStringLiteral("Analog Input 1")) > 0;
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    };

    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);
    ASSERT_TRUE(seen.ready);
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(seen.title, QStringLiteral("Vantrel - [my drive.Qel]"));
    EXPECT_EQ(seen.comStatus, QStringLiteral("OffLine"));
    EXPECT_TRUE(seen.tipsOpen);
    EXPECT_TRUE(seen.tickRunning);
    EXPECT_TRUE(seen.blockWindowOpens);

    // Written at the exit: the default place of a first start, 15 twips to the pixel.
    QSettings settings(QString::fromStdString(store.string()), QSettings::IniFormat);
    EXPECT_EQ(settings.value("Options/CommPort").toString(), "5");
    EXPECT_EQ(settings.value("Options/Show Tips at Startup").toString(), "True");
    EXPECT_EQ(settings.value("Startup/Top").toString(), "105");
    EXPECT_EQ(settings.value("Startup/Left").toString(), "150");
    EXPECT_EQ(settings.value("Startup/Width").toString(), "10995");
    EXPECT_EQ(settings.value("Startup/Height").toString(), "7005");
    EXPECT_EQ(settings.value("Startup/WindowState").toString(), "0");
    EXPECT_EQ(settings.value("Colors/ICR-RW").toString(), "65280");
    // The association was written at the start.
    EXPECT_TRUE(std::filesystem::exists(home.data() / "applications" / "vantrel.desktop"));
}

}  // namespace
}  // namespace vantrel::test
