// journal [--journal FILE] [filters] [--format F]: the change journal's entries, oldest first.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"

#include "journal/JournalStore.h"

#include <QDateTime>
#include <QFileInfo>

namespace vantrel::cli {

const char* const kJournalHelp =
    "Lists the change journal: every value the program and vantrel-cli sent to a drive,\n"
    "oldest first. Each entry is written before its request goes out and gets its result\n"
    "when the drive answers: confirmed (the drive took it), refused (the drive refused it),\n"
    "unconfirmed (sent, result unknown: no answer came, the link or the program went away;\n"
    "the drive may hold the value) or not_sent.\n"
    "\n"
    "Options:\n"
    "  --journal FILE    the journal to list instead of $XDG_DATA_HOME/Vantrel/journal.sqlite\n"
    "  --since TIME      entries at or after TIME\n"
    "  --until TIME      entries at or before TIME\n"
    "                    TIME: 2026-12-16T10:15:00Z, 2026-12-16T10:15:00.250+01:00, or local\n"
    "                    time as 2026-12-16 10:15[:00] or 2026-12-16\n"
    "  --port PORT       entries of the drive on PORT, as it was typed\n"
    "  --tags LIST       entries of these tags: tags and ranges, e.g. 101,230-233\n"
    "  --source TEXT     entries whose source holds TEXT (case ignored), e.g. Apply\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json. Each entry has the\n"
    "                    fields id, action, time, port, drive_name, model, user, host, source,\n"
    "                    tag, name, raw_before, before, raw_sent, sent and result; empty (CSV)\n"
    "                    or null (JSON) where unknown\n"
    "\n"
    "Exit codes: 0 success, 2 usage error, a time that does not parse, or a journal that\n"
    "cannot be read.\n";

namespace {

const QString kJournalOption = QStringLiteral("journal");

QString timeText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace

std::optional<qint64> parseJournalTime(const QString& text)
{
    const QString t = text.trimmed();
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) {
        for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
            at = QDateTime::fromString(t, format);
            if (at.isValid())
                break;
        }
    }
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

OutputTable journalOutput(const std::vector<journal::JournalEntry>& entries, OutputFormat format)
{
    OutputTable table;
    const bool text = format == OutputFormat::Text;
    auto column = [&](const char* key, const char* title, bool right, bool inText) {
        if (inText || !text)
            table.columns.push_back({QString::fromLatin1(key), QString::fromLatin1(title), right});
    };
    column("id", "Id", true, true);
    column("action", "Action", true, true);
    column("time", "Time (UTC)", false, true);
    column("port", "Port", false, true);
    column("drive_name", "Drive", false, true);
    column("model", "Model", false, false);
    column("user", "User", false, true);
    column("host", "Host", false, false);
    column("source", "Source", false, true);
    column("tag", "Tag", true, true);
    column("name", "Name", false, true);
    column("raw_before", "", true, false);
    column("before", "Before", false, true);
    column("raw_sent", "", true, false);
    column("sent", "Sent", false, true);
    column("result", "Result", false, true);
    auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    for (const journal::JournalEntry& e : entries) {
        std::vector<QJsonValue> cells = {e.id, e.action, timeText(e.timeMs), e.drive.port, orNull(e.drive.driveName)};
        if (!text)
            cells.push_back(orNull(e.drive.model));
        cells.push_back(orNull(e.user));
        if (!text)
            cells.push_back(orNull(e.host));
        cells.push_back(e.source);
        cells.push_back(e.tag);
        cells.push_back(e.name);
        if (!text)
            cells.push_back(e.rawBefore ? QJsonValue(*e.rawBefore) : QJsonValue());
        cells.push_back(e.rawBefore ? QJsonValue(e.before) : (text ? QJsonValue(QStringLiteral("?")) : QJsonValue()));
        if (!text)
            cells.push_back(e.rawSent);
        cells.push_back(e.sent);
        cells.push_back(journal::resultWord(e.result));
        table.rows.push_back(std::move(cells));
    }
    return table;
}

int runJournal(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("journal"));
    QCommandLineParser parser;
    const QString since = QStringLiteral("since");
    const QString until = QStringLiteral("until");
    const QString port = QStringLiteral("port");
    const QString tags = QStringLiteral("tags");
    const QString source = QStringLiteral("source");
    parser.addOption(QCommandLineOption(kJournalOption, QStringLiteral("the journal"), QStringLiteral("FILE")));
    for (const QString& name : {since, until, port, tags, source})
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("VALUE")));
    parser.addOption(formatOption());
    if (!parseCommandLine(parser, args, self, 0, 0, cx))
        return ExitCode::UsageOrFile;
    const auto format = formatFrom(parser, self, cx);
    if (!format)
        return ExitCode::UsageOrFile;
    journal::JournalFilter filter;
    for (const auto& [name, member] : {std::pair{since, &filter.sinceMs}, std::pair{until, &filter.untilMs}}) {
        if (!parser.isSet(name))
            continue;
        *member = parseJournalTime(parser.value(name));
        if (!*member) {
            usageError(cx, self,
                       QStringLiteral("--%1 %2 is not a time (2026-12-16T10:15:00Z or 2026-12-16 10:15)")
                           .arg(name, parser.value(name)));
            return ExitCode::UsageOrFile;
        }
    }
    if (parser.isSet(tags)) {
        TagListParse list = parseTagList(parser.value(tags));
        if (!list.ok()) {
            usageError(cx, self, list.error);
            return ExitCode::UsageOrFile;
        }
        filter.tags = std::move(list.tags);
    }
    filter.port = parser.value(port);
    filter.source = parser.value(source);

    const QString path = parser.isSet(kJournalOption) ? parser.value(kJournalOption) : journal::JournalStore::defaultPath();
    if (!QFileInfo::exists(path)) {
        printError(cx, QStringLiteral("The change journal %1 does not exist: nothing has been written with it.").arg(path));
        return ExitCode::UsageOrFile;
    }
    QString error;
    QString renamed;
    const auto store = journal::JournalStore::open(path, &error, &renamed);
    if (!renamed.isEmpty())
        printError(cx, renamed);
    if (!store) {
        printError(cx, error);
        return ExitCode::UsageOrFile;
    }
    const std::vector<journal::JournalEntry> entries = store->entries(filter);
    if (!store->lastError().isEmpty()) {
        printError(cx, store->lastError());
        return ExitCode::UsageOrFile;
    }
    cx.io.out(formatTable(journalOutput(entries, *format), *format));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
