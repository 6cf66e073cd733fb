#include "trend/TrendFiles.h"

#include "jet/AtomicWrite.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterModel.h"
#include "model/ValueText.h"
#include "trend/Trend.h"

#include <QDir>
#include <QFile>

#include <filesystem>

namespace vantrel::trend {
namespace {

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

QByteArray trendCsv(const Trend& trend, const ParameterModel& model)
{
    QString text = QStringLiteral("time_s");
    for (const Trace& t : trend.traces())
        text += QLatin1Char(',') + csvField(QString::number(t.tag) + QLatin1Char(' ') + model.record(t.tag).Name.trimmed());
    text += QLatin1Char('\n');
    const SampleStore& store = trend.store();
    const double start = store.size() ? store.at(0).time : 0;
    for (std::size_t i = 0; i < store.size(); ++i) {
        const Round& r = store.at(i);
        text += QString::number(r.time - start, 'f', 3);
        for (const Trace& t : trend.traces()) {
            text += QLatin1Char(',');
            if (r.has(t.slot))
                text += FormatScaledValue(r.raw[static_cast<std::size_t>(t.slot)], model.record(t.tag).Attributes);
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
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
