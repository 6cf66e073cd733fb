// The Change Journal window on a real journal in a temporary folder, driven by mouse and
// keyboard offscreen: newest first a page at a time, grouped by action, the filters, the export
// as the command line's CSV, the printout, and the take-back plans it hands to Compare.
#include "journal/ui/FormChangeJournal.h"

#include "journal/JournalRecorder.h"
#include "journal/ui/JournalTableModel.h"
#include "model/ModelFixture.h"
#include "model/ui/PrintCommand.h"
#include "support/PdfDocuments.h"
#include "support/presets_fixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using journal::FormChangeJournal;
using journal::JournalEntry;
using journal::JournalResult;
using journal::JournalTableModel;

constexpr qint64 kT0 = 1'796'892'000'000;  // 2026-12-10 08:40:00 UTC

// Fixture pairing gtest with ModelFixture: each test gets a fresh temporary folder and journal
// store, fills the store through action(), and only then calls open(), so the window reads what is
// already on disk.
class ChangeJournalWindowTest : public ::testing::Test, public ModelFixture {
protected:
    ChangeJournalWindowTest()
    {
        // The presets go in before any entry is made, because action() reads tag names and the
        // drive model from the model.
        start(shippedPresets());
        QString error;
        store = journal::JournalStore::open(dir.filePath(QStringLiteral("journal.sqlite")), &error);
        // A non-fatal check: if the store fails to open, the failure is recorded with the store's
        // error text but the constructor still finishes.
        EXPECT_TRUE(store) << error.toStdString();
    }
    // One action of count writes to tags first, first+1...: before i, sent 1000+i.
    qint64 action(const QString& source, const QString& port, int first, int count, qint64 time,
                  JournalResult result = JournalResult::Confirmed)
    {
        // Every entry below carries this action id, which is what the window groups rows by; the
        // id is also returned for comparison with the Action column.
        const qint64 id = store->newAction(source, time);
        for (int i = 0; i < count; ++i) {
            JournalEntry e;
            e.action = id;
            // Each entry of an action is one millisecond later than the one before, so newest
            // first lists an action's entries in reverse tag order. For example, a 3-entry action
            // at kT0 + 120000 shows tag first+2 at +120002 ms on top.
            e.timeMs = time + i;
            // The model is filled only when the model has TagDriveModel, and then with the same
            // identity the recorder would give. That way the take-back test can later flip
            // TagDriveModel and make these entries belong to another model.
            e.drive = {port, QStringLiteral("Line 4"), model.hasTag(TagDriveModel) ? driveModel() : QString(), {}, {}};
            e.user = QStringLiteral("engineer");
            e.host = QStringLiteral("line4-pc");
            e.source = source;
            e.tag = first + i;
            e.name = model.record(first + i).Name;
            e.rawBefore = i;
            e.before = QString::number(i);
            e.rawSent = 1000 + i;
            e.sent = QString::number(1000 + i);
            e.result = result;
            // A zero id from addEntry is taken as a failed insert.
            EXPECT_NE(store->addEntry(e), 0);
        }
        return id;
    }
    QString driveModel() const { return journal::JournalRecorder::identityOf(model, {}, {}).model; }

    FormChangeJournal* open()
    {
        journal::ChangeJournalHooks hooks;
        hooks.showPlan = [this](const journal::TakeBackPlan& plan, const QString& source) {
            plans.push_back(plan);
            planSources << source;
        };
        // Returns a fixed path so that Export writes without a file dialog.
        hooks.pickExportFile = [this] { return std::optional<QString>(exportFile); };
        // Reports the program's drive as /dev/ttyUSB0, so entries made on /dev/ttyUSB1 count as
        // another port.
        hooks.port = [] { return QStringLiteral("/dev/ttyUSB0"); };
        // No parent: the unique_ptr owns the window.
        window = std::make_unique<FormChangeJournal>(model, store.get(), nullptr, hooks);
        window->resize(1200, 600);
        window->show();
        // Waits until the window is exposed, so that later mouse clicks land on laid-out widgets.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window.get();
    }
    template <typename T>
    T* child(const char* name) const
    {
        // Looks a widget up by its objectName; a misspelt name yields a null pointer.
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Types into a filter field as a user does and presses Return.
    void typeFilter(const char* name, const QString& text)
    {
        auto* e = child<QLineEdit>(name);
        QTest::mouseClick(e, Qt::LeftButton);
        // Select-all plus Backspace empties the field first. With an empty text, only Return is
        // pressed, which is how the tests clear a filter.
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    QStringList column(int c) const
    {
        QStringList texts;
        // Counts only the rows the model has fetched so far, not the whole journal.
        for (int row = 0; row < window->entries()->rowCount(); ++row)
            texts << window->entries()->index(row, c).data().toString();
        return texts;
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTableView* view = window->view();
        // Scrolls first: for a row outside the viewport, visualRect gives a rect off screen and
        // the click would miss.
        view->scrollTo(view->model()->index(row, JournalTableModel::Tag));
        const QRect cell = view->visualRect(view->model()->index(row, JournalTableModel::Tag));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    QTemporaryDir dir;
    // Declared before window, so the window, which keeps only store.get(), is destroyed first.
    std::unique_ptr<journal::JournalStore> store;
    std::unique_ptr<FormChangeJournal> window;
    std::vector<journal::TakeBackPlan> plans;
    QStringList planSources;
    // Uses dir, which works only because dir is declared, and so constructed, before this member.
    QString exportFile = dir.filePath(QStringLiteral("journal.csv"));
};

TEST_F(ChangeJournalWindowTest, ShowsTheNewestPageGroupedByActionAndTheRestAsTheUserScrolls)
{
    // 300 entries with tags 1..300 at kT0, then one tag-100 entry a minute later, then three
    // refused entries (tags 100..102) on the other port two minutes later: 304 entries in all.
    const qint64 first = action(QStringLiteral("File Open: site.Qel"), QStringLiteral("/dev/ttyUSB0"), 1, 300, kT0);
    const qint64 second = action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB0"), 100, 1, kT0 + 60'000);
    const qint64 third = action(QStringLiteral("Compare: Apply"), QStringLiteral("/dev/ttyUSB1"), 100, 3, kT0 + 120'000,
                                JournalResult::Refused);
    open();
    JournalTableModel* t = window->entries();
    ASSERT_EQ(t->rowCount(), JournalTableModel::kPageSize) << "the first page only";
    // Newest first; the action named on the first row of its group only.
    EXPECT_EQ(column(JournalTableModel::Tag).mid(0, 5),
              (QStringList{QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("100"), QStringLiteral("100"),
                           QStringLiteral("300")}));
    EXPECT_EQ(column(JournalTableModel::Action).mid(0, 5),
              (QStringList{QString::number(third), QString(), QString(), QString::number(second), QString::number(first)}));
    // The time of entry index 2 of the third action: kT0 + 120000 + 2 ms, shown in UTC with
    // milliseconds.
    EXPECT_EQ(t->index(0, JournalTableModel::Time).data().toString(), QStringLiteral("2026-12-10 08:42:00.002"));
    EXPECT_EQ(t->index(0, JournalTableModel::Drive).data().toString(), QStringLiteral("Line 4 (/dev/ttyUSB1)"));
    EXPECT_EQ(t->index(0, JournalTableModel::Before).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(t->index(0, JournalTableModel::After).data().toString(), QStringLiteral("1002"));
    EXPECT_EQ(t->index(0, JournalTableModel::Result).data().toString(), QStringLiteral("refused"));
    // The groups are told apart by their shade.
    EXPECT_EQ(t->index(0, 0).data(Qt::BackgroundRole), t->index(2, 0).data(Qt::BackgroundRole));
    EXPECT_NE(t->index(2, 0).data(Qt::BackgroundRole), t->index(3, 0).data(Qt::BackgroundRole));

    // Ctrl+End, as the user goes to the end: the view asks for the next pages.
    QTest::mouseClick(window->view()->viewport(), Qt::LeftButton, {},
                      window->view()->visualRect(t->index(0, 1)).center());
    // Each Ctrl+End may fetch only one more page, so the key is pressed up to five times until all
    // 304 rows are in.
    for (int i = 0; i < 5 && t->rowCount() < 304; ++i) {
        QTest::keyClick(window->view(), Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(t->rowCount(), 304);
    // The last row is the oldest entry: the first action's tag 1.
    EXPECT_EQ(t->index(303, JournalTableModel::Tag).data().toString(), QStringLiteral("1"));
    EXPECT_FALSE(t->canFetchMore({}));
}

// At the width it opens with in the program's window on a 1024x768 screen, what a row changed
// (tag, name, before, after, result) shows without scrolling sideways.
TEST_F(ChangeJournalWindowTest, ARowsChangeShowsAtTheOpeningWidth)
{
    action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB0"), 100, 1, kT0);
    open();
    // At this size, every listed column must start at or after the viewport's left edge and end
    // within its width.
    window->resize(726, 440);
    QCoreApplication::processEvents();
    QTableView* view = window->view();
    for (int c : {JournalTableModel::Tag, JournalTableModel::Name, JournalTableModel::Before, JournalTableModel::After,
                  JournalTableModel::Result}) {
        const int left = view->columnViewportPosition(c);
        EXPECT_GE(left, 0) << JournalTableModel::heading(c).toStdString();
        EXPECT_LE(left + view->columnWidth(c), view->viewport()->width()) << JournalTableModel::heading(c).toStdString();
    }
}

TEST_F(ChangeJournalWindowTest, TheFiltersTypedShowTheirFirstPageAndOneThatDoesNotParseChangesNothing)
{
    // Three actions an hour apart: tags 1..20 on ttyUSB0, tags 5..7 on ttyUSB1, then tag 6 on
    // ttyUSB0.
    action(QStringLiteral("File Open: site.Qel"), QStringLiteral("/dev/ttyUSB0"), 1, 20, kT0);
    action(QStringLiteral("Compare: Apply"), QStringLiteral("/dev/ttyUSB1"), 5, 3, kT0 + 3'600'000);
    action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB0"), 6, 1, kT0 + 7'200'000);
    open();
    ASSERT_EQ(window->entries()->rowCount(), 24);

    // An inclusive tag range. Newest first this gives the Value Editor's 6, the Apply's 6 and 5,
    // then File Open's 6 and 5.
    typeFilter("TextTags", QStringLiteral("5-6"));
    EXPECT_EQ(column(JournalTableModel::Tag),
              (QStringList{QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("6"),
                           QStringLiteral("5")}));
    // Matches "Compare: Apply" regardless of case, while the tag filter stays in force.
    typeFilter("TextSource", QStringLiteral("apply"));
    EXPECT_EQ(column(JournalTableModel::Tag), (QStringList{QStringLiteral("6"), QStringLiteral("5")}));
    // Clears only the source filter; the tag range still holds.
    typeFilter("TextSource", QString());

    // The drive chosen from the list.
    QComboBox* drive = child<QComboBox>("ComboDrive");
    QTest::mouseClick(drive->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(drive->lineEdit(), QStringLiteral("/dev/ttyUSB0"));
    QTest::keyClick(drive->lineEdit(), Qt::Key_Return);
    // The ttyUSB1 Apply drops out, leaving the Value Editor's 6 and File Open's 6 and 5.
    EXPECT_EQ(column(JournalTableModel::Tag), (QStringList{QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("5")}));

    // A time range in UTC: the second hour only holds the Value Editor's change.
    typeFilter("TextFrom", QStringLiteral("2026-12-10T09:00:00Z"));
    // From is 20 minutes after kT0. File Open at kT0 drops out, the Apply was already out by
    // drive, and the Value Editor at kT0 + 2 h remains.
    EXPECT_EQ(column(JournalTableModel::Source), (QStringList{QStringLiteral("Value Editor")}));
    typeFilter("TextTo", QStringLiteral("2026-12-10T09:30:00Z"));
    // To ends before the Value Editor's change, so no row is left and the note says so.
    EXPECT_EQ(window->entries()->rowCount(), 0);
    EXPECT_EQ(child<QLabel>("LabelNote")->text(), QStringLiteral("No entry matches."));
    typeFilter("TextTo", QString());

    // Half typed: said, and the list stays as it was.
    typeFilter("TextFrom", QStringLiteral("2026-12-1"));
    // Both bad inputs are reported together in the note. The rows stay those of the last valid
    // filters: tags 5-6, ttyUSB0, and the earlier From.
    typeFilter("TextTags", QStringLiteral("6-5"));
    EXPECT_EQ(column(JournalTableModel::Source), (QStringList{QStringLiteral("Value Editor")}));
    const QString note = child<QLabel>("LabelNote")->text();
    EXPECT_TRUE(note.contains(QStringLiteral("From: 2026-12-1 is not a time"))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral("runs backwards"))) << note.toStdString();
    EXPECT_TRUE(child<QLabel>("LabelNote")->isVisible());
}

// Every entry the filter matches, not only the pages shown, as vantrel-cli journal --format csv
// writes them; and the same entries printed with the listing's page layout.
TEST_F(ChangeJournalWindowTest, ExportAndPrintCoverEveryEntryTheFilterMatches)
{
    action(QStringLiteral("File Open: site, \"A\".Qel"), QStringLiteral("/dev/ttyUSB0"), 1, 250, kT0);
    action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB1"), 300, 1, kT0 + 1000);
    {
        JournalEntry unknown;
        // A third action holding one entry with no drive name, user, host, name or before value,
        // so each of those is an empty field in the export.
        unknown.action = store->newAction(QStringLiteral("Value Editor"), kT0 + 2000);
        unknown.timeMs = kT0 + 2000;
        unknown.drive.port = QStringLiteral("/dev/ttyUSB0");
        unknown.source = QStringLiteral("Value Editor");
        unknown.tag = 7;
        unknown.rawSent = -5;
        unknown.sent = QStringLiteral("-5");
        ASSERT_NE(store->addEntry(unknown), 0);
    }
    open();
    typeFilter("TextTags", QStringLiteral("1-249"));  // leaves out 250 and 300
    QTest::mouseClick(child<QPushButton>("CommandExport"), Qt::LeftButton);
    QFile file(exportFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header, tags 1..249 from the first action, and the tag-7 entry; tag 250 and tag 300 fall
    // outside the range.
    ASSERT_EQ(lines.size(), 1 + 249 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("id,action,time,port,drive_name,model,user,host,source,tag,name,raw_before,before,"
                                       "raw_sent,sent,result"));
    // Export runs by ascending id, oldest first, unlike the window and the printout.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,1,2026-12-10T08:40:00.000Z,/dev/ttyUSB0,Line 4,")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",engineer,line4-pc,\"File Open: site, \"\"A\"\".Qel\",1,")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",0,0,1000,1000,confirmed")));
    // Ids run on across actions: 250 entries, then 1, then this one, which is 252, in action 3.
    EXPECT_EQ(lines.back(), QStringLiteral("252,3,2026-12-10T08:40:02.000Z,/dev/ttyUSB0,,,,,Value Editor,7,,,,-5,-5,"
                                           "unconfirmed"));

    ScriptedPrinterDialog printer;
    printer.answer = PrinterChoice{};
    PdfDocuments documents;
    // The print command prints the window it is handed, here the journal window; the scripted
    // dialog answers with the default choice.
    PrintCommand(model, window.get()).mnuFilePrint_Click(printer, documents);
    ASSERT_EQ(documents.documents.size(), 1u);
    const QStringList pages = documents.pages(0);
    ASSERT_GE(pages.size(), 4);
    const QString all = pages.join(QLatin1Char('\n'));
    for (int page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(pages[page].contains(QStringLiteral("Journal: ") + store->path()));
        EXPECT_TRUE(pages[page].contains(QStringLiteral("Entries: tags 1-249, newest first")));
        // Each page carries the journal's path, the filter, and its own page number out of the
        // total.
        EXPECT_TRUE(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Time (UTC)")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Result")));
    EXPECT_TRUE(all.contains(QStringLiteral("Action 1, Line 4 (/dev/ttyUSB0), engineer on line4-pc")));
    // The entry with index 248 (tag 249) is stamped kT0 + 248 ms.
    EXPECT_TRUE(all.contains(QStringLiteral("08:40:00.248"))) << "the time wraps under its date";
    EXPECT_TRUE(all.contains(QStringLiteral("Action 3, /dev/ttyUSB0\n"))) << "no user, no host";
    // The only ttyUSB1 entry is tag 300, which the range leaves out.
    EXPECT_FALSE(all.contains(QStringLiteral("/dev/ttyUSB1")));
    EXPECT_EQ(pdfTitle(documents.file(0)), QStringLiteral("Change Journal"));
}

TEST_F(ChangeJournalWindowTest, TakeBackHandsComparePlansOfTheSelectionTheActionsOrATimeAndSaysWhatItCannot)
{
    // Entries 1..3 write tags 100..102; the Value Editor adds entry 4, which writes tag 102 again.
    const qint64 tuning = action(QStringLiteral("Basic Setup Wizard: Finish"), QStringLiteral("/dev/ttyUSB0"), 100, 3, kT0);
    action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB0"), 102, 1, kT0 + 60'000);
    open();
    // Newest first: row 0 is entry 4, row 1 entry 3, row 2 entry 2, row 3 entry 1.
    ASSERT_EQ(window->entries()->rowCount(), 4);
    EXPECT_FALSE(child<QPushButton>("CommandTakeBack")->isEnabled()) << "nothing selected";

    // Two entries of the Finish, by click and Ctrl+click.
    clickRow(1);
    // Rows 1 and 3 are entries 3 and 1; the plan lists them by id as {1, 3}.
    clickRow(3, Qt::ControlModifier);
    QTest::mouseClick(child<QPushButton>("CommandTakeBack"), Qt::LeftButton);
    ASSERT_EQ(plans.size(), 1u);
    EXPECT_EQ(planSources.back(), QStringLiteral("Change Journal: Take Back"));
    EXPECT_EQ(plans[0].entries, (std::vector<qint64>{1, 3}));
    ASSERT_EQ(plans[0].rows.size(), 2u);
    EXPECT_EQ(plans[0].rows[0].tag, 100);
    // Tag 100's before value was 0 (index 0 of its action), so that is its target.
    EXPECT_EQ(plans[0].rows[0].target, 0);
    EXPECT_TRUE(plans[0].rows[0].blocked.isEmpty());
    EXPECT_EQ(plans[0].rows[1].tag, 102);
    // Tag 102 is blocked because entry 4 changed it afterwards.
    EXPECT_TRUE(plans[0].rows[1].blocked.startsWith(QStringLiteral("changed again later by Value Editor (engineer on "
                                                                   "line4-pc")))
        << plans[0].rows[1].blocked.toStdString();

    // The whole action of the row selected.
    clickRow(2);
    QTest::mouseClick(child<QPushButton>("CommandTakeBackActions"), Qt::LeftButton);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[1].entries, (std::vector<qint64>{1, 2, 3}));
    (void)tuning;

    // Back to a time typed, on the program's drive; a time that does not parse is said.
    auto* time = child<QLineEdit>("TextBackTo");
    QTest::mouseClick(time, Qt::LeftButton);
    QTest::keyClicks(time, QStringLiteral("2026-12-10T08:40:30Z"));
    // 30 s after kT0, only entry 4 (at kT0 + 60 s) is newer, and its before value 0 becomes the
    // target.
    QTest::keyClick(time, Qt::Key_Return);
    ASSERT_EQ(plans.size(), 3u);
    EXPECT_EQ(planSources.back(), QStringLiteral("Change Journal: Back To"));
    EXPECT_EQ(plans[2].entries, (std::vector<qint64>{4}));
    EXPECT_EQ(plans[2].rows[0].target, 0);

    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("yesterday"));
    // Applied by the button this time. The text does not parse, so no plan is made and one message
    // is shown.
    QTest::mouseClick(child<QPushButton>("CommandBackTo"), Qt::LeftButton);
    EXPECT_EQ(plans.size(), 3u);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text,
              QStringLiteral("yesterday is not a time: type it as 2026-12-16 10:15 (local time) or 2026-12-16T10:15:00Z."));

    // Changes to the drive on another port: the user is asked whether this is that drive.
    action(QStringLiteral("Value Editor"), QStringLiteral("/dev/ttyUSB1"), 105, 1, kT0 + 120'000);
    typeFilter("TextTags", QStringLiteral("105"));
    // Answers are queued in order: the first question gets No, so no plan is added; the second
    // gets Yes, so a fourth plan is added.
    fakes.messages.answer(MessageResult::No);
    fakes.messages.answer(MessageResult::Yes);
    for (std::size_t expected : {3u, 4u}) {
        clickRow(0);
        QTest::mouseClick(child<QPushButton>("CommandTakeBack"), Qt::LeftButton);
        EXPECT_EQ(plans.size(), expected);
    }
    // The earlier bad-time message plus the two port questions.
    ASSERT_EQ(fakes.messages.shown().size(), 3u);
    EXPECT_EQ(fakes.messages.shown()[1].text,
              QStringLiteral("The changes went to the drive on /dev/ttyUSB1; the program's drive is on /dev/ttyUSB0. Take "
                             "them back on the drive on /dev/ttyUSB0?"));
    typeFilter("TextTags", QString());
    fakes.messages.clear();

    // Changes that went to a drive of another model are not taken back into this one.
    at(TagDriveModel).Value = at(TagDriveModel).Value == 1 ? 2 : 1;
    // With the filter cleared, row 1 is entry 4 on ttyUSB0; its take-back makes no plan and shows
    // one model message.
    clickRow(1);
    QTest::mouseClick(child<QPushButton>("CommandTakeBack"), Qt::LeftButton);
    EXPECT_EQ(plans.size(), 4u);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_TRUE(fakes.messages.shown()[0].text.startsWith(QStringLiteral("The changes went to a drive of model ")))
        << fakes.messages.shown()[0].text.toStdString();
}

}  // namespace
}  // namespace vantrel::test
