// The run functions and --help texts of the commands, each command in a file of its own; the
// table in CommandTable.cpp names them.
#pragma once

#include "cli/CliContext.h"
#include "cli/TableOutput.h"
#include "compare/ParameterCompare.h"
#include "journal/JournalFields.h"
#include "journal/JournalStore.h"

#include <QCommandLineParser>

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vantrel::cli {

extern const char* const kReadHelp;
int runRead(const QStringList& args, CliContext& cx);

extern const char* const kWriteHelp;
int runWrite(const QStringList& args, CliContext& cx);
// A write --tags on behalf of another command (journal take-back): its source in the journal,
// the entries it takes back, and the drive model those entries were written to (a drive of
// another model gets nothing).
struct WriteOnBehalf {
    QString source;
    std::vector<qint64> takesBack;
    QString model;
};
int runWriteFor(const QStringList& args, CliContext& cx, const WriteOnBehalf& behalf);
// The tags write sends of a whole file of fileRows tags to the drive whose table is `drive`
// (the file loaded into it): every tag of the file and the drive that a write-all sends, judged
// on the drive's table, in ascending order. compare --writable compares these.
std::vector<int> tagsAWriteSends(const ModelState& drive, int fileRows);

extern const char* const kCompareHelp;
int runCompare(const QStringList& args, CliContext& cx);
// The rows compare prints, of tables a and b; labelA and labelB head the value columns of the
// text form.
OutputTable compareOutput(const std::vector<compare::CompareRow>& rows, const ParameterModel& a, const ParameterModel& b,
                          const QString& labelA, const QString& labelB, bool all, OutputFormat format);

extern const char* const kShowHelp;
int runShow(const QStringList& args, CliContext& cx);
// Every tag of the table as show prints it in that format.
OutputTable showOutput(const ParameterModel& model, OutputFormat format);

extern const char* const kRecordHelp;
int runRecord(const QStringList& args, CliContext& cx);

extern const char* const kJournalHelp;
int runJournal(const QStringList& args, CliContext& cx);
// A TIME of the journal's options: journal::parseJournalTime.
using journal::parseJournalTime;
// The journal's entries as the listing prints them in that format.
OutputTable journalOutput(const std::vector<journal::JournalEntry>& entries, OutputFormat format);
// What opening the change journal does when its file is not there: listing or taking back
// refuse (nothing has been written with it), following starts a new journal.
enum class MissingJournal { Refuse, Start };
// The change journal at path for the journal command, or null after the message on standard
// error (the file missing, or a journal that cannot be read); a damaged journal renamed aside
// is said too.
std::unique_ptr<journal::JournalStore> openJournal(const QString& path, MissingJournal missing, CliContext& cx);
// journal --follow: the parser holds the journal command's options.
int runJournalFollow(const QCommandLineParser& parser, const QString& path, const Command& command, CliContext& cx);

extern const char* const kPrintHelp;
int runPrint(const QStringList& args, CliContext& cx);

}  // namespace vantrel::cli
