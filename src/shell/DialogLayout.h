// The program's dialogs and child windows are laid out in twips (15 to the pixel) and set in an
// 8 pt face narrow enough for captions sized for it; the desktop's default sans face is wider
// and would clip them.
#pragma once

#include <QFont>
#include <QRect>

namespace vantrel {

// A rectangle given in twips, in pixels.
QRect twips(int left, int top, int width, int height);

// The 8 pt dialog face (Liberation Sans, or Arial), otherwise as the base font.
QFont dialogFont(QFont base);

}  // namespace vantrel
