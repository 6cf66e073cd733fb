// Tells the main window how to open the Compare window (Tools > Compare...). The window asks for
// the file to compare with once it is on screen.
#pragma once

#include "compare/ui/FormCompare.h"

namespace vantrel {

class HelpSeam;
class MainWindow;
class OnlineController;
class ParameterModel;

void registerCompareWindow(MainWindow& window, ParameterModel& model, OnlineController* online, HelpSeam& help,
                           compare::CompareWindowHooks hooks);

}  // namespace vantrel
