/*
 * Converts twip layouts to pixels and makes the dialog font.
 */
#include "shell/DialogLayout.h"

#include "shell/Settings.h"

#include <QStringList>

namespace vantrel {

QRect twips(int left, int top, int width, int height)
{
    // Each of the four values is converted on its own.
    return {pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width), pixelsFromTwips(height)};
}

QFont dialogFont(QFont base)
{
    // Families in order of preference: Arial is used only when Liberation Sans is missing.
    base.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    base.setPointSize(8);
    return base;
}

}  // namespace vantrel
