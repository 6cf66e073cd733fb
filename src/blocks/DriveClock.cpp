#include "blocks/DriveClock.h"

#include "model/ParamRecord.h"
#include "model/ParameterModel.h"

#include <QRegularExpression>

#include <limits>

namespace vantrel::blocks {
namespace {

bool fitsInt16(std::int64_t v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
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

QChar dateSeparator(const QLocale& locale)
{
    for (QChar c : locale.dateFormat(QLocale::ShortFormat))
        if (!c.isLetter())
            return c;
    return QLatin1Char('/');
}

}  // namespace

ClockFormats ClockFormats::fromLocale(const QLocale& locale)
{
    return {locale, withFourDigitYear(locale.dateFormat(QLocale::ShortFormat)),
            withoutTimeZone(locale.timeFormat(QLocale::LongFormat))};
}

std::optional<QDate> DriveDate(std::int64_t year, std::int64_t month, std::int64_t day)
{
    if (!fitsInt16(year) || !fitsInt16(month) || !fitsInt16(day) || year < 0)
        return std::nullopt;
    const int y = static_cast<int>(year < 30 ? year + 2000 : year < 100 ? year + 1900 : year);
    const QDate date = QDate(y, 1, 1).addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    if (!date.isValid() || date < QDate(100, 1, 1) || date > QDate(9999, 12, 31))
        return std::nullopt;
    return date;
}

std::optional<QTime> DriveTime(std::int64_t hour, std::int64_t minute, std::int64_t second)
{
    if (!fitsInt16(hour) || !fitsInt16(minute) || !fitsInt16(second))
        return std::nullopt;
    const std::int64_t total = hour * 3600 + minute * 60 + second;
    if (total < 0 || total > 86399)
        return std::nullopt;
    return QTime(0, 0).addSecs(static_cast<int>(total));
}

QString DriveDateText(std::int64_t year, std::int64_t month, std::int64_t day, const ClockFormats& formats)
{
    const std::optional<QDate> date = DriveDate(year, month, day);
    return date ? formats.locale.toString(*date, formats.date) : QStringLiteral("?");
}

QString DriveTimeText(std::int64_t hour, std::int64_t minute, std::int64_t second, const ClockFormats& formats)
{
    const std::optional<QTime> time = DriveTime(hour, minute, second);
    return time ? formats.locale.toString(*time, formats.time) : QStringLiteral("?");
}

QString SystemDateText(const QDate& date, const ClockFormats& formats)
{
    const QChar sep = dateSeparator(formats.locale);
    return formats.locale.dayName(date.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           QString::number(date.month()) + sep + QString::number(date.day()) + sep +
           QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
}

QString SystemTimeText(const QTime& time)
{
    const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(h)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void SetDriveClockToSystem(ParameterModel& model, const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    const std::int32_t values[] = {time.second(), time.minute(), time.hour(), date.dayOfWeek() % 7 + 1,
                                   date.day(),    date.month(),  date.year() % 100};
    const bool online = model.seam().online && model.seam().online->isOnline();
    for (int tag = TagClockFirst; tag <= TagClockLast; ++tag) {
        const std::int32_t value = values[tag - TagClockFirst];
        if (online) {
            model.SetParameterValue(tag, value, false, false);
        } else if (ParamRecord* r = model.writableRecord(tag)) {
            r->Value = value;
            r->WriteFlag = WriteFlagNone;
        }
    }
}

}  // namespace vantrel::blocks
