// Every block window's table, one function per window kind.
#pragma once

#include "blocks/BlockTable.h"

#include <vector>

namespace vantrel::blocks {

// Each function returns a const reference to one window kind's table. The definitions shown build
// that table once, in a function-local static, and return the same object on each call.
const WindowSpec& analogInputsWindow();
const WindowSpec& digitalInputsWindow();
const WindowSpec& frequencyInputWindow();
const WindowSpec& thresholdsWindow();
const WindowSpec& relayOutputsWindow();
const WindowSpec& analogOutputsWindow();
const WindowSpec& freqDigOutputWindow();
const WindowSpec& setpointsWindow();
const WindowSpec& setpointSumWindow();
const WindowSpec& velocityLoopWindow();
const WindowSpec& zeroSpeedLogicWindow();
const WindowSpec& fieldCrossoverWindow();
const WindowSpec& faultLogWindow();
const WindowSpec& timerWindow();
const WindowSpec& dateTimeWindow();
const WindowSpec& minMaxWindow();
const WindowSpec& startStopLogicWindow();
const WindowSpec& auxillaryWindow();
const WindowSpec& internalLinksWindow();
const WindowSpec& mopWindow();
const WindowSpec& systemWindow();
const WindowSpec& winderSpeedCalculatorWindow();
const WindowSpec& calibrationWindow();
const WindowSpec& diagnosticsWindow();
const WindowSpec& faultLogicWindow();
const WindowSpec& auxPIWindow();
const WindowSpec& accelDecelWindow();
const WindowSpec& currentLoopWindow();
// Each of these 29 functions appears exactly once in allWindowSpecs, in the same order. A new
// window kind needs an entry there as well as a declaration here.
const WindowSpec& fieldLoopWindow();

// Every window kind whose table exists; the program registers an opener for each.
const std::vector<const WindowSpec*>& allWindowSpecs();

}  // namespace vantrel::blocks
