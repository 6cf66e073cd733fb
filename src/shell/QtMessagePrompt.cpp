/*
 * Maps the program's message icons and button sets onto a QMessageBox and turns the button pressed
 * back into a MessageResult. message builds the box from buttonsFor and escapeAnswer, runs it
 * modally, and looks the clicked standard button up in the same list it added, so the answer
 * always comes from the button set asked for.
 */
#include "shell/QtMessagePrompt.h"

#include "widgets/FixedFrame.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace vantrel {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    // MessageIcon::None, and any value outside the listed ones, give a box without an icon.
    return QMessageBox::NoIcon;
}

// The buttons in the order shown; the first is the default (Enter).
std::vector<std::pair<QMessageBox::StandardButton, MessageResult>> buttonsFor(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return {{QMessageBox::Ok, MessageResult::Ok}};
    case MessageButtons::OkCancel:
        return {{QMessageBox::Ok, MessageResult::Ok}, {QMessageBox::Cancel, MessageResult::Cancel}};
    case MessageButtons::YesNo: return {{QMessageBox::Yes, MessageResult::Yes}, {QMessageBox::No, MessageResult::No}};
    case MessageButtons::YesNoCancel:
        return {{QMessageBox::Yes, MessageResult::Yes},
                {QMessageBox::No, MessageResult::No},
                {QMessageBox::Cancel, MessageResult::Cancel}};
    case MessageButtons::RetryCancel:
        return {{QMessageBox::Retry, MessageResult::Retry}, {QMessageBox::Cancel, MessageResult::Cancel}};
    case MessageButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MessageResult::Abort},
                {QMessageBox::Retry, MessageResult::Retry},
                {QMessageBox::Ignore, MessageResult::Ignore}};
    }
    // A value outside the listed button sets gets a single OK button.
    return {{QMessageBox::Ok, MessageResult::Ok}};
}

// What Esc and the close box answer: Cancel where there is one, No in a Yes/No box, else OK.
MessageResult escapeAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return MessageResult::Cancel;
    case MessageButtons::YesNo: return MessageResult::No;
    // An abort-retry-ignore box has no Cancel, so Esc and the close box answer Abort.
    case MessageButtons::AbortRetryIgnore: return MessageResult::Abort;
    case MessageButtons::Ok: break;
    }
    return MessageResult::Ok;
}

}  // namespace

MessageResult QtMessagePrompt::message(const QString& title, const QString& text, MessageIcon icon,
                                       MessageButtons buttons)
{
    QString shown = text;
    // CR-LF pairs become single newlines, so each line break in the text counts once.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Above whatever modal window is open (a wizard, the value editor), so the box is never
    // hidden behind the window that caused it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = parent_;
    QMessageBox box(toQtIcon(icon), title, shown, QMessageBox::NoButton, parent);
    useFixedFrame(box);
    const auto choices = buttonsFor(buttons);
    const MessageResult onEscape = escapeAnswer(buttons);
    for (const auto& [standard, result] : choices) {
        QPushButton* button = box.addButton(standard);
        // Compares addresses rather than values, so only the first pair in the list becomes the
        // default button.
        if (&choices.front().first == &standard)
            box.setDefaultButton(button);
        // Each button set lists every result once, so at most one button becomes the escape
        // button.
        if (result == onEscape)
            box.setEscapeButton(button);
    }
    box.exec();
    // With an escape button set, Esc or the close box report that button as the one clicked.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& [standard, result] : choices) {
        if (standard == pressed)
            return result;
    }
    // Reached only when the pressed button is not in the list, such as a null clicked button; it
    // is answered the way Esc would be.
    return onEscape;
}

}  // namespace vantrel
