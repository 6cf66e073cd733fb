#include "link/WriteAll.h"

namespace vantrel {

WriteAllSkip WriteAllSkipOf(const ModelState& state, int tag)
{
    if (tag < 0 || tag > state.ParamsUB || tag >= static_cast<int>(state.Params.size()))
        return WriteAllSkip::NotInTable;
    if (tag >= TagClockFirst && tag <= TagClockLast)
        return WriteAllSkip::DriveClock;
    if (IsDriveCommandTag(tag))
        return WriteAllSkip::DriveCommand;
    if (state.Params[static_cast<std::size_t>(tag)].Attributes & AttrReadOnly)
        return WriteAllSkip::ReadOnly;
    return WriteAllSkip::None;
}

bool IsWriteAllTag(const ModelState& state, int tag) { return WriteAllSkipOf(state, tag) == WriteAllSkip::None; }

void MarkForWriteAll(ModelState& state, std::uint8_t newState)
{
    for (int tag = 0; tag <= state.ParamsUB; ++tag) {
        if (IsWriteAllTag(state, tag)) {
            state.Params[static_cast<std::size_t>(tag)].WriteFlag = newState;
            if (newState == WriteFlagQueued)
                state.Origins.stamp(tag);
        }
    }
    if (newState == WriteFlagQueued)
        state.WritesPending = true;
}

}  // namespace vantrel
