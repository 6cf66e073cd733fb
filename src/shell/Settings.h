// The user's settings in sections "Startup", "Colors" and "Options" of the per-user store:
// typed reads with each key's default, and writes as decimal text or "True"/"False". Section
// "Custom" belongs to the custom window and is not touched here.
#pragma once

#include "shell/StartupSeams.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace vantrel {

// The text conversions of the store, on the program's own number grammar. A text that does not
// convert gives nothing, and the caller uses the key's default.
std::optional<double> settingsNumber(const QString& text);         // may have a fraction
std::optional<std::int32_t> settingsInteger(const QString& text);  // whole numbers only
std::optional<bool> settingsBoolean(const QString& text);          // "True"/"False" any case, or a number

class Settings : public SettingsStore {
public:
    // The program's store: QSettings, ini format, user scope, "Vantrel"/"Vantrel".
    Settings();
    // A store in a given ini file, for tests.
    explicit Settings(const QString& iniFile);
    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // "Startup": placement in twips and the window state (0 normal, 1 minimised, 2 maximised).
    double top() const override;
    double left() const override;
    double height() const override;
    double width() const override;
    int windowState() const override;
    void setTop(int twips) override;
    void setLeft(int twips) override;
    void setHeight(int twips) override;
    void setWidth(int twips) override;
    void setWindowState(int state) override;

    // "Colors": the colour of access kind 0 to 4 in 0x00BBGGRR form.
    std::int32_t color(int kind, std::int32_t defaultColor) const override;
    void setColor(int kind, std::int32_t color) override;

    // "Options".
    bool showTipsAtStartup() const override;
    void setShowTipsAtStartup(bool show) override;

    // "Options"/"CommPort" as stored; CommPort::fromSettingsText and settingsText convert it.
    QString commPortText() const override;
    void setCommPortText(const QString& text) override;
    // "Options"/"RecentPort1".. : the ports the port dialog offers again, the last used first.
    QStringList recentPorts() const;
    void setRecentPorts(const QStringList& texts);
    // "Options"/"JournalFile": the change journal kept elsewhere (a plant's shared drive, a
    // project's folder); empty for the user's own.
    QString journalFile() const;
    // "Options"/"DriveName": the drive's name the change journal gives every value sent.
    QString driveName() const;
    void setDriveName(const QString& name);

    // Writes everything to disk now; false when the store reports an error.
    bool sync() override;
    QString fileName() const;

    static const char* colorKey(int kind);  // "ReadWrite" ... "LinkedDestination", null outside 0..4

private:
    QString text(const char* section, const char* key) const;
    void write(const char* section, const char* key, const QString& value);
    double number(const char* key, double defaultValue) const;

    QSettings& store() const;

    std::function<std::unique_ptr<QSettings>()> open_;
    mutable std::unique_ptr<QSettings> store_;
};

}  // namespace vantrel
