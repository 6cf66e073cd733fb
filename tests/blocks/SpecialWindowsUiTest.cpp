// The fault log, timer, Date/Time and Min/Max windows offscreen, opened from their menu entries
// with the real registration, a pinned locale and a pinned PC clock.
#include "blocks/FaultLog.h"
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/DiagramCanvas.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "model/ModelFixture.h"
#include "model/ParamRecord.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/ScrollBarParts.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <array>

namespace vantrel::test {
namespace {

using blocks::BlockWindow;

// Drives the fault log, timer, Date/Time and other block windows inside a real MainWindow. The
// fixture loads the shipped presets into the model and registers the block windows with an en-US
// locale and a clock that always returns the moment below. Each test opens a window by triggering
// its menu action, sets parameter values with at(), and calls refresh() instead of waiting for the
// window's tick. It then reads back widget text, enabled state, pixels, or the values and write
// flags a click leaves in the model. Because the clock is fixed, the PC date and time labels and
// the values the Set button writes are predictable.
const QDateTime kPinnedNow(QDate(2005, 1, 2), QTime(13, 4, 5));  // a Sunday

struct SpecialWindowsUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    SpecialWindowsUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        // Runs last, once the model is attached and the window shown, so the menu actions that
        // open() triggers are wired to the loaded model; customStore stays empty.
        registerBlockWindows(*window, model, help,
                             {.locale = QLocale(QLocale::English, QLocale::UnitedStates),
                              .clock = [] { return kPinnedNow; },
                              .customStore = {}});
    }
    // Snapshots every parameter's ReadFlag in table order, so a test can check that opening and
    // then closing a window leaves the read flags as it found them.
    std::vector<int> readFlags() const
    {
        std::vector<int> flags;
        for (const ParamRecord& r : state.Params)
            flags.push_back(r.ReadFlag);
        return flags;
    }
    // Triggers the named menu action and returns the window it made active; returns nullptr when
    // no sub window is active or its widget is not a BlockWindow, which callers catch with
    // ASSERT_NE.
    BlockWindow* open(const char* entry)
    {
        window->action(entry)->trigger();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<BlockWindow*>(sub->widget()) : nullptr;
    }
    // Looks a widget up by object name; a missing one records a non-fatal failure naming it and
    // comes back as nullptr, so callers still ASSERT before using it.
    template <typename T>
    static T* child(BlockWindow* w, const char* name)
    {
        T* found = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Delivers pending deferred deletions, so objects whose deletion was posted when a window
    // closed are gone before the checks that follow.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// Tag 304 gates the Clear Fault button and tag 420 receives its click; each of the five history
// lines must equal GetFaultData for its entry, formatted with the same en-US date text.
TEST_F(SpecialWindowsUiTest, FaultLogShowsTheHistoryAndClearFaultFollowsTheLatchedFault)
{
    at(304).Value = 0;
    BlockWindow* w = open("mnuBlockFaultLog");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Fault Log");
    const Qt::WindowFlags flags = w->parentWidget()->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // The client size is the design size divided by 15 and rounded, the same conversion the bubble
    // test uses for its pixel area.
    EXPECT_EQ(w->size(), QSize(qRound(blocks::kFaultLogWidth / 15.0), qRound(blocks::kFaultLogHeight / 15.0)));

    auto* clear = child<QPushButton>(w, "CommandClearFault");
    auto* history = child<QPlainTextEdit>(w, "TextFaultLog");
    ASSERT_TRUE(clear && history);
    EXPECT_TRUE(history->isReadOnly());
    EXPECT_EQ(history->lineWrapMode(), QPlainTextEdit::NoWrap);
    at(304).Value = 1;
    // The button still shows the state read when the window opened; the new value of tag 304 only
    // takes effect at refresh.
    EXPECT_FALSE(clear->isEnabled());  // nothing before the first tick
    w->refresh();
    EXPECT_TRUE(clear->isEnabled());
    const QStringList lines = history->toPlainText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i], blocks::GetFaultData(model, blocks::kFaultHistoryEntries[i],
                                                 DateTimeText(QLocale(QLocale::English, QLocale::UnitedStates))));
    // Tag 263 starts the first history entry, and a fault mask of 16 names OverCurrent.
    at(263).Value = 16;
    w->refresh();
    EXPECT_TRUE(history->toPlainText().startsWith(QStringLiteral("OverCurrent, ")));

    at(420).Value = 0;
    // Tag 420 was set to 0 first, so the 1 seen afterwards can only come from this click.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(at(420).Value, 1);
    EXPECT_EQ(at(420).WriteFlag, WriteFlagNone);  // offline: stored only
    at(304).Value = 0;
    w->refresh();
    EXPECT_FALSE(clear->isEnabled());
}

// Sets the history entry starting at `first` (fault mask, then second to year).
void setEntry(ModelFixture& f, int first, std::int32_t mask, std::array<std::int32_t, 7> fields)
{
    f.at(first).Value = mask;
    // The seven fields go to first+1 through first+7, so entries sit eight tags apart: 263, 271,
    // 279, 287, 295.
    for (int i = 0; i < 7; ++i)
        f.at(first + 1 + i).Value = fields[static_cast<std::size_t>(i)];
}

// The history box is for reading and copying: the refresh tick leaves the user's place and
// selection alone while nothing changes, and keeps them when an entry does change.
TEST_F(SpecialWindowsUiTest, FaultLogKeepsTheUsersPlaceAndSelectionAcrossRefreshes)
{
    // Every fault on the first line: wider than the box, so it scrolls sideways.
    setEntry(*this, 263, 1023, {58, 58, 22, 4, 28, 12, 26});
    // The other four entries get mask 16 and ordinary fields, so only the first line is wide
    // enough to scroll.
    for (const int entry : {271, 279, 287, 295})
        setEntry(*this, entry, 16, {1, 2, 3, 5, 6, 7, 26});
    BlockWindow* w = open("mnuBlockFaultLog");
    ASSERT_NE(w, nullptr);
    auto* history = child<QPlainTextEdit>(w, "TextFaultLog");
    ASSERT_NE(history, nullptr);
    w->refresh();
    QScrollBar* across = history->horizontalScrollBar();
    // A positive maximum proves the first line overflows the viewport; without it the horizontal
    // checks below would prove nothing.
    ASSERT_GT(across->maximum(), 0);

    // End: the end of the first line, its date and time, in view.
    history->setFocus();
    QTest::keyClick(history, Qt::Key_End);
    const int endPosition = history->textCursor().position();
    const int endScroll = across->value();
    EXPECT_GT(endPosition, 0);
    EXPECT_EQ(endScroll, across->maximum());
    // Three refreshes with unchanged data must leave both the cursor and the scroll value
    // untouched.
    for (int tick = 0; tick < 3; ++tick)
        w->refresh();
    EXPECT_EQ(history->textCursor().position(), endPosition);
    EXPECT_EQ(across->value(), endScroll);

    // The scroll bar, clicked left of its thumb: a page back, and it stays there.
    QTest::mouseClick(across, Qt::LeftButton, {}, scrollBarPartRect(across, QStyle::SC_ScrollBarSubPage).center());
    const int paged = across->value();
    EXPECT_LT(paged, endScroll);
    w->refresh();
    EXPECT_EQ(across->value(), paged);

    // A selection by keys survives the ticks and is what Ctrl+C copies.
    QTest::keyClick(history, Qt::Key_Home);
    QTest::keyClick(history, Qt::Key_Down);
    // Home, Down, then Shift+End selects the whole second line, which is an entry with mask 16.
    QTest::keyClick(history, Qt::Key_End, Qt::ShiftModifier);
    const QString selected = history->textCursor().selectedText();
    EXPECT_TRUE(selected.startsWith(QStringLiteral("OverCurrent, ")));
    const int scroll = across->value();
    w->refresh();
    EXPECT_EQ(history->textCursor().selectedText(), selected);
    EXPECT_EQ(across->value(), scroll);

    // A new entry arrives further down: the text changes, the user's selection and place do not.
    setEntry(*this, 295, 8, {1, 2, 3, 5, 6, 7, 26});
    // Entry 295 is the fifth line, below the selection on the second, so the text changes without
    // touching the selected line.
    w->refresh();
    EXPECT_TRUE(history->toPlainText().contains(QStringLiteral("OverSpeed, ")));
    EXPECT_EQ(history->textCursor().selectedText(), selected);
    EXPECT_EQ(across->value(), scroll);
    // Ctrl+C in the box must put exactly the preserved selection on the clipboard.
    QTest::keyClick(history, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), selected);
}

// One fault, its weekday, date and time stand whole in the box, whichever fault and day.
TEST_F(SpecialWindowsUiTest, FaultLogShowsAWholeEntryWithItsDateAndTime)
{
    BlockWindow* w = open("mnuBlockFaultLog");
    ASSERT_NE(w, nullptr);
    auto* history = child<QPlainTextEdit>(w, "TextFaultLog");
    ASSERT_NE(history, nullptr);
    const DateTimeText texts(QLocale(QLocale::English, QLocale::UnitedStates));
    int longest = 0;
    QString longestText;
    // Tries mask 0, each single bit up to 512, and every weekday from 1 to 7, keeping the widest
    // rendered entry measured in the box's own font.
    for (const std::int32_t mask : {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512}) {
        for (int day = 1; day <= 7; ++day) {
            setEntry(*this, 263, mask, {58, 58, 22, day, 28, 12, 26});
            const QString entry = blocks::GetFaultData(model, 263, texts);
            const int width = history->fontMetrics().horizontalAdvance(entry);
            if (width > longest) {
                longest = width;
                longestText = entry;
            }
        }
    }
    // Adds the document margin on both sides, rounded up, to the width of the longest entry.
    const int margins = 2 * qCeil(history->document()->documentMargin());
    EXPECT_GE(history->viewport()->width(), longest + margins) << longestText.toStdString();
    // The rows, buttons and the panel's line stay inside the wider window.
    for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(w->rect().contains(child->geometry())) << child->objectName().toStdString();
}

// Tags 256 to 262 hold the drive clock; the values the Set button writes show their order as
// second, minute, hour, weekday, day, month and two-digit year.
TEST_F(SpecialWindowsUiTest, DateTimeShowsDriveAndPcClocksAndSetsTheDriveClock)
{
    for (int tag = 256; tag <= 262; ++tag)
        at(tag).Value = 0;
    // Marks the file changed and updates the title so a "*" is already present; the Set click must
    // then leave the title text as it is.
    state.FileChanged = true;
    model.UpdateTitle();
    const QString title = fakes.title.last();
    BlockWindow* w = open("mnuBlockDateTime");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Date/Time");
    w->refresh();
    // With every field zero, the weekday reads "Null" and the zero day and month land the date on
    // 11/30/1999.
    EXPECT_EQ(child<QLabel>(w, "LabelDriveDate")->text(), "Null, 11/30/1999");
    EXPECT_EQ(child<QLabel>(w, "LabelDriveTime")->text(), "12:00:00 AM");
    EXPECT_EQ(child<QLabel>(w, "LabelSystemDate")->text(), "Sunday, 1/2/05");
    EXPECT_EQ(child<QLabel>(w, "LabelSystemTime")->text(), "1:04:05 PM");
    EXPECT_TRUE(child<QLabel>(w, "LabelDrive")->font().underline());
    EXPECT_TRUE(child<QLabel>(w, "LabelSystem")->font().underline());

    // Year 29 reads as 2029 and year 30 as 1930, one on each side of the two-digit year split.
    at(262).Value = 29;
    at(261).Value = 1;
    at(260).Value = 1;
    w->refresh();
    EXPECT_EQ(child<QLabel>(w, "LabelDriveDate")->text(), "Null, 1/1/2029");
    at(262).Value = 30;
    w->refresh();
    EXPECT_EQ(child<QLabel>(w, "LabelDriveDate")->text(), "Null, 1/1/1930");

    auto* set = child<QPushButton>(w, "CommandSet");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->toolTip(), "Sets drive date/time to System date/time");
    QTest::mouseClick(set, Qt::LeftButton);
    // 13:04:05 on Sunday 1/2/2005 splits into 5 s, 4 min, 13 h, weekday 1, day 2, month 1 and year
    // 5.
    const std::int32_t expected[] = {5, 4, 13, 1, 2, 1, 5};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(at(256 + i).Value, expected[i]) << 256 + i;
        // No write is queued: offline, the new clock values are only stored, as with Clear Fault.
        EXPECT_EQ(at(256 + i).WriteFlag, WriteFlagNone) << 256 + i;
    }
    EXPECT_EQ(fakes.title.last(), title);  // the "*" stays, none added
    w->refresh();
    EXPECT_EQ(child<QLabel>(w, "LabelDriveDate")->text(), "Sunday, 1/2/2005");
    EXPECT_EQ(child<QLabel>(w, "LabelDriveTime")->text(), "1:04:05 PM");
}

TEST_F(SpecialWindowsUiTest, TheBubbleIsDrawnOnlyWhenResetInvertShowsTrue)
{
    BlockWindow* w = open("mnuBlockTimer");
    ASSERT_NE(w, nullptr);
    // The upper half of the bubble, clear of the wires at its middle.
    auto inkInBubble = [w] {
        const QImage image = w->canvas()->grab().toImage();
        // The design area 3480, 1500, 135 x 50 divided by 15 gives 232, 100, 9 x 3 pixels.
        const QRect area(qRound(3480 / 15.0), qRound(1500 / 15.0), qRound(135 / 15.0), qRound(50 / 15.0));
        int dark = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark;
    };
    // Tag 365 at 1 must put some ink in the area; at 0 the area must stay blank.
    at(365).Value = 1;
    w->refresh();
    EXPECT_GT(inkInBubble(), 2);
    at(365).Value = 0;
    w->refresh();
    EXPECT_EQ(inkInBubble(), 0);
}

TEST_F(SpecialWindowsUiTest, OfflineTheTimerRisesWhileItsWindowIsOpenAndStopsWhenItCloses)
{
    // Tag 428 starts at 0, so any rise can only come from the emulation while the window is open.
    at(311).Value = 0;
    at(365).Value = 0;  // reset inactive
    at(428).Value = 0;
    // Read flags as they were before opening, compared again once the window is closed.
    const std::vector<int> before = readFlags();
    BlockWindow* w = open("mnuBlockTimer");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->model().hasEmulation());
    // Waits up to five seconds for the offline emulation to raise tag 428.
    EXPECT_TRUE(QTest::qWaitFor([this] { return at(428).Value > 0; }, 5000));
    w->parentWidget()->close();
    settle();
    // Closing the window must leave exactly the read flags that were there before it opened.
    EXPECT_EQ(readFlags(), before);
    const std::int32_t last = at(428).Value;
    // Longer than the one-second period: a running timer would have counted.
    EXPECT_FALSE(QTest::qWaitFor([this, last] { return at(428).Value != last; }, 1500));
}

TEST_F(SpecialWindowsUiTest, OtherWindowsHaveNoEmulation)
{
    // Unlike the timer, none of these four windows runs an emulation.
    for (const char* entry : {"mnuBlockFaultLog", "mnuBlockDateTime", "mnuBlockMinMax", "mnuBlockFreqInput"}) {
        BlockWindow* w = open(entry);
        ASSERT_NE(w, nullptr) << entry;
        EXPECT_FALSE(w->model().hasEmulation()) << entry;
    }
}

}  // namespace
}  // namespace vantrel::test
