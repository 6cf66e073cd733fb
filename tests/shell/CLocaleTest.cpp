// Every date and time text of the program on a desktop without LANG (a bare machine, a service
// account): CTest starts this binary with LANG and every LC_ variable unset, so QLocale::system()
// reads the C locale exactly as the program does there. The windows are opened through the real
// registration with the system locale; only the PC clock is pinned.
#include "blocks/FaultLog.h"
#include "blocks/ui/BlockWindow.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "model/ModelFixture.h"
#include "model/ParamRecord.h"
#include "model/ui/PrintCommand.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text, not as code units.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel::test {
namespace {

const QDateTime kPinnedNow(QDate(2026, 12, 14), QTime(23, 58, 21));  // a Monday

struct CLocaleTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    CLocaleTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        BlockWindowEnvironment environment;  // the system locale, as the program takes it
        environment.clock = [] { return kPinnedNow; };
        registerBlockWindows(*window, model, help, environment);
    }
    blocks::BlockWindow* open(const char* entry)
    {
        window->action(entry)->trigger();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        auto* block = sub ? qobject_cast<blocks::BlockWindow*>(sub->widget()) : nullptr;
        if (block)
            block->refresh();
        return block;
    }
    QString labelText(blocks::BlockWindow* w, const char* name)
    {
        auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }
};

// Guards the premise: run by hand under another LANG, every case below would be meaningless.
TEST(CLocaleEnvironment, TheSystemLocaleIsC)
{
    for (const char* name : {"LANG", "LC_ALL", "LC_TIME", "LC_MESSAGES"})
        EXPECT_TRUE(qEnvironmentVariableIsEmpty(name)) << name << " is set; run this binary through ctest";
    EXPECT_EQ(QLocale::system().dateFormat(QLocale::ShortFormat), QLocale::c().dateFormat(QLocale::ShortFormat));
}

TEST_F(CLocaleTest, DateTimeWindowReadsTheSameWayForDriveAndPc)
{
    for (int tag = 256; tag <= 262; ++tag)
        at(tag).Value = 0;
    blocks::BlockWindow* w = open("mnuBlockDateTime");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(labelText(w, "LabelDriveDate"), "Null, 1999-11-30");
    EXPECT_EQ(labelText(w, "LabelDriveTime"), "00:00:00");
    EXPECT_EQ(labelText(w, "LabelSystemDate"), "Monday, 2026-12-14");
    EXPECT_EQ(labelText(w, "LabelSystemTime"), "23:58:21");

    const std::int32_t clock[] = {21, 58, 23, 2, 14, 12, 26};  // seconds .. year, as Set to System writes them
    for (int i = 0; i < 7; ++i)
        at(256 + i).Value = clock[i];
    w->refresh();
    EXPECT_EQ(labelText(w, "LabelDriveDate"), "Monday, 2026-12-14");
    EXPECT_EQ(labelText(w, "LabelDriveTime"), "23:58:21");
}

TEST_F(CLocaleTest, FaultLogDatesAndTimes)
{
    const std::int32_t entry[] = {16, 21, 58, 23, 2, 14, 12, 26};  // mask, s, min, h, weekday, day, month, year
    for (int i = 0; i < 8; ++i)
        at(263 + i).Value = entry[i];
    blocks::BlockWindow* w = open("mnuBlockFaultLog");
    ASSERT_NE(w, nullptr);
    auto* history = w->findChild<QPlainTextEdit*>(QStringLiteral("TextFaultLog"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->toPlainText().section(QLatin1Char('\n'), 0, 0), "OverCurrent, Monday, 2026-12-14, 23:58:21");
}

TEST_F(CLocaleTest, StatusBarDateAndTime)
{
    // The panels follow the real clock, set as the window is built: accept the moment before
    // and the one after.
    const QDateTime before = QDateTime::currentDateTime();
    MainWindow fresh;
    const QString date = fresh.panel(4)->text();
    const QString time = fresh.panel(5)->text();
    const QDateTime after = QDateTime::currentDateTime();
    for (const auto& [text, format] : {std::pair{date, "yyyy-MM-dd"}, std::pair{time, "HH:mm"}})
        EXPECT_TRUE(text == before.toString(QLatin1String(format)) || text == after.toString(QLatin1String(format)))
            << text.toStdString() << " is not " << format;
}

TEST_F(CLocaleTest, PrintedListingDateAndTime)
{
    PrintCommand command(model, nullptr);
    command.setClock([] { return kPinnedNow; });
    const ListingInput input = command.listingInput(std::nullopt);
    EXPECT_EQ(input.dateText, "2026-12-14");
    EXPECT_EQ(input.timeText, "23:58:21");
}

}  // namespace
}  // namespace vantrel::test
