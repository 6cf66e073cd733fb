#include "trend/TrendFiles.h"

#include "jet/AtomicWrite.h"
#include "model/ParameterFileFormat.h"
#include "record/RecordCsv.h"
#include "trend/Trend.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace vantrel::trend {
QByteArray trendCsv(const Trend& trend, const ParameterModel& model)
{
    std::vector<int> tags;
    for (const Trace& t : trend.traces())
        tags.push_back(t.tag);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    record::RecordCsv csv(buffer, record::recordColumns(model, tags));
    csv.writeHeader();

    // A row holds every trace: the file starts with the first round that does (rounds from
    // before the last trace was added have no value of it).
    const SampleStore& store = trend.store();
    std::size_t first = 0;
    auto complete = [&](const Round& r) {
        return std::all_of(trend.traces().begin(), trend.traces().end(), [&r](const Trace& t) { return r.has(t.slot); });
    };
    while (first < store.size() && !complete(store.at(first)))
        ++first;
    if (first == store.size() || tags.empty())
        return bytes;
    const double start = store.at(first).time;
    auto ms = [start](double time) { return static_cast<std::int64_t>(std::llround((time - start) * 1000.0)); };
    std::vector<std::int32_t> values(tags.size());
    for (std::size_t i = first; i < store.size(); ++i) {
        const Round& r = store.at(i);
        if (!complete(r)) {
            csv.gap(ms(r.time));
            continue;
        }
        for (std::size_t k = 0; k < tags.size(); ++k)
            values[k] = r.raw[static_cast<std::size_t>(trend.traces()[k].slot)];
        csv.round(ms(r.time), values);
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
