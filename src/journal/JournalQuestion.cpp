/*
 * Asks through the message prompt, under the "Change Journal" title, whether to go on without the
 * journal, adding the rule that nothing is sent without an entry to the given problem. Only a Yes
 * answer returns true. When a status callback was given, it receives a lasting note saying which
 * way the user chose. notice() shows plain information with an Ok button.
 */
#include "journal/JournalQuestion.h"

namespace vantrel::journal {

namespace {
const QString kTitle = QStringLiteral("Change Journal");
}

bool JournalQuestion::goOnWithoutJournal(const QString& problem)
{
    const MessageResult answer = messages_.message(
        kTitle,
        problem + QStringLiteral("\r\n\r\nNo value is sent to the drive without its journal entry. Go on without the "
                                 "journal while the program runs?"),
        MessageIcon::Exclamation, MessageButtons::YesNo);
    const bool goOn = answer == MessageResult::Yes;
    if (statusNote_)
        statusNote_(goOn ? QStringLiteral("Change journal off: values are sent without entries until the program ends.")
                         : QStringLiteral("Change journal cannot record: nothing was sent."));
    return goOn;
}

void JournalQuestion::notice(const QString& text) { messages_.message(kTitle, text, MessageIcon::Information, MessageButtons::Ok); }

}  // namespace vantrel::journal
