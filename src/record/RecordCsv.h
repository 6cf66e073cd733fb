// A recording as a CSV file, written as it goes (one row per round, nothing kept in memory):
// a header "time_s" then one column per tag named "TAG NAME"; each row the round's time in
// seconds from the start with millisecond resolution and each value as the value editor enters
// it (decimal places applied, no unit, a list's choice as its number). A gap is a row with its
// time and empty values, so a plot of the file breaks its lines there.
#pragma once

#include "record/RoundSink.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace vantrel {
class ParameterModel;
}

namespace vantrel::record {

struct RecordColumn {
    int tag = 0;
    QString name;
    std::uint32_t attributes = 0;  // decimal places of the values
    std::int32_t min = 0;          // the tag's limits, raw
    std::int32_t max = 0;
};

// The columns of the tags as the table names and scales them.
std::vector<RecordColumn> recordColumns(const ParameterModel& model, const std::vector<int>& tags);

class RecordCsv : public RoundSink {
public:
    // flushEachRow: every row leaves for the device at once (a file a person follows, a pipe),
    // instead of in the device's buffered blocks.
    RecordCsv(QIODevice& out, std::vector<RecordColumn> columns, bool flushEachRow = false);

    // The header line; false when the device refused it.
    bool writeHeader();
    void round(std::int64_t timeMs, std::span<const std::int32_t> values) override;
    void gap(std::int64_t timeMs) override;

    // A write failed: nothing more is written. The device's reason.
    bool failed() const { return failed_; }
    QString errorString() const { return error_; }
    // Rows written after the header, gaps included.
    std::uint64_t rowCount() const { return rows_; }

    // "12.345": milliseconds as seconds with three decimals.
    static QString timeText(std::int64_t ms);

private:
    bool writeLine();

    QIODevice& out_;
    std::vector<RecordColumn> columns_;
    bool flushEachRow_;
    QByteArray line_;  // reused for every row
    bool failed_ = false;
    QString error_;
    std::uint64_t rows_ = 0;
};

}  // namespace vantrel::record
