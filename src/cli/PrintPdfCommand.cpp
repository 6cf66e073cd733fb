// print FILE --pdf OUT.pdf: the printed listing of a parameter file as a PDF file.
#include "cli/Commands.h"

namespace vantrel::cli {

const char* const kPrintHelp = "Prints two parameter sets tag by tag.\n";

int runPrint(const QStringList&, CliContext& cx)
{
    printError(cx, QStringLiteral("print: not built yet"));
    return ExitCode::UsageOrFile;
}

}  // namespace vantrel::cli
