// The fault log, timer, drive clock and peak-detector windows' own logic, headless, on the
// shipped preset table: fault names and history lines, clock texts in a pinned locale, Clear
// Fault and Set to System online and offline, the timer's bubble, emulation slot and switch, and
// the peak detector's source counts.
#include "BlockFixture.h"

#include "blocks/DriveClock.h"
#include "blocks/FaultLog.h"
#include "blocks/windows/BlockWindows.h"
#include "emulation/TimerEmulation.h"
#include "model/ParamRecord.h"
#include "model/ValueText.h"

#include <functional>

namespace vantrel::test {
namespace {

using namespace blocks;

// Built once and pinned to US English, so the expected dates and times do not depend on the
// machine's locale.
const DateTimeText& usTexts()
{
    static const DateTimeText texts(QLocale(QLocale::English, QLocale::UnitedStates));
    return texts;
}

// Inclusive at both ends; empty when first is greater than last.
std::vector<int> range(int first, int last)
{
    std::vector<int> tags;
    for (int t = first; t <= last; ++t)
        tags.push_back(t);
    return tags;
}

TEST(FaultNames, EachNamedBitInOrderAndNoneWithoutOne)
{
    // Each named bit adds its name and ", ", and a mask with no named bit gives "None, ". 17 is
    // bits 0 and 4, Field Loss and OverCurrent, and 65535 lists all ten names, for bits 0 to 9.
    const struct {
        std::int32_t mask;
        const char* text;
    } cases[] = {
        {0, "None, "},
        {0xFC00, "None, "},  // bits 10 to 15 have no name
        {17, "Field Loss, OverCurrent, "},
        {65535,
         "Field Loss, VFB Loss, OverVoltage, OverSpeed, OverCurrent, OverTemp, PhaseLoss, CT ID Board Error, "
         "Phase Lock Error, Thermistor Open, "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFault(c.mask), QString::fromUtf8(c.text)) << c.mask;
}

TEST(DriveClockText, DatesCarryAsOnACalendarWithinTheYearWindow)
{
    // Years 0–29 read as 2000–2029, 30–99 as 1930–1999, and 100 or more as given. Fields carry as
    // on a calendar: (0, 0, 0) is year 2000, month 0 is December 1999 and day 0 is 30 November.
    // Month 13 of 99 is January 2000, and 29 February 2026 is 1 March. A field outside 16 bits, or
    // a result outside 100–9999, gives "?"; (100, 0, 1) carries back into year 99.
    const struct {
        std::int64_t year, month, day;
        const char* text;
    } cases[] = {
        {0, 0, 0, "11/30/1999"},     // month 0 is December before, day 0 the day before
        {1, 11, 29, "11/29/2001"},
        {29, 1, 1, "1/1/2029"},      // the window's edges
        {30, 1, 1, "1/1/1930"},
        {99, 13, 1, "1/1/2000"},     // month 13 carries into the next year
        {26, 2, 29, "3/1/2026"},     // day carry
        {2026, 12, 13, "12/13/2026"},
        {-1, 1, 1, "?"},             // negative year
        {32768, 1, 1, "?"},          // outside 16 bits
        {5, -32769, 1, "?"},
        {5, 1, 32768, "?"},
        {9999, 13, 1, "?"},          // past 31 December 9999
        {100, 0, 1, "?"},            // before 1 January 100
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveDateText(c.year, c.month, c.day, usTexts()), QString::fromUtf8(c.text))
            << c.year << " " << c.month << " " << c.day;
}

TEST(DriveClockText, TimesCarryWithinOneDay)
{
    // Carries stay within the day: (0, −1, 60) is one minute back and sixty seconds on, so
    // midnight, while 24:00:00 and a second before midnight are "?". 40000 seconds is rejected for
    // its size, though it would fit in the day.
    const struct {
        std::int64_t hour, minute, second;
        const char* text;
    } cases[] = {
        {0, 0, 0, "12:00:00 AM"},
        {10, 59, 60, "11:00:00 AM"},  // minute and second carry
        {0, 60, 0, "1:00:00 AM"},
        {0, -1, 60, "12:00:00 AM"},
        {23, 59, 59, "11:59:59 PM"},
        {24, 0, 0, "?"},              // past the day
        {0, 0, -1, "?"},
        {0, 0, 40000, "?"},           // outside 16 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveTimeText(c.hour, c.minute, c.second, usTexts()), QString::fromUtf8(c.text))
            << c.hour << " " << c.minute << " " << c.second;
}

TEST(DriveClockText, FourDigitYearsAndNoTimeZoneInEveryLocale)
{
    EXPECT_EQ(DriveTimeText(13, 4, 5, usTexts()), QStringLiteral("1:04:05 PM"));
    const DateTimeText german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DriveDateText(5, 1, 2, german), QStringLiteral("02.01.2005"));
    EXPECT_EQ(DriveTimeText(13, 4, 5, german), QStringLiteral("13:04:05"));
    const DateTimeText c(QLocale::c());
    EXPECT_EQ(DriveDateText(0, 0, 0, c), QStringLiteral("1999-11-30"));
    EXPECT_EQ(DriveTimeText(0, 0, 0, c), QStringLiteral("00:00:00"));
}

class FaultLogTest : public BlockFixture {
protected:
    // Writes the values to consecutive tags starting at first.
    void setEntry(int first, std::vector<std::int32_t> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            setValue(first + static_cast<int>(i), values[i]);
    }
};

TEST_F(FaultLogTest, AnEntryIsFaultsWeekdayDateAndTime)
{
    for (int tag = kFaultHistoryFirst; tag <= kFaultHistoryLast; ++tag)
        setValue(tag, 0);
    // An all-zero entry: mask 0 is "None, ", weekday 0 is "Null", the date carries back to 30
    // November 1999, and the time is midnight.
    EXPECT_EQ(GetFaultData(m.model, 263, usTexts()), QStringLiteral("None, Null, 11/30/1999, 12:00:00 AM"));
    // mask, second, minute, hour, weekday, day, month, year
    setEntry(271, {17, 5, 4, 13, 1, 2, 1, 5});
    EXPECT_EQ(GetFaultData(m.model, 271, usTexts()),
              QStringLiteral("Field Loss, OverCurrent, Sunday, 1/2/2005, 1:04:05 PM"));
    // A weekday outside the table names nothing; a field that makes no date or time reads "?".
    setEntry(279, {0, 0, 0, 24, 8, 1, 1, -3});
    EXPECT_EQ(GetFaultData(m.model, 279, usTexts()), QStringLiteral("None, , ?, ?"));
}

TEST_F(FaultLogTest, TheHistoryIsFiveLinesMostRecentFirstEachEndingInCrLf)
{
    for (int tag = kFaultHistoryFirst; tag <= kFaultHistoryLast; ++tag)
        setValue(tag, 0);
    // A different single bit per entry, so each line can be matched to its entry.
    const int masks[] = {1, 2, 4, 8, 16};
    for (int i = 0; i < 5; ++i)
        setValue(kFaultHistoryEntries[i], masks[i]);
    const QString text = FaultHistoryText(m.model, usTexts());
    // Every line ends in CR LF, so the split leaves an empty sixth part; the counts of 5 CRs and 5
    // LFs rule out any extra bare line break.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(text.count(QLatin1Char('\n')), 5);
    EXPECT_EQ(text.count(QLatin1Char('\r')), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lines[i].startsWith(GetFault(masks[i]) + QStringLiteral("Null, "))) << i;
}

TEST_F(FaultLogTest, ItPollsItsRowsAndTheHistoryAndReturnsExactlyThat)
{
    const std::vector<int> before = readFlags();
    auto w = open(faultLogWindow());
    // The four single tags plus 263–302, forty tags: five entries of eight.
    std::vector<int> expected = {254, 255, 304, 327};
    for (int tag : range(263, 302))
        expected.push_back(tag);
    EXPECT_EQ(sortedHeld(*w), sorted(expected));
    // A tick must not change what is held, and closing releases all of it.
    w->tick();
    w.reset();
    EXPECT_EQ(readFlags(), before);
}

TEST_F(FaultLogTest, ClearFaultFollowsTheLatchedFaultAndQueuesOnlyOnline)
{
    setValue(304, 0);
    // Tag 304 at 0 disables Clear Fault; at 3 it enables it.
    EXPECT_FALSE(ClearFaultEnabled(m.model));
    setValue(304, 3);
    EXPECT_TRUE(ClearFaultEnabled(m.model));

    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        m.fakes.online.online = online;
        // Tag 420, its write flag and the marks are reset on each pass, so the online pass does
        // not see what the offline pass left.
        setValue(420, 0);
        m.at(420).WriteFlag = WriteFlagNone;
        m.state.WritesPending = false;
        m.state.FileChanged = false;
        m.state.DriveChanged = false;
        const std::size_t titles = m.fakes.title.titles.size();
        ClearFault(m.model);
        EXPECT_EQ(m.at(420).Value, 1);
        EXPECT_EQ(m.at(420).WriteFlag, online ? WriteFlagQueued : WriteFlagNone);
        EXPECT_EQ(m.state.WritesPending, online);
        EXPECT_FALSE(m.state.FileChanged);
        EXPECT_FALSE(m.state.DriveChanged);
        // The title may not be updated at all; if it is, it must not show the changed mark.
        if (m.fakes.title.titles.size() > titles) {
            EXPECT_FALSE(m.fakes.title.last().endsWith(QStringLiteral("*]")));
        }
    }
}

class DriveClockTest : public BlockFixture {};

TEST_F(DriveClockTest, SetToSystemWritesTheClockReadOnce)
{
    const struct {
        QDateTime now;
        // 256 second, 257 minute, 258 hour, 259 weekday (Sunday 1, Saturday 7), 260 day, 261 month
        // and 262 the year's last two digits: 2100 gives 0, and 19 December 2026 at 00:00:59 gives
        // {59, 0, 0, 7, 19, 12, 26}.
        std::int32_t values[7];  // 256 to 262
    } cases[] = {
        {QDateTime(QDate(2005, 1, 2), QTime(13, 4, 5)), {5, 4, 13, 1, 2, 1, 5}},    // a Sunday, a year ending in 05
        {QDateTime(QDate(2026, 12, 19), QTime(0, 0, 59)), {59, 0, 0, 7, 19, 12, 26}},  // a Saturday
        {QDateTime(QDate(2100, 3, 1), QTime(23, 59, 0)), {0, 59, 23, 2, 1, 3, 0}},
    };
    for (const auto& c : cases) {
        SetDriveClockToSystem(m.model, c.now);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(m.at(256 + i).Value, c.values[i]) << c.now.toString().toStdString() << " tag " << 256 + i;
    }
}

TEST_F(DriveClockTest, OfflineTheClockIsStoredAndNothingStaysQueued)
{
    // A write queued before, offline, must not survive: the offline store leaves every clock tag
    // unqueued.
    m.at(256).WriteFlag = WriteFlagQueued;  // a hand edit queued earlier
    m.state.FileChanged = true;
    m.model.UpdateTitle();
    const QString title = m.fakes.title.last();
    SetDriveClockToSystem(m.model, QDateTime(QDate(2005, 1, 2), QTime(13, 4, 5)));
    for (int tag = 256; tag <= 262; ++tag)
        EXPECT_EQ(m.at(tag).WriteFlag, WriteFlagNone) << tag;
    EXPECT_EQ(m.at(262).Value, 5);
    EXPECT_FALSE(m.state.WritesPending);
    // FileChanged was set before and stays set, and the title is unchanged, so the clock store
    // adds no mark of its own.
    EXPECT_TRUE(m.state.FileChanged);
    EXPECT_EQ(m.fakes.title.last(), title);
}

TEST_F(DriveClockTest, OnlineEachClockTagIsQueuedAndTheMarksStayAsTheyWere)
{
    m.fakes.online.online = true;
    // Online each tag is queued, but FileChanged, DriveChanged and the title's "*]" keep whatever
    // they were before.
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        m.state.FileChanged = changed;
        m.state.DriveChanged = changed;
        SetDriveClockToSystem(m.model, QDateTime(QDate(2005, 1, 2), QTime(13, 4, 5)));
        for (int tag = 256; tag <= 262; ++tag)
            EXPECT_EQ(m.at(tag).WriteFlag, WriteFlagQueued) << tag;
        EXPECT_TRUE(m.state.WritesPending);
        EXPECT_EQ(m.state.FileChanged, changed);
        EXPECT_EQ(m.state.DriveChanged, changed);
        EXPECT_EQ(m.fakes.title.last().endsWith(QStringLiteral("*]")), changed);
    }
}

TEST_F(DriveClockTest, TheWindowPollsTheSevenClockTags)
{
    const std::vector<int> before = readFlags();
    auto w = open(dateTimeWindow());
    // Exactly the seven clock tags, one per row in tag order, and all released on close.
    EXPECT_EQ(sortedHeld(*w), range(256, 262));
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(w->rowTag(row), 256 + row);
    w.reset();
    EXPECT_EQ(readFlags(), before);
}

// A slot that records what it was called with and may change the table.
class RecordingEmulation : public BlockEmulation {
public:
    RecordingEmulation(std::vector<bool>& calls, std::function<void()> action) : calls_(calls), action_(std::move(action)) {}
    void refresh(bool online) override
    {
        calls_.push_back(online);
        if (action_)
            action_();
    }

private:
    std::vector<bool>& calls_;
    std::function<void()> action_;
};

class TimerWindowTest : public BlockFixture {
protected:
    // Finds a moved line by id; on a miss it records a failure and returns a static empty
    // geometry, so the caller still gets a reference.
    const LineGeometry& line(const BlockWindowModel& w, const char* id)
    {
        for (const MovedLine& l : w.lines())
            if (l.id == id)
                return l.line;
        ADD_FAILURE() << id;
        static const LineGeometry none;
        return none;
    }
    // The bubble is hidden when "ShapeInvert" is in the view's hidden list.
    static bool bubbleHidden(const TickView& view)
    {
        return std::find(view.hidden.begin(), view.hidden.end(), "ShapeInvert") != view.hidden.end();
    }
};

TEST_F(TimerWindowTest, TheBubbleShowsOnlyForTheExactTextTrue)
{
    auto w = open(timerWindow());
    setValue(365, 1);
    EXPECT_EQ(w->tick().rows[4].text, QStringLiteral("True"));
    EXPECT_FALSE(bubbleHidden(w->lastView()));
    setValue(365, 0);
    EXPECT_TRUE(bubbleHidden(w->tick()));
    // Shown as a plain number, 1 is not "True".
    m.at(365).Attributes = 0;
    setValue(365, 1);
    EXPECT_EQ(w->tick().rows[4].text, QStringLiteral("1"));
    EXPECT_TRUE(bubbleHidden(w->lastView()));
}

TEST_F(TimerWindowTest, TheSwitchLeansUpOnlyWhileTheTimerIsAboveTheThreshold)
{
    auto w = open(timerWindow());
    const struct {
        std::int32_t timer, threshold;
        // Tag 428 is the timer and tag 312 the threshold. Only a timer greater than the threshold
        // puts the blade's end at y 300 and the actuator at 420; equal or below puts them at 675
        // and 555.
        double blade, actuator;
    } cases[] = {
        {11, 10, 180 + 120, 180 + 240},  // Greater Than
        {10, 10, 660 + 15, 660 - 105},   // equal: Less Than or Equal
        {-5, 10, 660 + 15, 660 - 105},
    };
    for (const auto& c : cases) {
        setValue(428, c.timer);
        setValue(312, c.threshold);
        w->tick();
        EXPECT_EQ(line(*w, "LineSwitch").y2, c.blade) << c.timer;
        EXPECT_EQ(line(*w, "LineActuator").y1, c.actuator) << c.timer;
    }
}

TEST_F(TimerWindowTest, RowsShowTheValuesBeforeTheSlotAndTheSwitchThoseAfterIt)
{
    setValue(428, 0);
    setValue(312, 10);
    const QString before = FormatParameterValue(0, m.at(428).Attributes);
    std::vector<bool> calls;
    auto w = open(timerWindow());
    // The slot sets tag 428 to 50 during the tick. The first tick's row 6 still shows 0 while the
    // switch already leans up, so rows are read before the slot and the switch after it. Row 6
    // shows 50 only on the next tick.
    w->setEmulation(std::make_unique<RecordingEmulation>(calls, [this] { setValue(428, 50); }));
    const TickView& view = w->tick();
    EXPECT_EQ(view.rows[6].text, before);
    EXPECT_EQ(line(*w, "LineSwitch").y2, 180 + 120);
    EXPECT_EQ(w->tick().rows[6].text, FormatParameterValue(50, m.at(428).Attributes));

    m.fakes.online.online = true;
    w->tick();
    // Two offline ticks, then one online: the slot is given the link state on each tick.
    EXPECT_EQ(calls, (std::vector<bool>{false, false, true}));
    w->unload();
    EXPECT_FALSE(w->hasEmulation());  // the block stops with its window
}

TEST_F(TimerWindowTest, WithoutASlotNothingChangesOffline)
{
    setValue(311, 0);
    setValue(365, 0);
    setValue(428, 7);
    setValue(315, 3);
    auto w = open(timerWindow());
    // With no slot, five offline ticks leave tags 428 and 315 where they were set.
    for (int i = 0; i < 5; ++i)
        w->tick();
    EXPECT_EQ(m.at(428).Value, 7);
    EXPECT_EQ(m.at(315).Value, 3);
}

class MinMaxWindowTest : public BlockFixture {};

TEST_F(MinMaxWindowTest, TheSourceCountFollowsParameter412)
{
    const std::vector<int> before = readFlags();
    setValue(412, 100);
    {
        auto w = open(minMaxWindow());
        // The rows 412–416 are held before the first tick reads the source from tag 412.
        EXPECT_EQ(sortedHeld(*w), range(412, 416));  // closing now would release these only
        w->tick();
        EXPECT_EQ(w->linkTarget(), 100);
        setValue(412, 101);
        w->tick();
        // The source follows tag 412 on each tick: 101 replaces 100, and 100 is released.
        EXPECT_EQ(sorted(w->heldTags()), sorted({412, 413, 414, 415, 416, 101}));
        // Changed after the last tick, so closing releases 101, which the window holds, and never
        // touches 102.
        setValue(412, 102);  // changed after the last refresh: the window still holds 101
    }
    EXPECT_EQ(readFlags(), before);
    {
        setValue(412, 413);  // a source among the rows is counted twice
        auto w = open(minMaxWindow());
        w->tick();
        // Tag 413 is both a row and the source, so it gains two polls, and closing gives both
        // back.
        EXPECT_EQ(m.at(413).ReadFlag, before[413] + 2);
    }
    EXPECT_EQ(readFlags(), before);
}

TEST_F(MinMaxWindowTest, TheSourceCaptionIsCutAfterTenCharacters)
{
    auto w = open(minMaxWindow());
    setValue(412, 10);
    m.at(10).Name = QStringLiteral("Abcde");
    w->tick();
    // The whole caption is "(tag) name". "(10) Abcde" is exactly ten characters and stays whole;
    // one more is cut to ten and given "...", while the tooltip keeps the full text.
    EXPECT_EQ(w->lastView().linkCaption, QStringLiteral("(10) Abcde"));
    m.at(10).Name = QStringLiteral("Abcdef");
    w->tick();
    EXPECT_EQ(w->lastView().linkCaption, QStringLiteral("(10) Abcde..."));
    EXPECT_EQ(w->lastView().linkTooltip, QStringLiteral("(10) Abcdef"));
}

}  // namespace
}  // namespace vantrel::test
