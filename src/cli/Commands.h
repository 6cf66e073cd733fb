// The run functions and --help texts of the commands, each command in a file of its own; the
// table in CommandTable.cpp names them.
#pragma once

#include "cli/CliContext.h"

#include <QStringList>

namespace vantrel::cli {

extern const char* const kCompareHelp;
int runCompare(const QStringList& args, CliContext& cx);

extern const char* const kShowHelp;
int runShow(const QStringList& args, CliContext& cx);

extern const char* const kPrintHelp;
int runPrint(const QStringList& args, CliContext& cx);

}  // namespace vantrel::cli
