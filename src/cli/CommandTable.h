// The commands of vantrel-cli, one row each. To add a command, write its run function (in a
// file of its own, beside the others) and add one row to the table in CommandTable.cpp: the
// name, the synopsis and one-line summary for the usage text, the whole --help text, and the
// function. Nothing else dispatches on command names.
#pragma once

#include "cli/CliContext.h"

#include <QStringList>

#include <span>

namespace vantrel::cli {

// Runs the command with its arguments (those after its name) and returns its exit code.
using RunFunction = int (*)(const QStringList& args, CliContext& cx);

struct Command {
    const char* name;
    const char* synopsis;  // after "vantrel-cli ": "compare A B [--all] [--format text|csv|json]"
    const char* summary;   // one line for the command list
    const char* help;      // the rest of "vantrel-cli NAME --help": what it does, options, exit codes
    RunFunction run;
    bool needsGui = false;  // paints (print): the program then starts Qt's offscreen platform
};

std::span<const Command> commands();
const Command* findCommand(const QString& name);

// The whole command line after the program's name: the global options, --help and --version,
// then the command. Returns the exit code.
int runCli(const QStringList& args, CliContext& cx);

// The command that argv names, to choose the kind of application before it starts; null when
// none (usage errors are reported by runCli).
const Command* commandOfArguments(const QStringList& args);

}  // namespace vantrel::cli
