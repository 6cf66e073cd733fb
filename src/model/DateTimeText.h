// Every date and time the program shows or prints, as text in the desktop's formats: the status
// bar, the fault history, the Date/Time window and the printed listing all take theirs here.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace vantrel {

// The formats are read once from a locale; the program passes the system's. Examples below are
// for en_US, de_DE and the C locale.
//
// The C and POSIX locales (no LANG: a bare machine, a service account) carry no formats a user
// chose, and theirs read badly beside each other: "14 Dec 2026", a blank as date separator, a
// time zone after the time. There every text takes one English, ISO-style set instead: dates
// 2026-12-14, times 23:58:21, the short time 23:58, English weekday names.
class DateTimeText {
public:
    explicit DateTimeText(const QLocale& locale);
    static DateTimeText system() { return DateTimeText(QLocale::system()); }

    // The short date: 12/14/26, 14.12.26, 2026-12-14.
    QString shortDate(const QDate& date) const;
    // The short date with a four-digit year, for the drive's dates, whose two-digit years stand
    // for 1930 to 2029: 12/14/2026, 14.12.2026, 2026-12-14.
    QString fullYearDate(const QDate& date) const;
    // The weekday name, then month, day and two-digit year joined by the short date's
    // separator: Monday, 12/14/26; Montag, 12.14.26; and Monday, 2026-12-14.
    QString weekdayDate(const QDate& date) const;
    // The time with seconds and without a time zone: 11:58:21 PM, 23:58:21, 23:58:21.
    QString longTime(const QTime& time) const;
    // The short time: 11:58 PM, 23:58, 23:58.
    QString shortTime(const QTime& time) const;
    // Hours 1 to 12 without a leading zero, then AM or PM, in every locale but C, which gives
    // its 24-hour time: 11:58:21 PM, 11:58:21 PM, 23:58:21.
    QString twelveHourTime(const QTime& time) const;

private:
    QLocale locale_;
    bool cDefaults_ = false;
    QString shortDate_;
    QString fullYearDate_;
    QString longTime_;
    QString shortTime_;
    QChar separator_;
};

}  // namespace vantrel
