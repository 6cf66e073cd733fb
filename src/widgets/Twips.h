// Window geometry is designed and stored in twips; the screen works in pixels, 15 twips each.
#pragma once

namespace vantrel {

inline constexpr int kTwipsPerPixel = 15;
int pixelsFromTwips(double twips);  // rounded to the nearest pixel
int twipsFromPixels(int pixels);

}  // namespace vantrel
