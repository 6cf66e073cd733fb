// Tells the main window how to open every block window whose table exists. Nothing is built
// here: each window is created when its menu entry is chosen.
#pragma once

#include <QDateTime>
#include <QLocale>

#include <functional>
#include <memory>

namespace vantrel {

namespace blocks {
class CustomSlotStore;
}
class HelpSeam;
class MainWindow;
class ParameterModel;

// What the windows read from the desktop: the user's formats, the PC clock and the settings
// store of the Custom window (the per-user store when none is given). Tests pin all three.
struct BlockWindowEnvironment {
    QLocale locale = QLocale::system();
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<std::unique_ptr<blocks::CustomSlotStore>()> customStore;
};

void registerBlockWindows(MainWindow& window, ParameterModel& model, HelpSeam& help,
                          BlockWindowEnvironment environment = {});

}  // namespace vantrel
