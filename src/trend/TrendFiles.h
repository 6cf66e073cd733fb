// What the trend writes: its samples as CSV in the recording's shape (header "time_s", then one
// "TAG NAME" column per trace, values as the value editor enters them) with two columns after
// the traces: "source", whether a row holds the drive's values or the offline emulation's, and
// "clock", the row's wall-clock time. Any export is replaced whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::trend {

class Trend;

// Every sample of every trace, one row per sample: a trace without a value in it (added later,
// removed and added again) has an empty cell. time_s is the trend's own time, as the window's
// time axis shows it, in seconds with millisecond resolution; clock the local time of day as
// "yyyy-MM-dd HH:mm:ss.zzz". A gap (the link fell, the recording stood still, the change between
// drive and emulation) is a row with its times and empty values.
QByteArray trendCsv(const Trend& trend, const ParameterModel& model);

// Writes the bytes in place of the file, whole or not at all; the message for the user when it
// cannot, naming the file and the reason. An existing file is then left as it was.
std::optional<QString> writeExport(const QString& path, const QByteArray& bytes);

}  // namespace vantrel::trend
