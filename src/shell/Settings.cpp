/*
 * Reads and writes the program's settings in an INI store: window placement under Startup, colours
 * under Colors, and tips, port, journal, recent ports and drive name under Options. Every read
 * goes through text() and then settingsNumber, settingsInteger or settingsBoolean, so a missing,
 * malformed or out-of-range entry yields the caller's default. The QSettings object is made on
 * first use by the factory the constructor picked.
 */
#include "shell/Settings.h"

#include "model/ColorRef.h"
#include "link/CommPort.h"
#include "model/ValueText.h"

#include <QSettings>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

// Defaults for the stored window placement, in the same twips the setters write.
constexpr double kDefaultTop = 100;
constexpr double kDefaultLeft = 150;
constexpr double kDefaultHeight = 7000;
constexpr double kDefaultWidth = 11000;
constexpr int kDefaultWindowState = 0;

const char* const kColorKeys[] = {"ReadWrite", "ICR-RW", "ICR-RO", "ReadOnly", "LinkedDestination"};

}  // namespace

std::optional<double> settingsNumber(const QString& text)
{
    const std::optional<long double> value = NumericTextValue(text);
    // Anything a window position could never be counts as not a number, so the later
    // conversion to pixels stays in range.
    constexpr long double kLimit = std::numeric_limits<std::int32_t>::max();
    // The negated comparison also rejects NaN; e.g. "1e12" gives nullopt and the caller's default.
    if (!value || !(std::fabs(*value) <= kLimit))
        return std::nullopt;
    return static_cast<double>(*value);
}

std::optional<std::int32_t> settingsInteger(const QString& text)
{
    const std::optional<long double> value = NumericTextValue(text);
    // Only whole numbers in int32 range pass: "3" gives 3, while "2.5" and "3e10" give nullopt.
    if (!value || *value != std::floor(*value) || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<bool> settingsBoolean(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Besides True and False in any case, numeric text counts: "0" is false and "-1" or "2" is
    // true.
    if (const std::optional<long double> value = NumericTextValue(text))
        return *value != 0;
    return std::nullopt;
}

Settings::Settings()
    : open_([] {
          // The per-user INI store named by organisation and application.
          return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                                             QStringLiteral("Vantrel"));
      })
{
}

Settings::Settings(const QString& iniFile)
    : open_([iniFile] { return std::make_unique<QSettings>(iniFile, QSettings::IniFormat); })
{
}

QSettings& Settings::store() const
{
    // Opening reads the file, so it waits for the first use: a second instance that ends at the
    // instance lock never reads the store.
    if (!store_)
        store_ = open_();
    return *store_;
}

Settings::~Settings() = default;

QString Settings::text(const char* section, const char* key) const
{
    const QString path = QLatin1String(section) + QLatin1Char('/') + QLatin1String(key);
    // A missing key gives an invalid QVariant, which also becomes an empty string below.
    const QVariant value = store().value(path);
    // A hand-edited value with a comma comes back as a list: it is no valid setting.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

void Settings::write(const char* section, const char* key, const QString& value)
{
    store().setValue(QLatin1String(section) + QLatin1Char('/') + QLatin1String(key), value);
}

double Settings::number(const char* key, double defaultValue) const
{
    return settingsNumber(text("Startup", key)).value_or(defaultValue);
}

double Settings::top() const { return number("Top", kDefaultTop); }
double Settings::left() const { return number("Left", kDefaultLeft); }
double Settings::height() const { return number("Height", kDefaultHeight); }
double Settings::width() const { return number("Width", kDefaultWidth); }

int Settings::windowState() const
{
    const std::optional<std::int32_t> state = settingsInteger(text("Startup", "WindowState"));
    // Only 0, 1 or 2 are kept; e.g. a stored "3" or "1.5" gives the default 0.
    return state && *state >= 0 && *state <= 2 ? *state : kDefaultWindowState;
}

void Settings::setTop(int twips) { write("Startup", "Top", QString::number(twips)); }
void Settings::setLeft(int twips) { write("Startup", "Left", QString::number(twips)); }
void Settings::setHeight(int twips) { write("Startup", "Height", QString::number(twips)); }
void Settings::setWidth(int twips) { write("Startup", "Width", QString::number(twips)); }
void Settings::setWindowState(int state) { write("Startup", "WindowState", QString::number(state)); }

const char* Settings::colorKey(int kind)
{
    // Indices 0 to 4 name a colour key; any other index gives nullptr, so color returns its
    // default and setColor writes nothing.
    return kind >= 0 && kind < static_cast<int>(std::size(kColorKeys)) ? kColorKeys[kind] : nullptr;
}

std::int32_t Settings::color(int kind, std::int32_t defaultColor) const
{
    const char* key = colorKey(kind);
    if (!key)
        return defaultColor;
    const std::optional<std::int32_t> color = settingsInteger(text("Colors", key));
    // The colour must lie in 0 to kColorRefMax, else the default is used.
    return color && *color >= 0 && *color <= kColorRefMax ? *color : defaultColor;
}

void Settings::setColor(int kind, std::int32_t color)
{
    if (const char* key = colorKey(kind))
        write("Colors", key, QString::number(color));
}

bool Settings::showTipsAtStartup() const
{
    return settingsBoolean(text("Options", "Show Tips at Startup")).value_or(true);
}

void Settings::setShowTipsAtStartup(bool show)
{
    write("Options", "Show Tips at Startup", show ? QStringLiteral("True") : QStringLiteral("False"));
}

QString Settings::commPortText() const
{
    return text("Options", "CommPort");
}

void Settings::setCommPortText(const QString& text)
{
    write("Options", "CommPort", text);
}

QString Settings::journalFile() const { return text("Options", "JournalFile"); }

QString Settings::driveName() const { return text("Options", "DriveName"); }

void Settings::setDriveName(const QString& name)
{
    write("Options", "DriveName", name);
    // Written to disk at once rather than at the store's next sync.
    store().sync();
}

QStringList Settings::recentPorts() const
{
    QStringList texts;
    for (int n = 1; n <= RecentPortCount; ++n) {
        const QString key = QStringLiteral("Options/RecentPort%1").arg(n);
        const QVariant value = store().value(key);
        // Empty or non-text slots are skipped, so the list closes its gaps: slots 1 and 3 filled
        // give two entries.
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            texts << value.toString();
    }
    return texts;
}

void Settings::setRecentPorts(const QStringList& texts)
{
    for (int n = 1; n <= RecentPortCount; ++n) {
        const QString key = QStringLiteral("Options/RecentPort%1").arg(n);
        // Slots past the end of the list are removed, so a shorter list leaves no stale ports
        // behind.
        if (n <= texts.size())
            store().setValue(key, texts[n - 1]);
        else
            store().remove(key);
    }
    store().sync();
}

bool Settings::sync()
{
    store().sync();
    // True only when the write left the store without an error.
    return store().status() == QSettings::NoError;
}

QString Settings::fileName() const
{
    return store().fileName();
}

}  // namespace vantrel
