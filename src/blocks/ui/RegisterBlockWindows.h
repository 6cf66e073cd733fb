// Tells the main window how to open every block window whose table exists. Nothing is built
// here: each window is created when its menu entry is chosen.
#pragma once

#include <QDateTime>
#include <QLocale>

#include <functional>

namespace vantrel {

class HelpSeam;
class MainWindow;
class ParameterModel;

// What the windows read from the desktop: the user's formats and the PC clock. Tests pin both.
struct BlockWindowEnvironment {
    QLocale locale = QLocale::system();
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
};

void registerBlockWindows(MainWindow& window, ParameterModel& model, HelpSeam& help,
                          BlockWindowEnvironment environment = {});

}  // namespace vantrel
