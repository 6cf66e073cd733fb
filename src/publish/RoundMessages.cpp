/*
 * Builds the topic names and payloads of a published recording from a topic prefix and the
 * recorded columns, both held for the object's lifetime. meta() is built with QJsonDocument.
 * round() and gap() assemble their JSON by hand, starting from head(), so each value is inserted
 * as the column's formatted text instead of being turned back into a double. Column indices given
 * to tagTopic() and value() are not checked against the number of columns.
 */
#include "publish/RoundMessages.h"

#include "model/ValueText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantrel::publish {

RoundMessages::RoundMessages(QString prefix, std::vector<record::RecordColumn> columns)
    : prefix_(std::move(prefix)), columns_(std::move(columns))
{
}

QString RoundMessages::tagTopic(std::size_t column) const
{
    // For example, the prefix "plant/d1" and tag 101 give "plant/d1/tag/101".
    return prefix_ + QLatin1String("/tag/") + QString::number(columns_[column].tag);
}

QByteArray RoundMessages::meta() const
{
    QJsonArray tags;
    for (const record::RecordColumn& c : columns_) {
        tags.append(QJsonObject{{QStringLiteral("tag"), c.tag},
                                {QStringLiteral("name"), c.name},
                                {QStringLiteral("unit"), GetUnitText(c.attributes)}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("tags"), tags}}).toJson(QJsonDocument::Compact);
}

QByteArray RoundMessages::isoTime(std::int64_t wallMs)
{
    return QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray RoundMessages::head(std::int64_t wallMs, std::int64_t timeMs) const
{
    QByteArray text;
    // The size is only an estimate (64 bytes for the fixed fields plus 16 per value); longer text
    // just makes the array grow.
    text.reserve(static_cast<qsizetype>(64 + 16 * columns_.size()));
    text.append("{\"time\":\"");
    text.append(isoTime(wallMs));
    text.append("\",\"time_s\":");
    text.append(record::RecordCsv::timeText(timeMs).toLatin1());
    // The values object is left open: round() appends the entries, and "}}" closes both the values
    // object and the outer object.
    text.append(",\"values\":{");
    return text;
}

QByteArray RoundMessages::value(std::size_t column, std::int32_t raw) const
{
    return FormatScaledValue(raw, columns_[column].attributes).toLatin1();
}

QByteArray RoundMessages::round(std::int64_t wallMs, std::int64_t timeMs, std::span<const std::int32_t> values) const
{
    QByteArray text = head(wallMs, timeMs);
    // Only the first min(columns, values) entries are written, so a short or long span never
    // indexes past either one.
    for (std::size_t i = 0; i < columns_.size() && i < values.size(); ++i) {
        if (i > 0)
            text.append(',');
        text.append('"');
        text.append(QByteArray::number(columns_[i].tag));
        text.append("\":");
        text.append(value(i, values[i]));
    }
    text.append("}}");
    return text;
}

QByteArray RoundMessages::gap(std::int64_t wallMs, std::int64_t timeMs) const
{
    // An empty values object is what marks a gap.
    return head(wallMs, timeMs) + "}}";
}

}  // namespace vantrel::publish
