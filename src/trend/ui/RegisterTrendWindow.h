// Tools > Trend... and "Add to Trend" of every value box: one Trend window in the work area,
// sampled at the main window's tick.
#pragma once

#include "trend/ui/FormTrend.h"

#include <functional>

namespace vantrel {

class HelpSeam;
class MainWindow;
class ParameterModel;

// environment: what each new window gets (tests give a settings file and a file chooser);
// the program's defaults when none.
void registerTrendWindow(MainWindow& window, ParameterModel& model, HelpSeam& help,
                         std::function<TrendEnvironment()> environment = {});

// The open Trend window, opened first when it is not (focus: it takes the keyboard).
FormTrend* showTrendWindow(MainWindow& window, bool focus = true);

}  // namespace vantrel
