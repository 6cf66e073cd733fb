/*
 * Tests for trend::Trend, driven through TrendFixture's `trend`, `model`, `sampleAt`, `at` and
 * `fakes`. They cover the eight-trace limit and its palette, the tag search, and slots reused
 * after a removal. They also check the live and paused views with zoom and pan, the legend's
 * extremes within the view, and one- and two-cursor readings across gaps. The remaining tests
 * check that drive and emulation samples are kept apart, the single-shot trigger and its clear
 * prompt, and settings saved to and restored from an INI file. Some tests build their own Trend on
 * the same `model` so that each case starts empty.
 */
#include "trend/TrendSettings.h"
#include "trend/TrendFixture.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vantrel::test {
namespace {

using trend::TriggerEdge;
using trend::TriggerState;

// Derives from both the fixture and ::testing::Test, so TEST_F bodies can reach the fixture's
// members directly.
struct TrendTest : TrendFixture, ::testing::Test {};

TEST_F(TrendTest, EightTracesEachWithItsOwnPaletteColour)
{
    // At most eight traces are shown, so the ninth add must be refused.
    for (int tag = 1; tag <= 8; ++tag)
        EXPECT_TRUE(trend.addTrace(tag)) << tag;
    EXPECT_FALSE(trend.addTrace(9)) << "a ninth trace";
    std::set<std::uint32_t> colors;
    for (const trend::Trace& t : trend.traces())
        colors.insert(t.color);
    // Eight distinct colours in the set prove that no two traces were given the same palette
    // entry.
    EXPECT_EQ(colors.size(), 8u);

    // removeTrace takes an index into traces(), not a tag. Index 2 is the third trace added, which
    // is tag 3.
    trend.removeTrace(2);  // tag 3
    EXPECT_FALSE(trend.hasTrace(3));
    // Besides the full case, addTrace refuses a tag already shown, a tag beyond the 40-entry table
    // that tagsMatching reports, and tag 0.
    EXPECT_FALSE(trend.addTrace(4)) << "a tag already shown";
    EXPECT_FALSE(trend.addTrace(41)) << "a tag outside the table";
    EXPECT_FALSE(trend.addTrace(0)) << "Unassigned";
    EXPECT_TRUE(trend.addTrace(9));
    // The new trace is given kPalette[2], the colour freed by the removal, not a colour after the
    // others.
    EXPECT_EQ(trend.traces().back().color, trend::kPalette[2]) << "the freed colour";
}

// The palette on the white plot: each colour stands at least 3:1 against white (the contrast a
// line needs to be seen), and every two stay apart as seen with each kind of colour blindness
// (the simulations of Machado, Oliveira and Fernandes, full severity; distance in CIELAB).
TEST(TrendPalette, EveryColourReadsOnWhiteAndStaysApartForColourBlindEyes)
{
    using Matrix = std::array<std::array<double, 3>, 3>;
    // The first matrix is the identity, so the palette's separation is also checked for normal
    // vision.
    const Matrix seen[] = {
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
        {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
        {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
    };
    // Takes the 8-bit channel at `shift` (16 red, 8 green, 0 blue) and applies the sRGB decoding
    // curve. For example, channel 128 gives c ≈ 0.502, which decodes to about 0.216 in linear
    // light.
    auto linear = [](std::uint32_t rgb, int shift) {
        const double c = ((rgb >> shift) & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Converts linear sRGB to CIE XYZ, then to CIELAB against the D65 white (0.95047, 1, 1.08883).
    // f switches to its linear segment for very dark values.
    auto lab = [](std::array<double, 3> v) {
        const double x = 0.4124 * v[0] + 0.3576 * v[1] + 0.1805 * v[2];
        const double y = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
        const double z = 0.0193 * v[0] + 0.1192 * v[1] + 0.9505 * v[2];
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
        return std::array<double, 3>{116 * f(y) - 16, 500 * (f(x / 0.95047) - f(y)), 200 * (f(y) - f(z / 1.08883))};
    };
    for (std::uint32_t color : trend::kPalette) {
        const double luminance = 0.2126 * linear(color, 16) + 0.7152 * linear(color, 8) + 0.0722 * linear(color, 0);
        // This is the contrast ratio against white, whose luminance is 1. A ratio of at least 3
        // means luminance may be at most 1.05 / 3 − 0.05 = 0.30.
        EXPECT_GE(1.05 / (luminance + 0.05), 3.0) << std::hex << color;
    }
    for (const Matrix& m : seen) {
        std::vector<std::array<double, 3>> points;
        for (std::uint32_t color : trend::kPalette) {
            const double rgb[] = {linear(color, 16), linear(color, 8), linear(color, 0)};
            std::array<double, 3> v{};
            for (int i = 0; i < 3; ++i)
                v[i] = std::clamp(m[i][0] * rgb[0] + m[i][1] * rgb[1] + m[i][2] * rgb[2], 0.0, 1.0);
            points.push_back(lab(v));
        }
        for (std::size_t a = 0; a < points.size(); ++a)
            for (std::size_t b = a + 1; b < points.size(); ++b)
                EXPECT_GE(std::hypot(points[a][0] - points[b][0], points[a][1] - points[b][1], points[a][2] - points[b][2]),
                          15.0)
                    << std::hex << trend::kPalette[a] << " and " << trend::kPalette[b] << " as seen by eye " << (&m - seen);
    }
}

TEST_F(TrendTest, AddOffersTheTagsWhoseNumberStartsWithTheTextOrWhoseNameHoldsIt)
{
    // 21 and 31 by their names, "Param 21" and "Param 31".
    EXPECT_EQ(trend::tagsMatching(model, QStringLiteral(" 1")),
              (std::vector<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 31}));
    // Names are matched regardless of case: "rpm" finds tag 11 and "param 3" finds the "Param"
    // names.
    EXPECT_EQ(trend::tagsMatching(model, QStringLiteral("rpm")), (std::vector<int>{11}));
    EXPECT_EQ(trend::tagsMatching(model, QStringLiteral("param 3")), (std::vector<int>{3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}));
    // A number is a tag before it is part of a name: Return takes the first.
    EXPECT_EQ(trend::tagsMatching(model, QStringLiteral("3")), (std::vector<int>{3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 13, 23}));
    // Empty text offers every tag in the table, 40 in all.
    EXPECT_EQ(trend::tagsMatching(model, QString()).size(), 40u);
}

TEST_F(TrendTest, ATraceAddedLaterHasNoValuesFromItsSlotsEarlierTrace)
{
    trend.addTrace(1);
    trend.addTrace(2);
    sampleAt(1.0, {{1, 10}, {2, 20}});
    trend.removeTrace(0);
    trend.addTrace(3);  // takes tag 1's slot
    sampleAt(2.0, {{2, 21}, {3, 30}});
    // Trace index 1 is now tag 3 in the freed slot. The slot's old value at 1.0 belonged to tag 1
    // and must not show.
    EXPECT_EQ(trend.valueAt(1, 1.0), std::nullopt);
    EXPECT_EQ(trend.valueAt(1, 2.0), 30);
    // valueAt holds the newest sample at or before the time: tag 2's 20 from 1.0 still reads at
    // 1.5.
    EXPECT_EQ(trend.valueAt(0, 1.5), 20);
}

TEST_F(TrendTest, LiveViewFollowsTheNewestSamplePauseFreezesItWhileRecordingGoesOn)
{
    trend.addTrace(10);
    trend.setSpan(10);
    for (int k = 0; k <= 40; ++k)
        sampleAt(k * 0.5, {{10, k}});
    // Samples run from 0 to 20 s at 0.5 s steps. With a 10 s span, the live view is [10, 20].
    EXPECT_DOUBLE_EQ(trend.view().to, 20.0);
    EXPECT_DOUBLE_EQ(trend.view().from, 10.0);

    trend.setPaused(true);
    for (int k = 41; k <= 60; ++k)
        sampleAt(k * 0.5, {{10, k}});
    EXPECT_DOUBLE_EQ(trend.view().to, 20.0);
    EXPECT_EQ(trend.store().newest()->time, 30.0) << "recording went on";

    trend.setPaused(false);
    EXPECT_DOUBLE_EQ(trend.view().to, 30.0);

    // Factor 0.5 halves the width from 10 to 5 s, with the right edge kept at the newest sample
    // (30), so the view is [25, 30].
    trend.zoom(0.5, 30.0);  // live: the right edge stays on the newest sample
    EXPECT_DOUBLE_EQ(trend.view().from, 25.0);
    trend.pan(-5.0);
    EXPECT_TRUE(trend.paused()) << "a panned view stays put";
    EXPECT_DOUBLE_EQ(trend.view().to, 25.0);
    // Factor 2 doubles the width back to 10 s. While paused the right edge stays at 25, so the
    // view is [15, 25].
    trend.zoom(2.0, 25.0);
    EXPECT_DOUBLE_EQ(trend.view().from, 15.0);
    EXPECT_DOUBLE_EQ(trend.view().to, 25.0);

    trend.setSpan(60);
    EXPECT_DOUBLE_EQ(trend.view().to - trend.view().from, 60.0);
}

TEST_F(TrendTest, LegendShowsNowAndTheExtremesInViewWithTheUnit)
{
    trend.addTrace(10);
    trend.addTrace(11);
    trend.setSpan(10);
    // With a 10 s span and the newest sample at 14, the view is [4, 14]. The value held from 0
    // into the view's left edge does not count among the extremes.
    sampleAt(0.0, {{10, -9999}, {11, 0}});     // leaves the view
    sampleAt(5.0, {{10, 1234}, {11, -155}});
    sampleAt(12.0, {{10, 500}, {11, 20000}});
    sampleAt(14.0, {{10, 2500}, {11, 3}});
    const trend::LegendEntry speed = trend.legend(0);
    EXPECT_EQ(speed.name, QStringLiteral("10 Speed Ref"));
    // Tag 10 shows raw values at two decimals (2500 → 25.00 %) and tag 11 at one (−155 → −15.5
    // RPM). maxInView returns the scaled value.
    EXPECT_EQ(speed.now, QStringLiteral("25.00 %"));
    EXPECT_EQ(speed.min, QStringLiteral("5.00 %"));
    EXPECT_EQ(speed.max, QStringLiteral("25.00 %"));
    const trend::LegendEntry rpm = trend.legend(1);
    EXPECT_EQ(rpm.min, QStringLiteral("-15.5 RPM"));
    EXPECT_EQ(rpm.max, QStringLiteral("2000.0 RPM"));
    EXPECT_DOUBLE_EQ(*trend.maxInView(1), 2000.0);

    trend.addGap(15.0);
    // A gap as the newest round leaves no current value.
    EXPECT_EQ(trend.legend(0).now, QString()) << "no value now while the link is down";
}

TEST_F(TrendTest, CursorReadsEachTraceAndStepsSampleBySampleOverGaps)
{
    trend.addTrace(1);
    trend.addTrace(2);
    sampleAt(1.0, {{1, 10}, {2, 20}});
    sampleAt(2.0, {{1, 11}, {2, 21}});
    trend.addGap(2.5);
    sampleAt(4.0, {{1, 12}, {2, 22}});

    // The cursor's reading holds the last sample until a gap: 1.7 reads the 10 taken at 1.0, but
    // 3.0 lies after the gap at 2.5.
    EXPECT_EQ(trend.valueAt(0, 0.5), std::nullopt) << "before the first sample";
    EXPECT_EQ(trend.valueAt(0, 1.7), 10);
    EXPECT_EQ(trend.valueAt(1, 2.0), 21);
    EXPECT_EQ(trend.valueAt(1, 3.0), std::nullopt) << "in the gap";

    // With no cursor set, the first step places the cursor at the newest sample. Later steps move
    // between samples and skip the gap round.
    trend.stepCursor(-1);
    EXPECT_EQ(trend.cursor(), 4.0) << "the first step puts the cursor at the right edge";
    trend.stepCursor(-1);
    EXPECT_EQ(trend.cursor(), 2.0) << "over the gap";
    trend.stepCursor(-1);
    EXPECT_EQ(trend.cursor(), 1.0);
    trend.stepCursor(-1);
    EXPECT_EQ(trend.cursor(), 1.0) << "stays at the first sample";
    trend.stepCursor(1);
    trend.stepCursor(1);
    EXPECT_EQ(trend.cursor(), 4.0);
}

TEST_F(TrendTest, TwoCursorsMeasureTheTimeAndEachTracesChangeBetweenThem)
{
    trend.setOrigin(QDateTime(QDate(2025, 3, 14), QTime(9, 41, 0)));
    trend.addTrace(10);
    trend.addTrace(11);
    trend.addTrace(2);
    sampleAt(70.0, {{10, 1000}, {11, 5}, {2, 7}});
    sampleAt(74.25, {{10, 2500}, {11, -20}, {2, 7}});
    sampleAt(75.5, {{10, -500}, {11, -20}, {2, 9}});
    trend.addGap(76.0);
    sampleAt(78.0, {{10, 0}, {11, 0}, {2, 0}});

    trend.setCursor(74.25);
    EXPECT_EQ(trend.deltaTime(), std::nullopt) << "one cursor measures nothing";
    EXPECT_EQ(trend.deltaText(0), QString());
    // Cursor 1 starts from cursor 0's time (74.25) and steps one sample forward, to 75.5, so Δt =
    // 1.25 s.
    trend.stepCursor(1, 1);  // the second starts where the first is, one sample on
    ASSERT_EQ(trend.cursor(1), 75.5);
    EXPECT_DOUBLE_EQ(*trend.deltaTime(), 1.25);
    EXPECT_EQ(trend.timeText(*trend.cursor(1), false), QStringLiteral("75.500 s"));
    // Clock time is the origin 09:41:00 plus 75.5 s, giving 09:42:15.500.
    EXPECT_EQ(trend.timeText(*trend.cursor(1), true), QStringLiteral("09:42:15.500"));
    // Each change is cursor 1's value minus cursor 0's. Tag 10 goes 2500 → −500 (−30.00 %), tag 11
    // stays at −20 (+0.0 RPM, signed even at zero) and tag 2 goes 7 → 9, shown as +2 with no unit
    // or decimals.
    const QString changes[] = {QStringLiteral("-30.00 %"), QStringLiteral("+0.0 RPM"), QStringLiteral("+2")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(trend.deltaText(i), changes[i]) << i;

    trend.setCursor(77.0, 1);  // in the gap: no value there
    EXPECT_DOUBLE_EQ(*trend.deltaTime(), 2.75);
    EXPECT_EQ(trend.deltaText(0), QString());
    // Δt becomes 70 − 74.25 = −4.25, and tag 10's change is 1000 − 2500 = −1500 raw, or −15.00 %.
    trend.setCursor(70.0, 1);  // before the first: a negative time
    EXPECT_DOUBLE_EQ(*trend.deltaTime(), -4.25);
    EXPECT_EQ(trend.deltaText(0), QStringLiteral("-15.00 %"));
}

TEST_F(TrendTest, TheDrivesAndTheEmulationsSamplesNeverJoinAndTheLegendSaysWhich)
{
    trend.addTrace(10);
    // One raw value for each trace, in trace order.
    const std::int32_t drive[] = {100};
    sampleAt(1.0, {{10, 1}});  // the emulation's
    EXPECT_TRUE(trend.legend(0).nowEmulated);
    trend.sampleRaw(1.5, drive, trend::Source::Drive);
    EXPECT_FALSE(trend.legend(0).nowEmulated);
    trend.sampleRaw(2.0, drive, trend::Source::Drive);
    sampleAt(2.5, {{10, 3}});
    std::string picture;
    for (std::size_t i = 0; i < trend.store().size(); ++i) {
        const trend::Round& r = trend.store().at(i);
        picture += r.gap ? "| " : r.emulated ? "E " : "D ";
    }
    // A gap round is inserted wherever the source changes between emulation and drive, so lines
    // from the two never join.
    EXPECT_EQ(picture, "E | D D | E ");
    EXPECT_TRUE(trend.legend(0).nowEmulated);
    // The gap inserted before the drive's first sample has the same time, 1.5, yet valueAt reads
    // the drive sample.
    EXPECT_EQ(trend.valueAt(0, 1.5), 100) << "the drive's sample, not the gap before it at the same time";
}

struct ClearCase {
    const char* name;
    bool capture;
    // An empty answer means the test expects no question to be asked.
    std::optional<MessageResult> answer;  // none: no question
    bool cleared;
};

TEST_F(TrendTest, ClearAsksFirstOnlyWhenTheTrendHoldsASingleShot)
{
    const ClearCase cases[] = {
        {"no shot", false, std::nullopt, true},
        {"shot kept", true, MessageResult::No, false},
        {"shot cleared", true, MessageResult::Yes, true},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake records every message shown, so it is emptied for each case.
        fakes.messages.clear();
        trend::Trend t(model);
        t.setOrigin(QDateTime(QDate(2025, 3, 14), QTime(9, 41, 0)));
        t.addTrace(12);
        t.setTrigger({.trace = 0, .level = 50.0, .edge = TriggerEdge::Rising, .preShare = 0.5});
        if (c.capture)
            t.armTrigger();
        // The value steps from 0 to 1000 at k = 10. That crosses the 50.0 level rising at time 70,
        // which is 09:42:10 from the origin.
        for (int k = 0; k < 30; ++k) {
            at(12).Value = k < 10 ? 0 : 1000;
            t.sample(60.0 + k);
        }
        ASSERT_EQ(t.holdsCapture(), c.capture);
        // The answer is queued before clearAsking shows its question.
        if (c.answer)
            fakes.messages.answer(*c.answer);
        EXPECT_EQ(t.clearAsking(&fakes.messages), c.cleared);
        EXPECT_EQ(t.store().size() == 0, c.cleared);
        if (!c.answer) {
            EXPECT_TRUE(fakes.messages.shown().empty());
            continue;
        }
        ASSERT_EQ(fakes.messages.shown().size(), 1u);
        EXPECT_EQ(fakes.messages.shown()[0].text,
                  QStringLiteral("The trend holds the single shot taken at 09:42:10 (70.000 s). Clear it?"));
        EXPECT_EQ(fakes.messages.shown()[0].buttons, MessageButtons::YesNo);
    }
}

struct TriggerCase {
    TriggerEdge edge;
    // Times are 0, 1, 2, …, one for each value.
    std::vector<std::int32_t> values;  // one a second from t = 0
    // A negative trigger time means no crossing is expected.
    double triggerTime;
};

TEST_F(TrendTest, SingleShotHoldsItsShareBeforeTheTriggerAndStops)
{
    const TriggerCase cases[] = {
        {TriggerEdge::Rising, {0, 100, 200, 100, 600, 700, 200}, 4.0},  // 500 reached going up at t = 4
        {TriggerEdge::Falling, {900, 600, 400, 800, 500, 100}, 2.0},
        {TriggerEdge::Rising, {500, 800, 900}, -1},                    // starts above: no crossing
    };
    for (const TriggerCase& c : cases) {
        trend::Trend t(model);
        t.addTrace(12);
        t.setSpan(10);
        // A preShare of 0.3 with a 10 s span keeps 3 s before the trigger and 7 s after it.
        t.setTrigger({.trace = 0, .level = 50.0, .edge = c.edge, .preShare = 0.3});  // 500 raw at one decimal
        t.armTrigger();
        double time = 0;
        for (std::int32_t v : c.values) {
            at(12).Value = v;
            t.sample(time++);
        }
        // Starting above the level does not count as a rising crossing, so the trigger stays
        // armed.
        if (c.triggerTime < 0) {
            EXPECT_EQ(t.triggerState(), TriggerState::Armed);
            continue;
        }
        ASSERT_EQ(t.triggerTime(), c.triggerTime);
        EXPECT_EQ(t.triggerState(), TriggerState::Capturing);
        // The time bound stops the loop if capturing never ends.
        while (t.triggerState() == TriggerState::Capturing && time < 100) {
            at(12).Value = 0;
            t.sample(time++);
        }
        ASSERT_EQ(t.triggerState(), TriggerState::Done);
        EXPECT_DOUBLE_EQ(t.view().from, c.triggerTime - 3.0);
        EXPECT_DOUBLE_EQ(t.view().to, c.triggerTime + 7.0);
        EXPECT_EQ(t.store().newest()->time, c.triggerTime + 7.0) << "recording stopped after one span";
        const std::size_t kept = t.store().size();
        t.sample(time++);
        EXPECT_EQ(t.store().size(), kept);

        t.setPaused(false);  // resumes: the pause is a gap
        EXPECT_TRUE(t.recording());
        t.sample(time++);
        // Resuming puts a gap round before the next sample, so one sample adds two rounds.
        EXPECT_TRUE(t.store().at(kept).gap);
        EXPECT_EQ(t.store().size(), kept + 2);
    }
}

TEST_F(TrendTest, SettingsComeBackAtTheNextStartAndBadEntriesKeepTheDefaults)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Vantrel.ini"));
    trend.addTrace(11);
    trend.addTrace(10);
    trend.setColor(1, 0x123456);
    trend.setHidden(0, true);
    trend.setSpan(300);
    trend.setNormalise(true);
    trend.setTrigger({.trace = 1, .level = -12.5, .edge = TriggerEdge::Falling, .preShare = 0.75});
    ASSERT_TRUE(trend::TrendSettings(ini).save(trend));

    trend::Trend next(model);
    trend::TrendSettings(ini).load(next);
    ASSERT_EQ(next.traces().size(), 2u);
    EXPECT_EQ(next.traces()[0].tag, 11);
    EXPECT_TRUE(next.traces()[0].hidden);
    EXPECT_EQ(next.traces()[1].color, 0x123456u);
    EXPECT_FALSE(next.traces()[1].hidden);
    EXPECT_EQ(next.span(), 300);
    EXPECT_TRUE(next.normalise());
    EXPECT_EQ(next.trigger().trace, 1);
    EXPECT_EQ(next.trigger().level, -12.5);
    EXPECT_EQ(next.trigger().edge, TriggerEdge::Falling);
    EXPECT_EQ(next.trigger().preShare, 0.75);

    {
        QSettings raw(ini, QSettings::IniFormat);
        // Trace0's tag is outside the table and is dropped. Trace1's colour does not parse, so tag
        // 12 keeps its place with kPalette[0].
        raw.setValue(QStringLiteral("Trend/Trace0"), QStringLiteral("999,000000,0"));  // not in the table
        raw.setValue(QStringLiteral("Trend/Trace1"), QStringLiteral("12,zz,1"));
        // Span 7 and share 3 are both rejected, leaving the defaults: span 10 and share 0.2.
        raw.setValue(QStringLiteral("Trend/Span"), 7);
        raw.setValue(QStringLiteral("Trend/TriggerShare"), 3);
    }
    trend::Trend damaged(model);
    trend::TrendSettings(ini).load(damaged);
    ASSERT_EQ(damaged.traces().size(), 1u);
    EXPECT_EQ(damaged.traces()[0].tag, 12);
    EXPECT_EQ(damaged.traces()[0].color, trend::kPalette[0]);
    EXPECT_EQ(damaged.span(), 10);
    EXPECT_EQ(damaged.trigger().preShare, 0.2);
}

}  // namespace
}  // namespace vantrel::test
