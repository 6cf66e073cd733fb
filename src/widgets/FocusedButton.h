// Return on a push button: in the windows that have no default button (so that Return in one
// of their entry boxes presses nothing), Return and Enter press the button that has the
// keyboard, as Space does. The windows call this with the keys their controls left unused.
#pragma once

class QKeyEvent;
class QWidget;

namespace vantrel {

// True when the key was Return or Enter without modifiers on the enabled push button of window
// (or of a window inside it) that has the keyboard: its press pressed the button once, and the
// repeats of a held key press nothing (as a held Space presses a button once), so that a held
// Return neither toggles a switch over and over nor presses the next window's button.
bool pressFocusedButton(const QWidget& window, const QKeyEvent& event);

}  // namespace vantrel
