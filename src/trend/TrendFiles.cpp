/*
 * Turns the trend's sample store into CSV bytes and writes such bytes to a file. trendCsv walks
 * the store's rounds in order and writes one row per round: its time in milliseconds, each current
 * trace's scaled value, the source and the wall-clock time. writeExport hands the bytes to an
 * atomic file write and turns a failure into a message for the user.
 */
#include "trend/TrendFiles.h"

#include "jet/AtomicWrite.h"
#include "model/CsvField.h"
#include "model/ParameterFileFormat.h"
#include "model/ValueText.h"
#include "record/RecordCsv.h"
#include "trend/Trend.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vantrel::trend {
QByteArray trendCsv(const Trend& trend, const ParameterModel& model)
{
    const std::vector<Trace>& traces = trend.traces();
    std::vector<int> tags;
    for (const Trace& t : traces)
        tags.push_back(t.tag);
    // Below, columns[k] is read as the column of traces[k], so the header and the cells follow the
    // traces' order.
    const std::vector<record::RecordColumn> columns = record::recordColumns(model, tags);
    QByteArray bytes = "time_s";
    for (const record::RecordColumn& c : columns)
        bytes += ',' + csvField(QString::number(c.tag) + QLatin1Char(' ') + c.name).toUtf8();
    bytes += ",source,clock\n";

    // One bit per store slot of the traces shown now; each round's present mask is tested against
    // it.
    std::uint8_t traced = 0;
    for (const Trace& t : traces)
        traced |= static_cast<std::uint8_t>(1u << t.slot);
    const SampleStore& store = trend.store();
    for (std::size_t i = 0; i < store.size(); ++i) {
        const Round& r = store.at(i);
        // A round that holds none of the traces shown now (theirs were removed) says nothing.
        if (!r.gap && !(r.present & traced))
            continue;
        // The time is rounded to whole milliseconds: 74.2504 s gives 74250.
        bytes += record::RecordCsv::timeText(std::llround(r.time * 1000.0)).toLatin1();
        for (std::size_t k = 0; k < traces.size(); ++k) {
            bytes += ',';
            if (r.has(traces[k].slot))
                bytes += FormatScaledValue(r.raw[static_cast<std::size_t>(traces[k].slot)], columns[k].attributes).toLatin1();
        }
        bytes += ',';
        // A gap row leaves the source cell empty.
        if (!r.gap)
            bytes += r.emulated ? "emulation" : "drive";
        bytes += ',' + trend.clockAt(r.time).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1() + '\n';
    }
    return bytes;
}

std::optional<QString> writeExport(const QString& path, const QByteArray& bytes)
{
    const auto written = jet::writeFileAtomically(
        std::filesystem::path(QFile::encodeName(path).toStdString()),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (written)
        return std::nullopt;
    return QStringLiteral("The trend could not be written to %1: %2.")
        .arg(QDir::toNativeSeparators(path), reasonOf(written.error(), path));
}

}  // namespace vantrel::trend
