/*
 * Turns the drive's raw clock fields into QDate and QTime values and their display text, and
 * writes the host's clock into the drive's clock tags. DriveDate and DriveTime check the fields
 * and carry any overflow; both text functions give "?" when no value comes back.
 * SetDriveClockToSystem takes one snapshot of the time. It either sends each value through
 * SetParameterValue or stores it directly with its write mark cleared, all under one
 * WriteActionScope.
 */
#include "blocks/DriveClock.h"

#include "model/ParamRecord.h"
#include "model/ParameterModel.h"

#include <limits>

namespace vantrel::blocks {
namespace {

// Checked on the 64-bit inputs before any arithmetic, so the products that follow cannot overflow.
bool fitsInt16(std::int64_t v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

}  // namespace

std::optional<QDate> DriveDate(std::int64_t year, std::int64_t month, std::int64_t day)
{
    if (!fitsInt16(year) || !fitsInt16(month) || !fitsInt16(day) || year < 0)
        return std::nullopt;
    // A year of 5 gives 2005, 45 gives 1945, and 1999 stays 1999.
    const int y = static_cast<int>(year < 30 ? year + 2000 : year < 100 ? year + 1900 : year);
    // Months and days are added onto 1 January, so out-of-range fields carry: (24, 13, 1) gives 1
    // January 2025.
    const QDate date = QDate(y, 1, 1).addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    if (!date.isValid() || date < QDate(100, 1, 1) || date > QDate(9999, 12, 31))
        return std::nullopt;
    return date;
}

std::optional<QTime> DriveTime(std::int64_t hour, std::int64_t minute, std::int64_t second)
{
    if (!fitsInt16(hour) || !fitsInt16(minute) || !fitsInt16(second))
        return std::nullopt;
    // Only the total matters: 1:60:00 is 7200 seconds, which gives 02:00:00; a total of -1 second
    // is rejected.
    const std::int64_t total = hour * 3600 + minute * 60 + second;
    if (total < 0 || total > 86399)
        return std::nullopt;
    return QTime(0, 0).addSecs(static_cast<int>(total));
}

QString DriveDateText(std::int64_t year, std::int64_t month, std::int64_t day, const DateTimeText& texts)
{
    const std::optional<QDate> date = DriveDate(year, month, day);
    return date ? texts.fullYearDate(*date) : QStringLiteral("?");
}

QString DriveTimeText(std::int64_t hour, std::int64_t minute, std::int64_t second, const DateTimeText& texts)
{
    const std::optional<QTime> time = DriveTime(hour, minute, second);
    return time ? texts.longTime(*time) : QStringLiteral("?");
}

void SetDriveClockToSystem(ParameterModel& model, const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // In tag order: second, minute, hour, weekday, day, month, two-digit year. dayOfWeek runs from
    // 1 for Monday to 7 for Sunday, so %7+1 makes Sunday 1 and Monday 2; 2024 % 100 gives 24.
    const std::int32_t values[] = {time.second(), time.minute(), time.hour(), date.dayOfWeek() % 7 + 1,
                                   date.day(),    date.month(),  date.year() % 100};
    // Read once, so every tag is written the same way; an absent online seam counts as offline.
    const bool online = model.seam().online && model.seam().online->isOnline();
    WriteActionScope action(model.state(), QStringLiteral("Date/Time: Set to System"));
    for (int tag = TagClockFirst; tag <= TagClockLast; ++tag) {
        const std::int32_t value = values[tag - TagClockFirst];
        if (online) {
            model.SetParameterValue(tag, value, false, false);
        } else if (ParamRecord* r = model.writableRecord(tag)) {
            r->Value = value;
            // Clearing the write mark leaves nothing queued for these tags offline.
            r->WriteFlag = WriteFlagNone;
        }
    }
}

}  // namespace vantrel::blocks
