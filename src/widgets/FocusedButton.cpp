/*
 * Turns Return or Enter into a click on the focused push button inside a given window.
 */
#include "widgets/FocusedButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace vantrel {

bool pressFocusedButton(const QWidget& window, const QKeyEvent& event)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit alone is allowed. Shift+Return returns
    // false.
    if (!enter || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!button || !button->isEnabled() || !window.isAncestorOf(button))
        return false;
    // Repeats still return true, so the held key is swallowed.
    if (!event.isAutoRepeat())
        button->click();
    return true;
}

}  // namespace vantrel
