// The colour table's 0x00BBGGRR values as QColor, for every window that paints with them.
#pragma once

#include "model/ColorRef.h"

#include <QColor>

namespace vantrel {

inline QColor qColorFromColorRef(std::int32_t colorRef)
{
    const Rgb c = rgbFromColorRef(colorRef);
    return QColor(c.red, c.green, c.blue);
}

inline std::int32_t colorRefFromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return colorRefFromRgb({rgb.red(), rgb.green(), rgb.blue()});
}

}  // namespace vantrel
