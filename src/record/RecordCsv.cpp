/*
 * Writes a recording as CSV, one line per call, without keeping rows. Each round or gap is built
 * in line_ and passed to writeLine(), which loops over partial writes and can flush a file after
 * each row. The first failed write sets failed_ for good, and every later line is dropped.
 */
#include "record/RecordCsv.h"

#include "model/CsvField.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"

#include <QFileDevice>
#include <QIODevice>

#include <charconv>

namespace vantrel::record {

namespace {

void appendNumber(QByteArray& line, std::int64_t n)
{
    // 24 chars hold any int64 in decimal (at most 20 chars with the sign).
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
    line.append(buffer, static_cast<qsizetype>(r.ptr - buffer));
}

// Seconds, then the milliseconds always as three digits: 12345 gives "12.345" and 5 gives "0.005".
void appendTime(QByteArray& line, std::int64_t ms)
{
    appendNumber(line, ms / 1000);
    line.append('.');
    const auto fraction = static_cast<int>(ms % 1000);
    line.append(static_cast<char>('0' + fraction / 100));
    line.append(static_cast<char>('0' + fraction / 10 % 10));
    line.append(static_cast<char>('0' + fraction % 10));
}

}  // namespace

// One column per tag, in the order given, with the name, attributes and limits of its record.
std::vector<RecordColumn> recordColumns(const ParameterModel& model, const std::vector<int>& tags)
{
    std::vector<RecordColumn> columns;
    columns.reserve(tags.size());
    for (int tag : tags) {
        const ParamRecord& r = model.record(tag);
        columns.push_back({tag, r.Name, r.Attributes, r.Min, r.Max});
    }
    return columns;
}

RecordCsv::RecordCsv(QIODevice& out, std::vector<RecordColumn> columns, bool flushEachRow)
    : out_(out), columns_(std::move(columns)), flushEachRow_(flushEachRow)
{
}

QString RecordCsv::timeText(std::int64_t ms)
{
    QByteArray text;
    appendTime(text, ms);
    return QString::fromLatin1(text);
}

bool RecordCsv::writeHeader()
{
    line_ = "time_s";
    for (const RecordColumn& c : columns_) {
        line_.append(',');
        // The text "TAG NAME" goes through csvField.
        line_.append(csvField(QString::number(c.tag) + QLatin1Char(' ') + c.name).toUtf8());
    }
    writeLine();
    return !failed_;
}

void RecordCsv::round(std::int64_t timeMs, std::span<const std::int32_t> values)
{
    line_.clear();
    appendTime(line_, timeMs);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        line_.append(',');
        // Values past the columns are ignored, and missing ones leave empty fields.
        if (i < values.size())
            line_.append(FormatScaledValue(values[i], columns_[i].attributes).toLatin1());
    }
    if (writeLine())
        ++rows_;
}

void RecordCsv::gap(std::int64_t timeMs)
{
    line_.clear();
    appendTime(line_, timeMs);
    // One comma per column: with 3 columns, 2500 ms gives "2.500,,,".
    line_.append(static_cast<qsizetype>(columns_.size()), ',');
    if (writeLine())
        ++rows_;
}

bool RecordCsv::writeLine()
{
    if (failed_)
        return false;
    line_.append('\n');
    // A disk that fills up takes part of a row and reports nothing (Qt counts the bytes written
    // and sets no error); the rest written again gets the system's reason, "No space left on
    // device", where the device's own would be "Unknown error".
    qsizetype written = 0;
    // A write that returns 0 or less ends the loop, and the short count then marks the line
    // failed.
    while (written < line_.size()) {
        const qint64 n = out_.write(line_.constData() + written, line_.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    bool ok = written == line_.size();
    // Only a QFileDevice is flushed; other devices take the row as written.
    if (ok && flushEachRow_)
        if (auto* file = qobject_cast<QFileDevice*>(&out_))
            ok = file->flush();
    if (!ok) {
        failed_ = true;
        error_ = out_.errorString();
        return false;
    }
    return true;
}

}  // namespace vantrel::record
