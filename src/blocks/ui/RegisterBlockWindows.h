// Tells the main window how to open every block window whose table exists. Nothing is built
// here: each window is created when its menu entry is chosen.
#pragma once

namespace vantrel {

class HelpSeam;
class MainWindow;
class ParameterModel;

void registerBlockWindows(MainWindow& window, ParameterModel& model, HelpSeam& help);

}  // namespace vantrel
