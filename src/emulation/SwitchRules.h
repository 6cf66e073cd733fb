// The switching rules shared by the block models and the block windows that draw the same
// switches: the two-level on/off rule of the digital-mode output and the relays, and the
// threshold comparator, whose state the caller keeps (the emulation one per threshold block,
// each Threshold window one of its own).
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel {

// What the levels say about v: ON, OFF, or nothing (v lies between them and the state stays).
// With On above Off, v >= On is ON and v <= Off is OFF; otherwise the sense reverses: v >= Off
// is OFF and v <= On is ON, so with equal levels L, v >= L is OFF and v < L is ON.
std::optional<bool> twoLevelDecision(std::int64_t v, std::int32_t onValue, std::int32_t offValue);

enum class ComparatorChange { None, TurnedOn, TurnedOff };

// One step of the threshold comparator on |input|, with the state kept by the caller: OFF turns
// ON above threshold + hysteresis, ON turns OFF at or below threshold - hysteresis. The state at
// entry picks the one test that applies, so a step changes the state at most once; with a
// hysteresis above the threshold an ON comparator stays ON until the levels change.
ComparatorChange thresholdComparatorStep(bool& on, std::int32_t input, std::int32_t threshold,
                                         std::int32_t hysteresis);

}  // namespace vantrel
