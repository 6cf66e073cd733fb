/*
 * Implements the two shared switching rules: a stateless decision from an on level and an off
 * level, and a one-step comparator that updates the caller's on/off flag in place and reports
 * which way it moved, if at all.
 */
#include "emulation/SwitchRules.h"

namespace vantrel {

std::optional<bool> twoLevelDecision(std::int64_t v, std::int32_t onValue, std::int32_t offValue)
{
    if (onValue > offValue) {
        if (v >= onValue)
            return true;
        if (v <= offValue)
            return false;
        return std::nullopt;
    }
    if (v >= offValue)
        return false;
    if (v <= onValue)
        return true;
    return std::nullopt;
}

ComparatorChange thresholdComparatorStep(bool& on, std::int32_t input, std::int32_t threshold,
                                         std::int32_t hysteresis)
{
    // The magnitude and both levels are taken in 64 bits, so negating the lowest 32-bit input and
    // forming threshold plus or minus hysteresis cannot overflow.
    const std::int64_t x = input < 0 ? -static_cast<std::int64_t>(input) : input;
    const std::int64_t t = threshold;
    const std::int64_t h = hysteresis;
    // With threshold 100 and hysteresis 10, an OFF comparator turns ON at 111 and an ON one turns
    // OFF at 90 or below.
    if (!on && x > t + h) {
        on = true;
        return ComparatorChange::TurnedOn;
    }
    if (on && x <= t - h) {
        on = false;
        return ComparatorChange::TurnedOff;
    }
    return ComparatorChange::None;
}

}  // namespace vantrel
