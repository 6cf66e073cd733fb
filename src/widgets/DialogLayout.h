// The program's dialogs and child windows are laid out in twips (15 to the pixel) and set in an
// 8 pt face narrow enough for captions sized for it; the desktop's default sans face is wider
// and would clip them.
#pragma once

#include <QFont>
#include <QRect>

#include <initializer_list>

class QAbstractButton;
class QGroupBox;
class QShowEvent;
class QWidget;

namespace vantrel {

// A rectangle given in twips, in pixels.
QRect twips(int left, int top, int width, int height);

// From a dialog's showEvent: centres it on its screen as it opens. A show the window system sends
// (the dialog coming back from a minimise) leaves it where it was.
void centreOnScreenAsItOpens(QWidget& dialog, const QShowEvent& event);

// The 8 pt dialog face (Liberation Sans, or Arial), otherwise as the base font.
QFont dialogFont(QFont base);

// The height a button takes: the design's, or more where the style's mark (an option button's
// circle, a check box's square) or the caption's font with the room the style keeps around it (a
// push button's bevel) is taller, which a lower button would cut off at the bottom.
int markHeight(const QAbstractButton& button, int designHeight);

// Buttons placed as designed in one row or one column, each made as tall as markHeight gives; a
// button moves down by as much as those above it grew. Returns how much lower the group's bottom
// now lies, by which the window grows.
int fitButtonHeights(std::initializer_list<QAbstractButton*> buttons);

// A frame laid out in twips holds its controls where the design put them, measured from the
// frame's top-left corner, the first row 240 twips down, just below the caption. The style's
// title and top line take more room than that: this moves every control the frame holds down by
// the difference, and makes the frame taller when its last row would then reach the bottom
// border. Call it once the frame holds its controls, in the font it is shown in.
void fitFrameContents(QGroupBox* frame);

}  // namespace vantrel
