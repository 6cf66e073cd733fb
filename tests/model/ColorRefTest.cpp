// The colour table's byte order: red is the lowest byte, blue the third.
#include "model/ColorRef.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ColorRef, PacksRedLowAndBlueHigh)
{
    struct Case { Rgb rgb; std::int32_t colorRef; };
    const Case cases[] = {
        {{255, 0, 0}, 0x0000FF},    // red: the default ICR-Read Only colour
        {{0, 0, 255}, 0xFF0000},    // blue: the default Linked Destination colour
        {{0, 255, 0}, 0x00FF00},
        {{127, 127, 127}, 0x7F7F7F},
        {{0x12, 0x34, 0x56}, 0x563412},
        {{0, 0, 0}, 0},
        {{255, 255, 255}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorRefFromRgb(c.rgb), c.colorRef) << c.colorRef;
        EXPECT_EQ(rgbFromColorRef(c.colorRef), c.rgb) << c.colorRef;
    }
}

TEST(ColorRef, IgnoresTheTopByte)
{
    EXPECT_EQ(rgbFromColorRef(static_cast<std::int32_t>(0xFF563412u)), (Rgb{0x12, 0x34, 0x56}));
}

}  // namespace
}  // namespace vantrel
