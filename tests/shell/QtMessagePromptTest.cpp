// The message seam as QMessageBox shows it: title, icon, line breaks and keyboard answers.
#include "shell/QtMessagePrompt.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

// Filled from the live QMessageBox inside the timer callback, so the assertions check what the
// user actually sees rather than the arguments passed to message().
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows the message and, once the box is up, records it and presses the key.
MessageResult showAndPress(MessageIcon icon, MessageButtons buttons, int key, Seen& seen)
{
    // A zero-delay timer first runs when an event loop spins, and here that is the box's own modal
    // loop inside message(), so the callback finds the box already active. Capturing seen by
    // reference is valid because showAndPress does not return until the box has closed.
    QTimer::singleShot(0, [&seen, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->windowTitle(), box->text(), box->icon()};
        // The key press answers the box, which ends its modal loop and lets message() return the
        // mapped result.
        QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    QtMessagePrompt prompt;
    // The text is sent with a CRLF break, and the test expects the box to show "first\nsecond", so
    // the prompt must turn the pair into a single newline.
    return prompt.message("Overwrite Destination Conflict?", "first\r\nsecond", icon, buttons);
}

TEST(QtMessagePrompt, ShowsAndAnswersLikeTheDrivesTool)
{
    // Each case pairs the program's icon with the Qt icon expected and a key with the answer.
    // Return picks the default button and Escape the escape button. For example, YesNo with Escape
    // answers No, YesNoCancel with Escape answers Cancel, and a lone Ok answers Ok either way.
    struct Case { MessageIcon icon; QMessageBox::Icon qtIcon; MessageButtons buttons; int key; MessageResult result; };
    const Case cases[] = {
        {MessageIcon::Exclamation, QMessageBox::Warning, MessageButtons::Ok, Qt::Key_Return, MessageResult::Ok},
        {MessageIcon::Information, QMessageBox::Information, MessageButtons::Ok, Qt::Key_Escape, MessageResult::Ok},
        {MessageIcon::None, QMessageBox::NoIcon, MessageButtons::YesNo, Qt::Key_Return, MessageResult::Yes},
        {MessageIcon::Question, QMessageBox::Question, MessageButtons::YesNo, Qt::Key_Escape, MessageResult::No},
        {MessageIcon::Critical, QMessageBox::Critical, MessageButtons::YesNoCancel, Qt::Key_Escape, MessageResult::Cancel},
        {MessageIcon::Question, QMessageBox::Question, MessageButtons::YesNoCancel, Qt::Key_Return, MessageResult::Yes},
        {MessageIcon::None, QMessageBox::NoIcon, MessageButtons::OkCancel, Qt::Key_Escape, MessageResult::Cancel},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_EQ(showAndPress(c.icon, c.buttons, c.key, seen), c.result);
        EXPECT_EQ(seen.title, "Overwrite Destination Conflict?");
        EXPECT_EQ(seen.text, "first\nsecond");
        EXPECT_EQ(seen.icon, c.qtIcon);
    }
}

TEST(QtMessagePrompt, StandsAboveTheOpenModalWindowElseItsOwnParent)
{
    QWidget owner;
    QtMessagePrompt prompt(&owner);
    QWidget* parentSeen = nullptr;
    const auto recordParent = [&parentSeen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parentSeen = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Return);
    };

    // No modal window is open yet, so the box should take the owner given to the constructor as
    // its parent.
    QTimer::singleShot(0, recordParent);
    prompt.message("Vantrel", "no modal window", MessageIcon::None, MessageButtons::Ok);
    EXPECT_EQ(parentSeen, &owner);

    QDialog modal;
    // The outer callback runs inside modal.exec(), so the dialog is the active modal window when
    // message() is called. The inner timer then fires inside the box's own loop, records the box's
    // parent and closes the box.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            recordParent();
            // The reject only takes effect once the box has closed and the outer callback has
            // returned, which lets modal.exec() return and the test go on.
            modal.reject();
        });
        prompt.message("Vantrel Tutorel", "over the dialog", MessageIcon::None, MessageButtons::Ok);
    });
    modal.exec();
    EXPECT_EQ(parentSeen, &modal);
}

}  // namespace
}  // namespace vantrel
