#include "model/DateTimeText.h"

#include <QRegularExpression>

namespace vantrel {
namespace {

// Qt's system locale takes its formats from LC_TIME but its language from LC_ALL, LC_MESSAGES
// or LANG, so the formats themselves tell whether the user has any: no other locale shares
// C's short date "d MMM yyyy".
bool hasCFormats(const QLocale& locale)
{
    const QLocale c = QLocale::c();
    return locale.dateFormat(QLocale::ShortFormat) == c.dateFormat(QLocale::ShortFormat) &&
           locale.timeFormat(QLocale::LongFormat) == c.timeFormat(QLocale::LongFormat);
}

// The time-zone field and the blank before it.
QString withoutTimeZone(QString format)
{
    static const QRegularExpression zone(QStringLiteral("\\s*t+"));
    return format.remove(zone).trimmed();
}

// "yy" alone becomes "yyyy"; a format that already has four digits stays.
QString withFourDigitYear(QString format)
{
    if (format.contains(QLatin1String("yyyy")))
        return format;
    return format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
}

QChar dateSeparator(const QString& format)
{
    for (QChar c : format)
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

}  // namespace

DateTimeText::DateTimeText(const QLocale& locale) : cDefaults_(hasCFormats(locale))
{
    if (cDefaults_) {
        locale_ = QLocale::c();
        shortDate_ = fullYearDate_ = QStringLiteral("yyyy-MM-dd");
        longTime_ = QStringLiteral("HH:mm:ss");
        shortTime_ = QStringLiteral("HH:mm");
        return;
    }
    locale_ = locale;
    shortDate_ = locale.dateFormat(QLocale::ShortFormat);
    fullYearDate_ = withFourDigitYear(shortDate_);
    longTime_ = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    shortTime_ = withoutTimeZone(locale.timeFormat(QLocale::ShortFormat));
    separator_ = dateSeparator(shortDate_);
}

QString DateTimeText::shortDate(const QDate& date) const { return locale_.toString(date, shortDate_); }

QString DateTimeText::fullYearDate(const QDate& date) const { return locale_.toString(date, fullYearDate_); }

QString DateTimeText::weekdayDate(const QDate& date) const
{
    const QString weekday = locale_.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ");
    if (cDefaults_)
        return weekday + shortDate(date);
    return weekday + QString::number(date.month()) + separator_ + QString::number(date.day()) + separator_ +
           QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString DateTimeText::longTime(const QTime& time) const { return locale_.toString(time, longTime_); }

QString DateTimeText::shortTime(const QTime& time) const { return locale_.toString(time, shortTime_); }

QString DateTimeText::twelveHourTime(const QTime& time) const
{
    if (cDefaults_)
        return longTime(time);
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

}  // namespace vantrel
