// Every date and time text in the formats of the locales users have, and in the one set that
// stands in for the C and POSIX locales' formats.
#include "model/DateTimeText.h"

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as code units.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel {
namespace {

const QDate kDate(2026, 12, 14);  // a Monday
const QTime kEvening(23, 58, 21);
const QTime kMorning(9, 5, 7);

TEST(DateTimeText, EachTextInEachLocale)
{
    const struct {
        const char* locale;  // as LANG names it
        const char *shortDate, *fullYearDate, *weekdayDate, *longTime, *morning, *shortTime, *twelveHour;
    } cases[] = {
        {"en_US.UTF-8", "12/14/26", "12/14/2026", "Monday, 12/14/26", "11:58:21 PM", "9:05:07 AM", "11:58 PM", "11:58:21 PM"},
        {"de_DE.UTF-8", "14.12.26", "14.12.2026", "Montag, 12.14.26", "23:58:21", "09:05:07", "23:58", "11:58:21 PM"},
        {"en_GB.UTF-8", "14/12/2026", "14/12/2026", "Monday, 12/14/26", "23:58:21", "09:05:07", "23:58", "11:58:21 PM"},
        // No formats of the user's own: one English, ISO-style set for every text.
        {"C", "2026-12-14", "2026-12-14", "Monday, 2026-12-14", "23:58:21", "09:05:07", "23:58", "23:58:21"},
        {"POSIX", "2026-12-14", "2026-12-14", "Monday, 2026-12-14", "23:58:21", "09:05:07", "23:58", "23:58:21"},
        {"C.UTF-8", "2026-12-14", "2026-12-14", "Monday, 2026-12-14", "23:58:21", "09:05:07", "23:58", "23:58:21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const DateTimeText texts(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(texts.shortDate(kDate), c.shortDate);
        EXPECT_EQ(texts.fullYearDate(kDate), c.fullYearDate);
        EXPECT_EQ(texts.weekdayDate(kDate), c.weekdayDate);
        EXPECT_EQ(texts.longTime(kEvening), c.longTime);  // never a time zone
        EXPECT_EQ(texts.longTime(kMorning), c.morning);
        EXPECT_EQ(texts.shortTime(kEvening), c.shortTime);
        EXPECT_EQ(texts.twelveHourTime(kEvening), c.twelveHour);
    }
}

TEST(DateTimeText, WeekdayDateKeepsMonthAndDayWithoutZerosAndATwoDigitYear)
{
    const DateTimeText us(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.weekdayDate(QDate(2005, 1, 2)), "Sunday, 1/2/05");
    EXPECT_EQ(DateTimeText(QLocale(QLocale::German, QLocale::Germany)).weekdayDate(QDate(2005, 1, 2)), "Sonntag, 1.2.05");
    const struct {
        QTime time;
        const char* text;
    } times[] = {
        {QTime(0, 0, 0), "12:00:00 AM"},
        {QTime(9, 5, 7), "9:05:07 AM"},
        {QTime(12, 0, 0), "12:00:00 PM"},
        {QTime(21, 5, 7), "9:05:07 PM"},
    };
    for (const auto& t : times)
        EXPECT_EQ(us.twelveHourTime(t.time), t.text);
}

}  // namespace
}  // namespace vantrel
