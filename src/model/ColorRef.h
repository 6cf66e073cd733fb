// Colours as the settings store and the colour table keep them: 0x00BBGGRR, red in the lowest
// byte. Only these two functions pack and unpack that order, so red and blue never swap.
#pragma once

#include <cstdint>

namespace vantrel {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;

    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::int32_t kColorRefMax = 0xFFFFFF;

constexpr std::int32_t colorRefFromRgb(Rgb c)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(c.blue & 0xFF) << 16) |
                                     (static_cast<std::uint32_t>(c.green & 0xFF) << 8) |
                                     static_cast<std::uint32_t>(c.red & 0xFF));
}

// The top byte is not part of the colour and is ignored.
constexpr Rgb rgbFromColorRef(std::int32_t colorRef)
{
    const auto v = static_cast<std::uint32_t>(colorRef);
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

}  // namespace vantrel
