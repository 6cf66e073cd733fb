/*
 * Keeps the journal's field list in one place and derives every listing from it. journalFields
 * gives the keys and headings, journalValues gives one entry's values in that same order, and
 * journalCsv pairs the two by position to write a header and rows. Times are written as UTC text
 * with milliseconds, and parseJournalTime turns typed times back into milliseconds since the
 * epoch.
 */
#include "journal/JournalFields.h"

#include "model/CsvField.h"

#include <QDateTime>
#include <QStringList>

namespace vantrel::journal {

const std::vector<JournalField>& journalFields()
{
    // This order must match journalValues element by element, since listings pair the two by
    // position. The raw values have no title and stay out of the text listing.
    static const std::vector<JournalField> fields = {
        {QStringLiteral("id"), QStringLiteral("Id"), true, true},
        {QStringLiteral("action"), QStringLiteral("Action"), true, true},
        {QStringLiteral("time"), QStringLiteral("Time (UTC)"), false, true},
        {QStringLiteral("port"), QStringLiteral("Port"), false, true},
        {QStringLiteral("drive_name"), QStringLiteral("Drive"), false, true},
        {QStringLiteral("model"), QStringLiteral("Model"), false, false},
        {QStringLiteral("user"), QStringLiteral("User"), false, true},
        {QStringLiteral("host"), QStringLiteral("Host"), false, false},
        {QStringLiteral("source"), QStringLiteral("Source"), false, true},
        {QStringLiteral("tag"), QStringLiteral("Tag"), true, true},
        {QStringLiteral("name"), QStringLiteral("Name"), false, true},
        {QStringLiteral("raw_before"), QString(), true, false},
        {QStringLiteral("before"), QStringLiteral("Before"), false, true},
        {QStringLiteral("raw_sent"), QString(), true, false},
        {QStringLiteral("sent"), QStringLiteral("Sent"), false, true},
        {QStringLiteral("result"), QStringLiteral("Result"), false, true},
    };
    return fields;
}

QString journalTimeText(qint64 ms)
{
    // Example: 0 becomes 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

std::vector<QJsonValue> journalValues(const JournalEntry& e)
{
    // Empty strings become JSON null, so an unknown drive name, model, user or host prints as null
    // rather than empty text.
    auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    // Both raw_before and before are null when rawBefore holds no value, even though before itself
    // is always set.
    return {e.id,
            e.action,
            journalTimeText(e.timeMs),
            e.drive.port,
            orNull(e.drive.driveName),
            orNull(e.drive.model),
            orNull(e.user),
            orNull(e.host),
            e.source,
            e.tag,
            e.name,
            e.rawBefore ? QJsonValue(*e.rawBefore) : QJsonValue(),
            e.rawBefore ? QJsonValue(e.before) : QJsonValue(),
            e.rawSent,
            e.sent,
            resultWord(e.result)};
}

std::optional<qint64> parseJournalTime(const QString& text)
{
    const QString t = text.trimmed();
    // ISO 8601 is tried first; only if it fails are the space-separated forms tried, longest
    // first, and the first one that parses wins.
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) {
        for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
            // These formats carry no zone, so QDateTime takes them as local time; a date alone
            // becomes local midnight.
            at = QDateTime::fromString(t, format);
            if (at.isValid())
                break;
        }
    }
    if (!at.isValid())
        return std::nullopt;
    return at.toMSecsSinceEpoch();
}

QString journalCsv(const std::vector<JournalEntry>& entries)
{
    auto cell = [](const QJsonValue& v) {
        switch (v.type()) {
        // QJsonValue stores numbers as doubles; toInteger prints them without a fraction.
        case QJsonValue::Double: return QString::number(v.toInteger());
        case QJsonValue::String: return csvField(v.toString());
        // A null, or any other type, leaves the cell empty.
        default: return QString();
        }
    };
    QStringList header;
    for (const JournalField& f : journalFields())
        header << f.key;
    QString out = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const JournalEntry& e : entries) {
        QStringList line;
        for (const QJsonValue& v : journalValues(e))
            line << cell(v);
        out += line.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

}  // namespace vantrel::journal
