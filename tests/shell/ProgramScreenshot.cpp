// The picture that software centres show of the program: the whole program, started with the
// shipped presets as a parameter file, with two block windows open, drawn offscreen as it draws
// itself. The picture goes into the build tree; mime/screenshot-main.png is a copy of it,
// refreshed by hand when the windows change, and published where the AppStream metadata points.
#include "app/Program.h"

#include "blocks/ui/ValueBox.h"
#include "shell/MainWindow.h"
#include "support/TempHome.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantrel::test {
namespace {

using blocks::ValueBox;

TEST(ProgramScreenshot, TheMainWindowWithAFileAndTwoBlockWindowsOpen)
{
    TemporaryHome home;
    const std::filesystem::path store = home.config() / "Vantrel" / "Vantrel.ini";
    std::filesystem::create_directories(store.parent_path());
    // A stored port, so no dialog waits.
    std::ofstream(store) << "[Options]\nCommPort=5\n";
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path file = home.base() / "Line 4 winder.Qel";
    std::filesystem::copy_file(self.parent_path() / "Presets.fil", file);

    const std::string program = self.string();
    const std::string path = file.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    int argc = 2;

    QImage picture;
    int opened = 0;
    bool filled = false;
    ProgramHooks hooks;
    hooks.ready = [&](MainWindow& window) {
        for (QMdiSubWindow* sub : window.mdiArea()->subWindowList())
            sub->close();
        window.resize(1000, 620);
        for (const char* entry : {"mnuBlockAccelDecel", "mnuBlockSetpointS"})
            window.action(QString::fromLatin1(entry))->trigger();
        const QList<QMdiSubWindow*> open = window.mdiArea()->subWindowList();
        opened = static_cast<int>(open.size());
        if (opened == 2) {
            open[0]->move(8, 8);
            open[1]->move(window.mdiArea()->width() - open[1]->width() - 8, 150);
        }
        // The windows fill in their values on their first refresh.
        const QList<ValueBox*> boxes = window.mdiArea()->findChildren<ValueBox*>();
        filled = !boxes.isEmpty() && QTest::qWaitFor([&] {
            return std::all_of(boxes.begin(), boxes.end(), [](const ValueBox* b) { return !b->text().isEmpty(); });
        }, 5000);
        picture = window.grab().toImage();
        QTimer::singleShot(0, &window, [&window] { window.close(); });
    };
    EXPECT_EQ(runProgram(argc, argv.data(), hooks), 0);

    ASSERT_EQ(opened, 2);
    EXPECT_TRUE(filled) << "the block windows show no values";
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/program-main.png")));
}

}  // namespace
}  // namespace vantrel::test
