#include "emulation/Conversions.h"

#include "model/ValueText.h"

#include <cmath>
#include <limits>

namespace vantrel {

std::int32_t saturateToInt32(std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < low ? low : value > high ? high : value);
}

std::optional<std::int32_t> limitedTo(double x, std::int32_t min, std::int32_t max, Conversion conversion)
{
    // Max is tested first, so a destination whose Min lies above its Max stores one of the two
    // and never reaches the conversion.
    if (x > max)
        return max;
    if (x < min)
        return min;
    if (!(x >= min && x <= max))
        return std::nullopt;
    // Both ends are whole numbers, so a value between them stays between them once whole.
    const double whole = conversion == Conversion::HalfToEven ? roundHalfToEven(x) : std::trunc(x);
    return static_cast<std::int32_t>(whole);
}

}  // namespace vantrel
