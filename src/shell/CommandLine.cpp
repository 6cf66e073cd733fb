/*
 * Turns the argument list into one path.
 */
#include "shell/CommandLine.h"

#include <QCoreApplication>

namespace vantrel {

std::optional<QString> CommandLinePath(const QStringList& arguments)
{
    // A run of blanks inside the path comes back as one, because the shell dropped it: My  File
    // gives My File.
    QString text = arguments.join(QLatin1Char(' ')).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}

std::optional<QString> CommandLinePathOfApplication()
{
    // mid(1) drops the program name.
    return CommandLinePath(QCoreApplication::arguments().mid(1));
}

}  // namespace vantrel
