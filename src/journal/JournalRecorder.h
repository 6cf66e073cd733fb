// The link's write watcher that keeps the change journal: an entry for every value sent, on
// disk before the request goes out, its result added when the drive answers. Writes keep their
// pace and order; the recorder only stops a write it cannot record, after asking through
// JournalPrompt whether to go on without the journal.
#pragma once

#include "journal/JournalStore.h"
#include "link/WriteWatcher.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::journal {

// How the program or the command line answers when the journal cannot record.
class JournalPrompt {
public:
    virtual ~JournalPrompt() = default;
    // problem says what is wrong and where. True: go on without the journal while the program
    // runs; false: the write is not sent.
    virtual bool goOnWithoutJournal(const QString& problem) = 0;
    // A damaged journal was renamed aside and a new one started (the text names both).
    virtual void notice(const QString& text) = 0;
};

class JournalRecorder : public WriteWatcher {
public:
    // store may be null: the journal could not be opened, and the first write asks.
    JournalRecorder(ParameterModel& model, JournalStore* store, JournalPrompt& prompt, QString openError = {});
    // Results still held are written, and an entry made ahead for a write that never went out
    // is marked not sent.
    ~JournalRecorder() override;
    JournalRecorder(const JournalRecorder&) = delete;
    JournalRecorder& operator=(const JournalRecorder&) = delete;

    // The drive the link talks to; read when each entry is written.
    void setDrive(std::function<DriveIdentity()> drive) { drive_ = std::move(drive); }
    // Who writes, for every entry; by default the login name and the host's name.
    void setUser(const QString& user, const QString& host);
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }

    // The action of serial takes back these entries (a take-back's own entries name them).
    void setTakesBack(std::uint64_t serial, std::vector<qint64> entries) { takesBack_[serial] = std::move(entries); }

    // The user chose to go on without the journal (or the journal was never asked for).
    bool isOff() const { return off_; }
    // What went wrong last; empty while the journal records.
    const QString& problem() const { return problem_; }

    bool aboutToSend(const WriteNote& note) override;
    void answered(int tag, bool accepted) override;
    void notSent(const WriteNote& note) override;
    void upcoming(const WriteNote& note) override;
    void linkStopped() override;

    // The identity of the model's drive as the table holds it, for setDrive.
    static DriveIdentity identityOf(const ParameterModel& model, const QString& port, const QString& driveName);

private:
    struct Open {
        qint64 id = 0;
        std::uint64_t action = 0;
        std::int32_t value = 0;
        int generation = 0;
    };

    JournalEntry entryFor(const WriteNote& note, JournalResult result) const;
    // The entry written (its id), or 0 when it could not be; the results held go with it.
    qint64 write(const WriteNote& note, JournalResult result);
    bool matches(const Open& open, const WriteNote& note) const;
    // The entry made ahead is not for the write going out: it was never sent.
    void dropUpcoming();
    void flushResults();
    // Asks whether to go on; true when the write may go out.
    bool cannotRecord(const QString& problem);

    ParameterModel& model_;
    JournalStore* store_;
    JournalPrompt& prompt_;
    std::function<DriveIdentity()> drive_;
    std::function<qint64()> nowMs_;
    QString user_;
    QString host_;
    bool off_ = false;
    QString problem_;
    std::map<std::uint64_t, qint64> actions_;  // the process's action serials and their ids
    int actionsGeneration_ = 0;
    std::map<int, Open> open_;                 // the entry of each write awaiting its answer
    // The entry made ahead for the write expected next, while the one before was on the line.
    std::optional<std::pair<int, Open>> upcoming_;
    // Answers not yet in the file: they go with the next entry's transaction, off the line's
    // path, or at once when no write follows.
    JournalStore::Results results_;
    std::uint64_t ownAction_ = 0;
    std::map<std::uint64_t, std::vector<qint64>> takesBack_;              // a write with no source of its own
};

}  // namespace vantrel::journal
