/*
 * Error lines for the CLI, each with the program's prefix, written to the context's standard
 * error.
 */
#include "cli/CliContext.h"

namespace vantrel::cli {

void printError(CliContext& cx, const QString& message)
{
    cx.io.err(QStringLiteral("vantrel-cli: ") + message + QLatin1Char('\n'));
}

}  // namespace vantrel::cli
