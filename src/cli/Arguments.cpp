#include "cli/Arguments.h"

#include "cli/CliContext.h"
#include "cli/CommandTable.h"

#include <algorithm>

namespace vantrel::cli {
namespace {

// A whole decimal number of digits only; nothing for anything else or a number past kHighestTag.
std::optional<int> tagNumber(QStringView text, QString& error, const QString& item)
{
    if (text.isEmpty()) {
        error = QStringLiteral("'%1' is not a tag or a range of tags").arg(item);
        return std::nullopt;
    }
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            error = QStringLiteral("'%1' is not a tag or a range of tags").arg(item);
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value > kHighestTag) {
        error = QStringLiteral("tag %1 is out of range: tags are 0 to %2").arg(text.toString()).arg(kHighestTag);
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

TagListParse parseTagList(const QString& text)
{
    TagListParse result;
    if (text.trimmed().isEmpty()) {
        result.error = QStringLiteral("the tag list is empty");
        return result;
    }
    std::vector<bool> seen(kHighestTag + 1, false);
    const auto add = [&](int tag) {
        if (!seen[static_cast<std::size_t>(tag)]) {
            seen[static_cast<std::size_t>(tag)] = true;
            result.tags.push_back(tag);
        }
    };
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            const auto tag = tagNumber(item, result.error, item);
            if (!tag)
                return {{}, result.error};
            add(*tag);
            continue;
        }
        const auto first = tagNumber(QStringView(item).left(dash).trimmed(), result.error, item);
        if (!first)
            return {{}, result.error};
        const auto last = tagNumber(QStringView(item).mid(dash + 1).trimmed(), result.error, item);
        if (!last)
            return {{}, result.error};
        if (*last < *first)
            return {{}, QStringLiteral("the range '%1' runs backwards: write %2-%3").arg(item).arg(*last).arg(*first)};
        for (int tag = *first; tag <= *last; ++tag)
            add(tag);
    }
    return result;
}

QString formatTagList(std::vector<int> tags)
{
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    QStringList items;
    for (std::size_t i = 0; i < tags.size();) {
        std::size_t end = i;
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
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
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
    if (!format)
        usageError(cx, command, QStringLiteral("unknown format '%1': use text, csv or json").arg(text));
    return format;
}

}  // namespace vantrel::cli
