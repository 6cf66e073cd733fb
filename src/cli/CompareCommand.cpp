// compare A B: the tags whose values differ between two parameter sets.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"

namespace vantrel::cli {

const char* const kCompareHelp = "Compares two parameter sets tag by tag.\n";

int runCompare(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("compare"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
    if (!parseCommandLine(parser, args, self, 2, 2, cx))
        return ExitCode::UsageOrFile;
    if (!formatFrom(parser, self, cx))
        return ExitCode::UsageOrFile;
    printError(cx, QStringLiteral("compare: not built yet"));
    return ExitCode::UsageOrFile;
}

}  // namespace vantrel::cli
