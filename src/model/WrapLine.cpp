/*
 * Cuts the next printed line from a note: whole when it fits, otherwise at the last blank,
 * otherwise hard at the width.
 */
#include "model/WrapLine.h"

namespace vantrel {

WrappedLine WrapLine(QStringView text, int width)
{
    if (text.size() <= width)
        return {text.toString(), text.size()};
    const QStringView head = text.left(width);
    const qsizetype blank = head.lastIndexOf(QLatin1Char(' '));
    // A blank at index 0 gives an empty line that still uses up one character.
    if (blank >= 0)
        return {head.left(blank).toString(), blank + 1};
    const bool blankAfterCut = text[width] == QLatin1Char(' ');
    return {head.toString(), width + (blankAfterCut ? 1 : 0)};
}

}  // namespace vantrel
