// Every block window's table, one function per window kind.
#pragma once

#include "blocks/BlockTable.h"

#include <vector>

namespace vantrel::blocks {

const WindowSpec& analogInputsWindow();
const WindowSpec& digitalInputsWindow();
const WindowSpec& frequencyInputWindow();
const WindowSpec& faultLogWindow();
const WindowSpec& timerWindow();
const WindowSpec& dateTimeWindow();
const WindowSpec& minMaxWindow();

// Every window kind whose table exists; the program registers an opener for each.
const std::vector<const WindowSpec*>& allWindowSpecs();

}  // namespace vantrel::blocks
