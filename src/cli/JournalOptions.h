// The change journal of the commands that write to a drive: --journal FILE, --no-journal and
// --drive-name NAME, the journal opened before the drive is, and the watcher set on the drive's
// link. When the journal cannot record, nothing is sent and the command ends with exit 2.
//
//     addJournalOptions(parser);
//     CliJournal journal(cx);
//     if (!journal.open(parser, portText))
//         return ExitCode::UsageOrFile;       // the message names the journal and the reason
//     ... drive.open(portText) ...
//     journal.watch(drive);
#pragma once

#include "cli/CliContext.h"
#include "journal/JournalRecorder.h"

#include <QCommandLineParser>

#include <memory>

namespace vantrel::cli {

class DriveSession;

void addJournalOptions(QCommandLineParser& parser);

class CliJournal : private journal::JournalPrompt {
public:
    explicit CliJournal(CliContext& cx) : cx_(cx) {}

    // Opens the journal the options name (none with --no-journal). False after the message
    // when it cannot record: a newer schema, locked, read-only, a folder that cannot be made.
    bool open(const QCommandLineParser& parser, const QString& portText);
    // Every write on the drive's link is recorded from now on.
    void watch(DriveSession& drive);
    // The journal stopped a write it could not record: said on standard error.
    bool stoppedWrites() const { return stopped_; }
    journal::JournalStore* store() { return store_.get(); }
    // Null before watch() or without a journal.
    journal::JournalRecorder* recorder() { return recorder_.get(); }

private:
    bool goOnWithoutJournal(const QString& problem) override;
    void notice(const QString& text) override;

    CliContext& cx_;
    QString portText_;
    QString driveName_;
    std::unique_ptr<journal::JournalStore> store_;
    std::unique_ptr<journal::JournalRecorder> recorder_;
    bool off_ = false;
    bool stopped_ = false;
};

}  // namespace vantrel::cli
