// Text selection helpers for entry boxes: typing into a box that just got the focus replaces
// its whole text.
#pragma once

class QLineEdit;

namespace vantrel {

// Selects the whole text of the box.
void SelectAllText(QLineEdit* box);

// Selects the box's whole text each time it gets the focus, by Tab, by a click or from code.
// The selection is queued until the focus event is over: a mouse click that gives the focus
// would otherwise place the cursor and clear the selection again.
void selectAllOnFocus(QLineEdit* box);

}  // namespace vantrel
