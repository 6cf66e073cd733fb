// show SOURCE: every tag of a parameter set.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Sources.h"

namespace vantrel::cli {

const char* const kShowHelp = "Lists every tag of a parameter set.\n";

int runShow(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("show"));
    QCommandLineParser parser;
    parser.addOption(formatOption());
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    if (!formatFrom(parser, self, cx))
        return ExitCode::UsageOrFile;
    const SourceParse source = parseSource(parser.positionalArguments().at(0));
    if (!source.spec) {
        usageError(cx, self, source.error);
        return ExitCode::UsageOrFile;
    }
    const SourceLoad loaded = loadSource(*source.spec, cx);
    if (!loaded.table)
        return loaded.exitCode;
    printError(cx, QStringLiteral("show: not built yet"));
    return ExitCode::UsageOrFile;
}

}  // namespace vantrel::cli
