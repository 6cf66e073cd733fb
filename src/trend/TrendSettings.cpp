/*
 * Keeps the trend's traces, span, normalising and trigger in an INI file through QSettings, either
 * the user's own settings file or a given one. load checks each key and applies it, leaving the
 * trend's value where a key is missing or invalid. save writes every key back and reports whether
 * QSettings could store them. Traces are loaded before the trigger, whose trace index is checked
 * against them.
 */
#include "trend/TrendSettings.h"

#include "trend/Trend.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace vantrel::trend {
namespace {

const QString kTraceKey = QStringLiteral("Trend/Trace%1");  // "TAG,RRGGBB,hidden"

}  // namespace

TrendSettings::TrendSettings()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                                            QStringLiteral("Vantrel")))
{
}

TrendSettings::TrendSettings(const QString& iniFile) : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

TrendSettings::~TrendSettings() = default;

void TrendSettings::load(Trend& trend) const
{
    // A missing key reads as empty text, whose tag does not parse, so that slot adds nothing. A
    // tag that addTrace refuses is skipped the same way, and the loaded traces close up.
    for (int k = 0; k < kMaxTraces; ++k) {
        const QStringList parts = settings_->value(kTraceKey.arg(k)).toString().split(QLatin1Char(','));
        bool tagOk = false;
        const int tag = parts.value(0).toInt(&tagOk);
        if (!tagOk || !trend.addTrace(tag))
            continue;
        const int index = static_cast<int>(trend.traces().size()) - 1;
        bool colorOk = false;
        // The colour is hex without a prefix, as save writes it, for example "d55e00"; values
        // above 0xFFFFFF are ignored.
        const uint color = parts.value(1).toUInt(&colorOk, 16);
        if (colorOk && color <= 0xFFFFFFu)
            trend.setColor(index, color);
        trend.setHidden(index, parts.value(2) == QLatin1String("1"));
    }
    bool ok = false;
    const int span = settings_->value(QStringLiteral("Trend/Span")).toInt(&ok);
    if (ok && std::find(kSpans.begin(), kSpans.end(), span) != kSpans.end())
        trend.setSpan(span);
    trend.setNormalise(settings_->value(QStringLiteral("Trend/Normalise")).toString() == QLatin1String("1"));

    // Starting from the trend's trigger keeps its values for every key that fails to parse or lies
    // out of range.
    TriggerSettings trigger = trend.trigger();
    const double level = settings_->value(QStringLiteral("Trend/TriggerLevel")).toDouble(&ok);
    if (ok)
        trigger.level = level;
    const double share = settings_->value(QStringLiteral("Trend/TriggerShare")).toDouble(&ok);
    if (ok && share >= 0 && share <= 1)
        trigger.preShare = share;
    const int traceIndex = settings_->value(QStringLiteral("Trend/TriggerTrace")).toInt(&ok);
    if (ok && traceIndex >= 0 && traceIndex < static_cast<int>(trend.traces().size()))
        trigger.trace = traceIndex;
    // Any text other than "Falling", a missing key included, gives a rising edge.
    trigger.edge = settings_->value(QStringLiteral("Trend/TriggerEdge")).toString() == QLatin1String("Falling")
                       ? TriggerEdge::Falling
                       : TriggerEdge::Rising;
    trend.setTrigger(trigger);
}

bool TrendSettings::save(const Trend& trend)
{
    const auto& traces = trend.traces();
    for (int k = 0; k < kMaxTraces; ++k) {
        if (k < static_cast<int>(traces.size())) {
            const Trace& t = traces[static_cast<std::size_t>(k)];
            // For example, tag 12 in colour 0x0072B2, hidden, is written as "12,0072b2,1".
            settings_->setValue(kTraceKey.arg(k), QStringLiteral("%1,%2,%3")
                                                      .arg(t.tag)
                                                      .arg(t.color, 6, 16, QLatin1Char('0'))
                                                      .arg(t.hidden ? 1 : 0));
        } else {
            // Slots past the current traces are removed; otherwise load would bring back traces
            // removed since the last save.
            settings_->remove(kTraceKey.arg(k));
        }
    }
    settings_->setValue(QStringLiteral("Trend/Span"), trend.span());
    settings_->setValue(QStringLiteral("Trend/Normalise"), trend.normalise() ? 1 : 0);
    const TriggerSettings& trigger = trend.trigger();
    settings_->setValue(QStringLiteral("Trend/TriggerTrace"), trigger.trace);
    settings_->setValue(QStringLiteral("Trend/TriggerLevel"), trigger.level);
    settings_->setValue(QStringLiteral("Trend/TriggerEdge"),
                        trigger.edge == TriggerEdge::Falling ? QStringLiteral("Falling") : QStringLiteral("Rising"));
    settings_->setValue(QStringLiteral("Trend/TriggerShare"), trigger.preShare);
    // sync writes the file now, so that status reports whether it could be written.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

}  // namespace vantrel::trend
