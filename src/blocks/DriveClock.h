// The drive's clock values as text: a date from (year, month, day) and a time from (hour,
// minute, second), as the drive stores them, in the user's formats. The fault history and the
// Date/Time window both show them this way.
#pragma once

#include "model/DateTimeText.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace vantrel {
class ParameterModel;
}

namespace vantrel::blocks {

// A two-digit year from 0 to 29 lies in 2000 to 2029, from 30 to 99 in 1930 to 1999; 100 and above
// is the year itself. Month and day carry as on a calendar (month 0 is December of the year
// before, day 0 the last day of the month before). None for a field outside the 16-bit signed
// range, a negative year, or a date outside 1 January 100 to 31 December 9999.
std::optional<QDate> DriveDate(std::int64_t year, std::int64_t month, std::int64_t day);
// Fields carry within one day (minute 60 is the next hour); none outside it or the 16-bit range.
std::optional<QTime> DriveTime(std::int64_t hour, std::int64_t minute, std::int64_t second);

// The short date with a four-digit year and the long time; "?" where no date or no time can be
// built.
QString DriveDateText(std::int64_t year, std::int64_t month, std::int64_t day, const DateTimeText& texts);
QString DriveTimeText(std::int64_t hour, std::int64_t minute, std::int64_t second, const DateTimeText& texts);

// "Set to System": the clock read once, its seven values into 256 to 262 in tag order. Online
// each is queued for the drive without touching the changed marks; offline the values are only
// stored and nothing stays queued for those tags, since a clock queued now would set some drive
// back to this moment whenever the settings are next written.
void SetDriveClockToSystem(ParameterModel& model, const QDateTime& now);

}  // namespace vantrel::blocks
