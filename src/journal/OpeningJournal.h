// The program's journal, opened on a thread of its own while the window is built and shown: a new
// journal waits for the disk several times before it is ready (its file, its log, their folder),
// which would otherwise lengthen the first start by as much. It stands in for the recorder as the
// link's write watcher from the start: the first write the link announces, and the Change Journal
// window asking for the store, wait for the opening to end. Once it has ended, and the start-up
// has asked with finishWhenOpened(), the event loop of the thread that made this object makes the
// recorder and tells of a damaged journal renamed aside.
#pragma once

#include "journal/JournalRecorder.h"
#include "journal/JournalStore.h"
#include "link/WriteWatcher.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

namespace vantrel::journal {

class OpeningJournal : public WriteWatcher {
public:
    // Starts opening the journal `file`; drive is handed to the recorder once it exists.
    OpeningJournal(ParameterModel& model, JournalPrompt& prompt, const QString& file,
                   std::function<DriveIdentity()> drive);
    // Waits for an opening still under way: the store is never left open behind the program.
    ~OpeningJournal() override;
    OpeningJournal(const OpeningJournal&) = delete;
    OpeningJournal& operator=(const OpeningJournal&) = delete;

    // Waits until the journal is open (or found unusable) and makes its recorder; the first time,
    // a damaged journal renamed aside is told through the prompt.
    void waitOpened();
    // From now on the event loop calls waitOpened() as soon as the opening has ended (at once
    // when it has), without waiting for it here.
    void finishWhenOpened();
    // The recorder, the journal opened first when it is not.
    JournalRecorder& recorder();
    // The store (null when it could not be opened) and why it could not, for the Change Journal
    // window; the journal opened first when it is not.
    JournalStore* store();
    QString openError();

    bool aboutToSend(const WriteNote& note) override { return recorder().aboutToSend(note); }
    void answered(int tag, bool accepted) override { recorder().answered(tag, accepted); }
    void notSent(const WriteNote& note) override { recorder().notSent(note); }
    void upcoming(const WriteNote& note) override { recorder().upcoming(note); }
    void linkStopped() override { recorder().linkStopped(); }

private:
    struct Opened {
        std::unique_ptr<JournalStore> store;
        QString error;
        QString notice;
    };

    void postFinish();

    ParameterModel& model_;
    JournalPrompt& prompt_;
    std::function<DriveIdentity()> drive_;
    // Receives the word that the opening has ended; gone with this object.
    QObject here_;
    std::mutex mutex_;
    bool ended_ = false;      // the opening thread has done its work
    bool finishAsked_ = false;
    std::future<Opened> opening_;
    // The store outlives its recorder, which writes the results it still holds when it goes.
    std::unique_ptr<JournalStore> store_;
    QString openError_;
    std::unique_ptr<JournalRecorder> recorder_;
};

}  // namespace vantrel::journal
