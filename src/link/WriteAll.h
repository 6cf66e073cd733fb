// Which records a write-all marks: everything up to ParamsUB except read-only tags, the drive
// clock (256-262) and the command tags (406-408, 420). A command tag sent by a write-all would
// make the drive reload its EE, re-initialise, reset or clear its faults unasked.
#pragma once

#include "model/ModelState.h"

#include <cstdint>

namespace vantrel {

// Why a write-all leaves a tag out; None for a tag it sends.
enum class WriteAllSkip { None, NotInTable, DriveClock, DriveCommand, ReadOnly };
WriteAllSkip WriteAllSkipOf(const ModelState& state, int tag);

bool IsWriteAllTag(const ModelState& state, int tag);

// Sets WriteFlag of every write-all tag to newState; queuing (2) also sets WritesPending.
void MarkForWriteAll(ModelState& state, std::uint8_t newState);

}  // namespace vantrel
