// What the trend writes: its samples as CSV, in the recording's format (header "time_s" and one
// "TAG NAME" column per trace, one row per round, time in seconds from the first round with
// millisecond resolution, values as the value editor enters them), and any export replaced
// whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::trend {

class Trend;

// A gap (the link fell, the recording stood still) is a row with its time and empty values.
// The file starts with the first sample that holds every trace.
QByteArray trendCsv(const Trend& trend, const ParameterModel& model);

// Writes the bytes in place of the file, whole or not at all; the message for the user when it
// cannot, naming the file and the reason. An existing file is then left as it was.
std::optional<QString> writeExport(const QString& path, const QByteArray& bytes);

}  // namespace vantrel::trend
