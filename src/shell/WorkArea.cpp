#include "shell/WorkArea.h"

#include "widgets/FocusedButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>

namespace vantrel {
namespace {

bool takesTab(const QWidget* window, QWidget* w)
{
    return w && w != window && window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus);
}

// The letter a control answers to with Alt: the one marked with "&" in its caption, or for a
// label the one that takes its partner control to the keyboard.
QKeySequence mnemonicOf(QWidget* w)
{
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return QKeySequence::mnemonic(button->text());
    if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
        return QKeySequence::mnemonic(label->text());
    return {};
}

QWidget* keyboardTarget(QWidget* w)
{
    auto* label = qobject_cast<QLabel*>(w);
    return label ? label->buddy() : w;
}

}  // namespace

WorkArea::WorkArea(QWidget* parent) : QMdiArea(parent)
{
    // Every key passes here before the control that has the keyboard sees it, and before the
    // shortcuts of the menu bar are looked up.
    qApp->installEventFilter(this);
}

QWidget* WorkArea::keyboardControl(QWidget* window)
{
    if (!window)
        return nullptr;
    if (QWidget* last = window->focusWidget(); takesTab(window, last))
        return last;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (takesTab(window, w))
            return w;
    }
    return nullptr;
}

QList<QWidget*> WorkArea::mnemonicTargets(QObject* receiver, const QKeyEvent& key) const
{
    QMdiSubWindow* sub = activeSubWindow();
    auto* control = qobject_cast<QWidget*>(receiver);
    if (!sub || !sub->widget() || !control || !sub->isAncestorOf(control))
        return {};
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return {};
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key.key())));
    QWidget* window = sub->widget();
    QList<QWidget*> found;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isVisible() && w->isEnabled() && keyboardTarget(w) &&
            keyboardTarget(w)->isEnabled() && mnemonicOf(w) == pressed)
            found.append(w);
    }
    return found;
}

bool WorkArea::eventFilter(QObject* watched, QEvent* event)
{
    // The children share one top-level window with the menu bar, so to Qt a child's letter and a
    // menu title's are one ambiguous shortcut. The child that has the keyboard answers first:
    // its override keeps the menu bar out, and the key press then acts on its control. Letters
    // the child has no control for reach the menu bar as before.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QMdiArea::eventFilter(watched, event);
    const QList<QWidget*> targets = mnemonicTargets(watched, *static_cast<QKeyEvent*>(event));
    if (targets.isEmpty())
        return QMdiArea::eventFilter(watched, event);
    event->accept();
    if (event->type() == QEvent::ShortcutOverride)
        return true;

    if (targets.size() == 1) {
        // As the letter acts when it is the window's alone: a button is pressed, an option or a
        // check box also takes the keyboard; a label hands the keyboard to its partner.
        QWidget* target = targets.front();
        if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            if (button->isCheckable() && (button->focusPolicy() & Qt::TabFocus))
                button->setFocus(Qt::ShortcutFocusReason);
            button->animateClick();
        } else {
            keyboardTarget(target)->setFocus(Qt::ShortcutFocusReason);
        }
        return true;
    }
    // Two controls of the window share the letter: each press takes the keyboard to the next.
    QWidget* focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (keyboardTarget(targets[i]) == focus)
            at = i;
    keyboardTarget(targets[(at + 1) % targets.size()])->setFocus(Qt::ShortcutFocusReason);
    return true;
}

void WorkArea::keyPressEvent(QKeyEvent* event)
{
    // Here arrive the keys that the control with the keyboard left unused. Return presses the
    // button that has the keyboard (the windows here have no default button). A drop-down list
    // steps through its entries with Left and Right as with Up and Down.
    if (pressFocusedButton(*this, *event))
        return;
    const int key = event->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == 0) {
        auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget());
        if (list && !list->isEditable() && isAncestorOf(list)) {
            QKeyEvent step(QEvent::KeyPress, key == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(list, &step);
            return;
        }
    }
    // The area itself takes no keys: an arrow or page key never scrolls it away from the window
    // the user works in. Its scroll bars are for the mouse, and Window > Cascade brings every
    // window back into view.
    event->ignore();
}

}  // namespace vantrel
