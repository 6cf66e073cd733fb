/*
 * Twip–pixel conversions at kTwipsPerPixel.
 */
#include "widgets/Twips.h"

#include <cmath>

namespace vantrel {

int pixelsFromTwips(double twips)
{
    // Halves round away from zero: 22.5 twips gives 2 pixels.
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

int twipsFromPixels(int pixels)
{
    return pixels * kTwipsPerPixel;
}

}  // namespace vantrel
