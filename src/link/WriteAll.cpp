#include "link/WriteAll.h"

namespace vantrel {

bool IsWriteAllTag(const ModelState& state, int tag)
{
    if (tag < 0 || tag > state.ParamsUB || tag >= static_cast<int>(state.Params.size()))
        return false;
    const bool driveClock = tag >= TagClockFirst && tag <= TagClockLast;
    return !driveClock && !IsDriveCommandTag(tag) && !(state.Params[static_cast<std::size_t>(tag)].Attributes & AttrReadOnly);
}

void MarkForWriteAll(ModelState& state, std::uint8_t newState)
{
    for (int tag = 0; tag <= state.ParamsUB; ++tag) {
        if (IsWriteAllTag(state, tag))
            state.Params[static_cast<std::size_t>(tag)].WriteFlag = newState;
    }
    if (newState == WriteFlagQueued)
        state.WritesPending = true;
}

}  // namespace vantrel
