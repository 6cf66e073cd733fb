// Tells the main window how to run the setup wizards: each opener shows its wizard modally over
// the main window and returns when it closes.
#pragma once

namespace vantrel {

class HelpSeam;
class MainWindow;
class ParameterModel;

void registerWizards(MainWindow& window, ParameterModel& model, HelpSeam& help);

}  // namespace vantrel
