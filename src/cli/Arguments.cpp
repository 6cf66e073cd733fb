/*
 * Shared argument handling for the CLI commands. parseCommandLine reads a command's arguments into
 * the caller's QCommandLineParser and checks the positional count, and formatFrom then reads
 * --format from that same parser. Each failure prints the reason and the command's synopsis
 * through usageError, and the caller only sees false or nullopt. formatTagList and tagsNamed
 * compact tag numbers into ranges for messages.
 */
#include "cli/Arguments.h"

#include "cli/CliContext.h"
#include "cli/CommandTable.h"

#include <algorithm>

namespace vantrel::cli {
QString formatTagList(std::vector<int> tags)
{
    // The vector is taken by value, so sorting and removing duplicates leave the caller's list
    // alone. For example, 7,5,5,6 becomes 5,6,7.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    QStringList items;
    for (std::size_t i = 0; i < tags.size();) {
        std::size_t end = i;
        // A run grows while each next tag is one more than the last. So 0,1,2,3,4,5,7,230,231
        // gives "0-5", then "7", then "230-231".
        while (end + 1 < tags.size() && tags[end + 1] == tags[end] + 1)
            ++end;
        items << (end == i ? QString::number(tags[i]) : QStringLiteral("%1-%2").arg(tags[i]).arg(tags[end]));
        i = end + 1;
    }
    return items.join(QLatin1Char(','));
}

QString tagsNamed(const std::vector<int>& tags)
{
    return (tags.size() == 1 ? QStringLiteral("tag ") : QStringLiteral("tags ")) + formatTagList(tags);
}

std::optional<OutputFormat> parseFormat(const QString& text)
{
    if (text == QLatin1String("text"))
        return OutputFormat::Text;
    if (text == QLatin1String("csv"))
        return OutputFormat::Csv;
    if (text == QLatin1String("json"))
        return OutputFormat::Json;
    return std::nullopt;
}

QCommandLineOption formatOption()
{
    // The option has the default "text", so value() returns "text" when --format is absent.
    return QCommandLineOption(QStringLiteral("format"), QStringLiteral("text, csv or json"), QStringLiteral("FORMAT"),
                              QStringLiteral("text"));
}

void usageError(CliContext& cx, const Command& command, const QString& reason)
{
    printError(cx, reason);
    cx.io.err(QStringLiteral("Usage: vantrel-cli %1\nTry 'vantrel-cli %2 --help'.\n")
                  .arg(QString::fromUtf8(command.synopsis), QString::fromUtf8(command.name)));
}

bool parseCommandLine(QCommandLineParser& parser, const QStringList& args, const Command& command,
                      int minPositional, int maxPositional, CliContext& cx)
{
    // With this mode, -format is read like --format, and options are still recognised after
    // positional arguments.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // QCommandLineParser takes the first element as the program name, so the command's name fills
    // that place.
    if (!parser.parse(QStringList{QString::fromUtf8(command.name)} + args)) {
        usageError(cx, command, parser.errorText());
        return false;
    }
    const qsizetype count = parser.positionalArguments().size();
    if (count < minPositional) {
        usageError(cx, command, QStringLiteral("%1: too few arguments").arg(QString::fromUtf8(command.name)));
        return false;
    }
    if (count > maxPositional) {
        // The element at index maxPositional is the first argument beyond those allowed.
        usageError(cx, command, QStringLiteral("%1: unexpected argument '%2'")
                                    .arg(QString::fromUtf8(command.name), parser.positionalArguments().at(maxPositional)));
        return false;
    }
    return true;
}

std::optional<OutputFormat> formatFrom(const QCommandLineParser& parser, const Command& command, CliContext& cx)
{
    const QString text = parser.value(QStringLiteral("format"));
    const auto format = parseFormat(text);
    // The error is already printed here, so the caller only checks for nullopt.
    if (!format)
        usageError(cx, command, QStringLiteral("unknown format '%1': use text, csv or json").arg(text));
    return format;
}

}  // namespace vantrel::cli
