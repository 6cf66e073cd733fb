// The trend's choices kept for the next start, in section "Trend" of the per-user store: the
// traces (tag, colour, hidden), the span, Normalise and the trigger's settings.
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace vantrel::trend {

class Trend;

class TrendSettings {
public:
    TrendSettings();                               // the program's store
    explicit TrendSettings(const QString& iniFile);  // a store in a given file, for tests
    ~TrendSettings();
    TrendSettings(const TrendSettings&) = delete;
    TrendSettings& operator=(const TrendSettings&) = delete;

    // Entries that do not read as a value keep the trend's own; tags outside the table are
    // left out.
    void load(Trend& trend) const;
    bool save(const Trend& trend);

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vantrel::trend
