// The messages of a published recording, as JSON a subscriber reads without knowing the drive:
//
//   PREFIX/meta    {"tags":[{"tag":101,"name":"Speed Ref","unit":"%"},...]}  (retained, on each connection)
//   PREFIX/rounds  {"time":"2026-12-14T23:58:21.123Z","time_s":12.345,"values":{"101":12.34,...}}
//                  a gap: the same with "values":{}
//   PREFIX/tag/101 12.34  (the latest value, retained)
//   PREFIX/status  online | offline  (retained; offline is also the client's last will)
//
// Each value is the CSV's text (the value editor's entry: decimal places, no unit, a list's
// choice as its number), which is also a JSON number, so "1.00" keeps its decimal places.
#pragma once

#include "record/RecordCsv.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel::publish {

class RoundMessages {
public:
    RoundMessages(QString prefix, std::vector<record::RecordColumn> columns);

    const std::vector<record::RecordColumn>& columns() const { return columns_; }

    QString roundsTopic() const { return prefix_ + QLatin1String("/rounds"); }
    QString metaTopic() const { return prefix_ + QLatin1String("/meta"); }
    QString statusTopic() const { return prefix_ + QLatin1String("/status"); }
    // PREFIX/tag/TAG of the column's tag.
    QString tagTopic(std::size_t column) const;

    QByteArray meta() const;
    // wallMs: the round's clock time, milliseconds since 1970 (UTC); timeMs: from the start.
    QByteArray round(std::int64_t wallMs, std::int64_t timeMs, std::span<const std::int32_t> values) const;
    QByteArray gap(std::int64_t wallMs, std::int64_t timeMs) const;
    // The column's value as the CSV writes it.
    QByteArray value(std::size_t column, std::int32_t raw) const;

    // "2026-12-14T23:58:21.123Z"
    static QByteArray isoTime(std::int64_t wallMs);

private:
    QByteArray head(std::int64_t wallMs, std::int64_t timeMs) const;

    QString prefix_;
    std::vector<record::RecordColumn> columns_;
};

}  // namespace vantrel::publish
