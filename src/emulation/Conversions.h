// How the block models turn their arithmetic back into 32-bit parameter values. Sums and
// differences are formed in 64 bits and saturate when stored; a scaled result is compared with
// its limits first, so only a value known to fit is ever converted to an integer.
#pragma once

#include <cstdint>
#include <optional>

namespace vantrel {

// The value stored for a 64-bit result: itself, or the nearest end of the 32-bit range.
std::int32_t saturateToInt32(std::int64_t value);

enum class Conversion {
    TruncateTowardZero,  // 12.9 stores 12, -12.9 stores -12
    HalfToEven,          // 12.5 stores 12, 13.5 stores 14
};

// A scaled result limited to min and max: above max stores max exactly, below min stores min
// exactly, and a value between them is converted as named. None only for a result that is not a
// number at all (no model can produce one from whole-number inputs).
std::optional<std::int32_t> limitedTo(double x, std::int32_t min, std::int32_t max, Conversion conversion);

}  // namespace vantrel
