// The Fault Log window's own logic: the names of a fault mask, one history entry as a line, the
// five-line history text, and the drive's clear-fault command; and the layout its table and its
// own controls share.
#pragma once

#include "blocks/DriveClock.h"

#include <QString>

#include <cstdint>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::blocks {

inline constexpr int TagLatchedFault = 304;
// The first tags of the five history entries, most recent first; each entry is eight tags.
inline constexpr int kFaultHistoryEntries[] = {263, 271, 279, 287, 295};
inline constexpr int kFaultHistoryFirst = 263;
inline constexpr int kFaultHistoryLast = 302;

// The window's layout in twips, shared by its table and the controls the frame adds: the rows and
// buttons stand on a panel along the bottom edge, the buttons at the right; the history box above
// is wide enough for an entry of one fault with its weekday, date and time.
inline constexpr int kFaultLogWidth = 6420;
inline constexpr int kFaultLogHeight = 3240;
inline constexpr int kFaultPanelTop = kFaultLogHeight - 1575;
inline constexpr int kFaultButtonLeft = kFaultLogWidth - 1515;

// The names of the set bits 0 to 9, each followed by ", "; "None, " when none of them is set.
QString GetFault(std::int32_t faultCode);
// The entry starting at tag `fault`: its faults, weekday name, ", ", date, ", ", time.
QString GetFaultData(const ParameterModel& model, int fault, const DateTimeText& texts);
// The five entries in order, each line ending in CR LF.
QString FaultHistoryText(const ParameterModel& model, const DateTimeText& texts);

bool ClearFaultEnabled(const ParameterModel& model);
// Online the write of 1 to the clear-fault tag is queued; offline it is only stored.
void ClearFault(ParameterModel& model);

}  // namespace vantrel::blocks
