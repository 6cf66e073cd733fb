/*
 * Registers the journal options of the commands that write and carries out CliJournal's two steps.
 * open reads --no-journal, --journal and --drive-name and opens the store. watch then builds a
 * recorder over the drive's model and sets it as the link's write watcher. open must run before
 * watch, and watch does nothing when open turned the journal off or failed. The recorder calls
 * back through the JournalPrompt overrides, which print on standard error.
 */
#include "cli/JournalOptions.h"

#include "cli/DriveSession.h"

namespace vantrel::cli {

namespace {
const QString kJournal = QStringLiteral("journal");
const QString kNoJournal = QStringLiteral("no-journal");
const QString kDriveName = QStringLiteral("drive-name");
}  // namespace

void addJournalOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(kJournal, QStringLiteral("the change journal"), QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(kNoJournal));
    parser.addOption(QCommandLineOption(kDriveName, QStringLiteral("the drive's name"), QStringLiteral("NAME")));
}

bool CliJournal::open(const QCommandLineParser& parser, const QString& portText)
{
    portText_ = portText;
    driveName_ = parser.value(kDriveName);
    if (parser.isSet(kNoJournal)) {
        off_ = true;
        return true;
    }
    const QString path = parser.isSet(kJournal) ? parser.value(kJournal) : journal::JournalStore::defaultPath();
    QString error;
    QString renamed;
    store_ = journal::JournalStore::open(path, &error, &renamed);
    if (!renamed.isEmpty())
        printError(cx_, renamed);
    if (!store_) {
        printError(cx_, error + QStringLiteral(" Nothing was sent (--no-journal writes without it)."));
        return false;
    }
    return true;
}

void CliJournal::watch(DriveSession& drive)
{
    if (off_ || !store_)
        return;
    // The recorder gets the store as a raw pointer and does not own it. store_ is declared before
    // recorder_, so recorder_ is destroyed first and never outlives the store.
    recorder_ = std::make_unique<journal::JournalRecorder>(drive.model(), store_.get(), static_cast<journal::JournalPrompt&>(*this));
    ParameterModel& model = drive.model();
    // This is a lambda, so the identity is worked out when the recorder asks for it, from the
    // model as it is then.
    recorder_->setDrive([&model, this] { return journal::JournalRecorder::identityOf(model, portText_, driveName_); });
    drive.link().setWriteWatcher(recorder_.get());
}

// Prints the problem the first time only, however often it is asked. It always answers false, so
// the recorder does not go on without the journal.
bool CliJournal::goOnWithoutJournal(const QString& problem)
{
    if (!stopped_)
        printError(cx_, problem + QStringLiteral(" Nothing more was sent (--no-journal writes without it)."));
    stopped_ = true;
    return false;
}

void CliJournal::notice(const QString& text) { printError(cx_, text); }

}  // namespace vantrel::cli
