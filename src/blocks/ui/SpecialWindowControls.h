// The controls some block windows add to the frame: the fault log's history box and its Clear
// Fault button, the Date/Time window's clock texts and its Set to System button. Each follows
// the frame's refresh.
#pragma once

#include "blocks/DriveClock.h"

#include <QDateTime>

#include <functional>

namespace vantrel::blocks {

class BlockWindow;

using SystemClock = std::function<QDateTime()>;

void addFaultLogControls(BlockWindow& window, const DateTimeText& texts);
void addDateTimeControls(BlockWindow& window, const DateTimeText& texts, SystemClock clock);

}  // namespace vantrel::blocks
