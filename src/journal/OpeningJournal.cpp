#include "journal/OpeningJournal.h"

#include <system_error>
#include <utility>

namespace vantrel::journal {

OpeningJournal::OpeningJournal(ParameterModel& model, JournalPrompt& prompt, const QString& file,
                               std::function<DriveIdentity()> drive)
    : model_(model), prompt_(prompt), drive_(std::move(drive))
{
    auto open = [file] {
        Opened opened;
        opened.store = JournalStore::open(file, &opened.error, &opened.notice);
        return opened;
    };
    try {
        opening_ = std::async(std::launch::async, [this, open] {
            Opened opened = open();
            // The destructor waits for this thread before here_ goes.
            const std::lock_guard lock(mutex_);
            ended_ = true;
            if (finishAsked_)
                postFinish();
            return opened;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the journal opens when it is first needed, on this thread, and
        // tells of a damaged one then.
        opening_ = std::async(std::launch::deferred, open);
    }
}

OpeningJournal::~OpeningJournal()
{
    // The recorder goes before its store; an opening still under way is waited for.
    recorder_.reset();
    if (opening_.valid())
        opening_.wait();
}

void OpeningJournal::waitOpened()
{
    if (recorder_)
        return;
    Opened opened = opening_.get();
    store_ = std::move(opened.store);
    openError_ = opened.error;
    recorder_ = std::make_unique<JournalRecorder>(model_, store_.get(), prompt_, opened.error);
    recorder_->setDrive(drive_);
    if (!opened.notice.isEmpty())
        prompt_.notice(opened.notice);
}

void OpeningJournal::finishWhenOpened()
{
    const std::lock_guard lock(mutex_);
    finishAsked_ = true;
    if (ended_)
        postFinish();
}

void OpeningJournal::postFinish()
{
    QMetaObject::invokeMethod(&here_, [this] { waitOpened(); }, Qt::QueuedConnection);
}

JournalRecorder& OpeningJournal::recorder()
{
    waitOpened();
    return *recorder_;
}

JournalStore* OpeningJournal::store()
{
    waitOpened();
    return store_.get();
}

QString OpeningJournal::openError()
{
    waitOpened();
    return openError_;
}

}  // namespace vantrel::journal
