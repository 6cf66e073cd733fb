// Tells the main window how to open the operator tools: the I/O simulator and the virtual
// operator panel. Each window is created when its Tools entry is chosen.
#pragma once

namespace vantrel {

class HelpSeam;
class MainWindow;
class ParameterModel;

void registerOperatorTools(MainWindow& window, ParameterModel& model, HelpSeam& help);

}  // namespace vantrel
