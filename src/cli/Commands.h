// The run functions and --help texts of the commands, each command in a file of its own; the
// table in CommandTable.cpp names them.
#pragma once

#include "cli/CliContext.h"
#include "cli/TableOutput.h"
#include "compare/ParameterCompare.h"

#include <QStringList>

#include <vector>

namespace vantrel::cli {

extern const char* const kReadHelp;
int runRead(const QStringList& args, CliContext& cx);

extern const char* const kWriteHelp;
int runWrite(const QStringList& args, CliContext& cx);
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

extern const char* const kPrintHelp;
int runPrint(const QStringList& args, CliContext& cx);

}  // namespace vantrel::cli
