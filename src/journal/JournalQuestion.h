// The program's answer when the journal cannot record: the user is told what is wrong and asked
// whether to go on without the journal while the program runs; the answer stays in the status
// bar (and the recorder writes it into the journal where it can by then). A journal renamed aside
// for damage is a message of its own.
#pragma once

#include "journal/JournalRecorder.h"
#include "model/UiSeam.h"

#include <functional>

namespace vantrel::journal {

class JournalQuestion : public JournalPrompt {
public:
    // statusNote: a lasting note for the status bar.
    JournalQuestion(MessagePrompt& messages, std::function<void(const QString&)> statusNote)
        : messages_(messages), statusNote_(std::move(statusNote))
    {
    }

    bool goOnWithoutJournal(const QString& problem) override;
    void notice(const QString& text) override;

private:
    MessagePrompt& messages_;
    std::function<void(const QString&)> statusNote_;
};

}  // namespace vantrel::journal
