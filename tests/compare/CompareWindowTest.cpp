// The Compare window in the main window's work area, worked by the mouse and by the keyboard
// alone: the rows, filter, sort, checks, Apply into the table, Export and Print, the rows
// following the program offline and going out of date online (the fake drive on the manual
// clock).
#include "compare/ui/FormCompare.h"
#include "compare/ui/RegisterCompare.h"

#include "link/OnlineFixture.h"
#include "model/ModelFixture.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "compare/ParameterCompare.h"
#include "model/ui/PrintCommand.h"
#include "shell/MainWindow.h"
#include "support/PdfDocuments.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vantrel::test {
namespace {

using compare::CompareColumn;
using compare::FormCompare;

struct CompareWindowTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    QTemporaryDir dir;
    QString siteFile;
    QString damagedFile;
    std::optional<QString> nextFile;    // what the file dialog answers
    std::optional<QString> exportFile;  // what the export dialog answers
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    CompareWindowTest()
    {
        start(shippedPresets());
        std::vector<ParamRecord> rows = shippedPresets();
        rows[100].Value = -10000;  // applicable
        rows[428].Value = 125;     // applicable
        rows[40].Value = 5000;     // outside the limits
        rows[422].Value = 8;       // read only
        ParameterFileContent content;
        content.Settings = rows;
        content.Channels = VirtualSettingArray{};
        siteFile = dir.filePath(QStringLiteral("site.prm"));
        EXPECT_FALSE(writeParameterFile(siteFile, content));
        damagedFile = dir.filePath(QStringLiteral("damaged.prm"));
        QFile damaged(damagedFile);
        EXPECT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(fileBytes(siteFile).left(900));
        damaged.close();
        nextFile = siteFile;

        window->attachModel(model);
        window->resize(1100, 760);
        window->show();
    }
    ~CompareWindowTest() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // exportDialog: Export shows the program's export dialog, not the scripted answer.
    FormCompare* open(bool exportDialog = false)
    {
        compare::CompareWindowHooks hooks;
        hooks.pickFile = [this] { return std::exchange(nextFile, std::nullopt); };
        if (!exportDialog)
            hooks.pickExportFile = [this] { return exportFile; };
        registerCompareWindow(*window, model, nullptr, help, hooks);
        window->applyComStatus();  // the menu entry needs its opener
        window->action("mnuToolsCompare")->trigger();
        QApplication::processEvents();  // the window asks for its file once it stands
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<FormCompare*>(sub->widget()) : nullptr;
    }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    static QStringList column(FormCompare* w, int c)
    {
        QStringList texts;
        for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
            texts << w->list()->topLevelItem(i)->text(c);
        return texts;
    }
    static QTreeWidgetItem* itemOf(FormCompare* w, int tag)
    {
        for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
            if (w->list()->topLevelItem(i)->text(0).toInt() == tag)
                return w->list()->topLevelItem(i);
        return nullptr;
    }
    // Runs the script in the modal dialog the next action opens, once it has the keyboard.
    static void whenOpened(std::function<void(QWidget*)> script)
    {
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, script] {
            QWidget* modal = QApplication::activeModalWidget();
            // Keys and clicks go where the user's would: into the dialog once it is active.
            if (!modal || !modal->isVisible() || !modal->isActiveWindow())
                return;
            poll->stop();
            poll->deleteLater();
            script(modal);
        });
        poll->start();
    }
    // A click in a row's cell, away from the check box.
    static void clickCell(FormCompare* w, int tag, CompareColumn column)
    {
        QTreeWidgetItem* item = itemOf(w, tag);
        ASSERT_NE(item, nullptr);
        const QRect cell = w->list()->visualItemRect(item);
        const int x = w->list()->header()->sectionViewportPosition(static_cast<int>(column)) + 8;
        QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
    }
    // A click on the row's check box, where the style draws it.
    static void clickCheck(FormCompare* w, int tag)
    {
        QTreeWidgetItem* item = itemOf(w, tag);
        ASSERT_NE(item, nullptr);
        QTreeWidget* list = w->list();
        const QRect row = list->visualItemRect(item);
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + margin + indicator / 2, row.center().y()));
    }
};

TEST_F(CompareWindowTest, ByMouseFilterSortCheckAndApply)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Compare"));
    EXPECT_EQ(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("4 differ of 434"));
    EXPECT_EQ(column(w, 0), (QStringList{"40", "100", "422", "428"}));
    EXPECT_EQ(w->list()->headerItem()->text(3), QStringLiteral("site.prm"));
    EXPECT_EQ(itemOf(w, 40)->text(4), QStringLiteral("outside this model's limits (0 to 4095)"));
    EXPECT_EQ(itemOf(w, 422)->text(4), QStringLiteral("read only"));
    // Only applicable rows have a check box.
    EXPECT_TRUE(itemOf(w, 100)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(itemOf(w, 40)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(itemOf(w, 40)->data(0, Qt::CheckStateRole).isValid());

    // Sort by the second value, then the other way.
    QHeaderView* header = w->list()->header();
    const int second = header->sectionViewportPosition(3) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(second, header->height() / 2));
    EXPECT_EQ(column(w, 0), (QStringList{"100", "422", "428", "40"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(second, header->height() / 2));
    EXPECT_EQ(column(w, 0), (QStringList{"40", "428", "422", "100"}));

    // The filter as typed, then every row.
    QLineEdit* filter = child<QLineEdit>(w, "TextFilter");
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::keyClicks(filter, QStringLiteral("tim"));
    EXPECT_EQ(column(w, 0), (QStringList{"428"}));
    filter->selectAll();
    QTest::keyClick(filter, Qt::Key_Backspace);
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);
    EXPECT_EQ(w->list()->topLevelItemCount(), 434);
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);

    // Check All takes the applicable rows shown; Clear All drops them again.
    QPushButton* apply = child<QPushButton>(w, "CommandApply");
    EXPECT_FALSE(apply->isEnabled());
    QTest::mouseClick(child<QPushButton>(w, "CommandCheckAll"), Qt::LeftButton);
    EXPECT_EQ(w->checkedTags(), (std::set<int>{100, 428}));
    QTest::mouseClick(child<QPushButton>(w, "CommandClearAll"), Qt::LeftButton);
    EXPECT_TRUE(w->checkedTags().empty());

    clickCheck(w, 100);
    EXPECT_EQ(itemOf(w, 100)->checkState(0), Qt::Checked);
    EXPECT_EQ(w->checkedTags(), (std::set<int>{100}));
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);

    EXPECT_EQ(at(100).Value, -10000);
    EXPECT_EQ(at(428).Value, shippedPresets()[428].Value);
    EXPECT_TRUE(fakes.title.last().endsWith(QStringLiteral("*]")));
    EXPECT_EQ(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("3 differ of 434"));
    EXPECT_EQ(itemOf(w, 100), nullptr);
}

TEST_F(CompareWindowTest, ByKeyboardAloneSpaceChecksAndApplyWrites)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    QWidget* focus = QApplication::focusWidget();
    // Tab reaches the list; the arrows move in it; Space checks the row.
    for (int i = 0; i < 12 && QApplication::focusWidget() != w->list(); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->list()) << (focus ? focus->objectName().toStdString() : "");
    QTest::keyClick(w->list(), Qt::Key_Home);
    EXPECT_EQ(w->list()->currentItem()->text(0), QStringLiteral("40"));
    QTest::keyClick(w->list(), Qt::Key_Space);  // no check box: nothing happens
    EXPECT_TRUE(w->checkedTags().empty());
    QTest::keyClick(w->list(), Qt::Key_Down);
    QTest::keyClick(w->list(), Qt::Key_Down);
    QTest::keyClick(w->list(), Qt::Key_Down);
    EXPECT_EQ(w->list()->currentItem()->text(0), QStringLiteral("428"));
    QTest::keyClick(w->list(), Qt::Key_Space);
    EXPECT_EQ(w->checkedTags(), (std::set<int>{428}));

    // Tab on to Apply Checked (past Check All and Clear All) and press it with Space.
    QTest::keyClick(w->list(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("CommandApply"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(at(428).Value, 125);
    EXPECT_EQ(at(100).Value, shippedPresets()[100].Value);

    // F1 shows the window's page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_FALSE(help.shown.empty());
    EXPECT_EQ(help.shown.back().second, QStringLiteral("Compare.htm"));
}

TEST_F(CompareWindowTest, ADamagedFileGivesFileOpensMessageAndTheWindowStays)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    const QStringList before = column(w, 0);
    nextFile = damagedFile;
    QComboBox* second = child<QComboBox>(w, "ComboSource(1)");
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Down);  // Presets: the other tags go
    EXPECT_EQ(w->list()->headerItem()->text(3), QStringLiteral("Presets"));
    QTest::keyClick(second, Qt::Key_Up);    // File...: asks, and the file is damaged
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].text,
              readFailureText(damagedFile, readParameterFile(damagedFile).Error));
    EXPECT_EQ(w->list()->headerItem()->text(3), QStringLiteral("Presets"));
    EXPECT_EQ(second->currentText(), QStringLiteral("Presets"));
}

TEST_F(CompareWindowTest, ExportAndPrintTakeTheRowsAsShown)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(child<QLineEdit>(w, "TextFilter"), QStringLiteral("4"));
    exportFile = dir.filePath(QStringLiteral("diff.csv"));
    QTest::mouseClick(child<QPushButton>(w, "CommandExport"), Qt::LeftButton);
    EXPECT_EQ(QString::fromUtf8(fileBytes(*exportFile)),
              QStringLiteral("Tag,Name,Program,site.prm,Reason\r\n"
                             "40,Analog Input 3 0% Calibration,0,5000,outside this model's limits (0 to 4095)\r\n"
                             "422,Drive State,0,8,read only\r\n"
                             "428,Timer Value,0.0 Sec,12.5 Sec,\r\n"));

    // Every row shown: the export says which differ.
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(w, "TextFilter"), Qt::Key_2);
    const QString allExport = dir.filePath(QStringLiteral("all.csv"));
    exportFile = allExport;
    QTest::mouseClick(child<QPushButton>(w, "CommandExport"), Qt::LeftButton);
    const QStringList lines = QString::fromUtf8(fileBytes(allExport)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 11);  // 42 and 420 to 429
    EXPECT_EQ(lines[0], QStringLiteral("Tag,Name,Program,site.prm,Reason,Differs"));
    EXPECT_EQ(lines[1], QStringLiteral("42,Analog Input 5 0% Calibration,0,0,,false"));
    EXPECT_EQ(lines.filter(QStringLiteral(",true")),
              QStringList({QStringLiteral("422,Drive State,0,8,read only,true"),
                           QStringLiteral("428,Timer Value,0.0 Sec,12.5 Sec,,true")}));
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);
    QTest::keyClick(child<QLineEdit>(w, "TextFilter"), Qt::Key_Backspace);

    const auto rows = w->shownParameterRows();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[2], (QStringList{"428", "Timer Value", "0.0 Sec", "12.5 Sec", ""}));
    EXPECT_EQ(w->shownHeadings(), (QStringList{"Tag", "Parameter Name", "Program", "site.prm"}));
    // File > Print with Compare the current window: its rows under its headings.
    const ListingInput printed = PrintCommand(model, w).listingInput(rows);
    EXPECT_EQ(printed.headings, w->shownHeadings());
    EXPECT_EQ(printed.rows, *rows);
}


// A value edited in another window, offline: the rows follow at the main window's next tick,
// and the checks of rows still shown stay.
TEST_F(CompareWindowTest, OfflineTheRowsFollowAnEditAtTheNextTick)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    clickCheck(w, 428);
    ASSERT_EQ(w->checkedTags(), (std::set<int>{428}));
    fakes.editor.accept(-10000);
    model.EditParameter(AccessKindReadWrite, 100);
    ASSERT_EQ(at(100).Value, -10000);
    EXPECT_EQ(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("4 differ of 434"));

    window->emulationTick();
    EXPECT_EQ(child<QLabel>(w, "LabelCount")->text(), QStringLiteral("3 differ of 434"));
    EXPECT_EQ(column(w, 0), (QStringList{"40", "422", "428"}));
    EXPECT_EQ(w->checkedTags(), (std::set<int>{428}));
    EXPECT_EQ(itemOf(w, 428)->checkState(0), Qt::Checked);
    EXPECT_FALSE(child<QLabel>(w, "LabelNotes")->isVisibleTo(w));
}

// Check All takes every applicable row but the drive model, whose rule resets the motor current
// and its limits; checked alone it asks first, and each Apply ends with what it did.
TEST_F(CompareWindowTest, CheckAllLeavesTheDriveModelOutAndAModelChangeAsks)
{
    std::vector<ParamRecord> rows = shippedPresets();
    rows[TagDriveModel].Value = 3;  // QZR060-000
    rows[100].Value = -10000;
    ParameterFileContent content;
    content.Settings = rows;
    content.Channels = VirtualSettingArray{};
    nextFile = dir.filePath(QStringLiteral("model3.prm"));
    ASSERT_FALSE(writeParameterFile(*nextFile, content));
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(itemOf(w, TagDriveModel));
    ASSERT_TRUE(itemOf(w, TagDriveModel)->flags() & Qt::ItemIsUserCheckable);

    QTest::mouseClick(child<QPushButton>(w, "CommandCheckAll"), Qt::LeftButton);
    EXPECT_EQ(w->checkedTags(), (std::set<int>{100}));
    QTest::mouseClick(child<QPushButton>(w, "CommandApply"), Qt::LeftButton);
    EXPECT_EQ(at(100).Value, -10000);
    ASSERT_EQ(fakes.messages.shown().size(), 1u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Apply Checked"));
    EXPECT_EQ(fakes.messages.shown()[0].text, QStringLiteral("Applied: 1 value."));
    EXPECT_EQ(at(TagDriveModel).Value, 0);

    // Checked alone, the model asks; No keeps it and says so.
    clickCheck(w, TagDriveModel);
    fakes.messages.clear();
    fakes.messages.answer(MessageResult::No);
    QTest::mouseClick(child<QPushButton>(w, "CommandApply"), Qt::LeftButton);
    ASSERT_EQ(fakes.messages.shown().size(), 2u);
    EXPECT_EQ(fakes.messages.shown()[0].title, QStringLiteral("Change Drive Model?"));
    EXPECT_EQ(fakes.messages.shown()[0].text,
              QStringLiteral("Apply changes the drive model from Undefined to QZR060-000.\r\n\r\nThe model sets the "
                             "rated current and the motor current with its limits. Change the drive model?"));
    EXPECT_EQ(fakes.messages.shown()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(fakes.messages.shown()[1].text,
              QStringLiteral("Applied: 0 values.\r\n\r\nNot applied: 1.\r\n(411) Drive Model: the drive model was kept"));
    EXPECT_EQ(at(TagDriveModel).Value, 0);
    EXPECT_EQ(at(TagMotorCurrent).Max, 0);

    fakes.messages.clear();
    fakes.messages.answer(MessageResult::Yes);
    QTest::mouseClick(child<QPushButton>(w, "CommandApply"), Qt::LeftButton);
    EXPECT_EQ(at(TagDriveModel).Value, 3);
    EXPECT_EQ(at(TagMotorCurrent).Max, state.ModelCurrentRating[3]);
    ASSERT_EQ(fakes.messages.shown().size(), 2u);
    EXPECT_EQ(fakes.messages.shown()[1].text, QStringLiteral("Applied: 1 value."));
}

// Space checks the row from the cell the keyboard is in; every reason can be read whole; the
// tags stand in one column whether a row has a check box or not.
TEST_F(CompareWindowTest, SpaceFromAnyCellWholeReasonsAndTagsInLine)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    for (const CompareColumn column : {CompareColumn::Name, CompareColumn::Second, CompareColumn::Reason}) {
        SCOPED_TRACE(static_cast<int>(column));
        clickCell(w, 428, column);
        ASSERT_EQ(w->list()->currentItem(), itemOf(w, 428));
        ASSERT_EQ(w->list()->currentColumn(), static_cast<int>(column));
        QTest::keyClick(w->list(), Qt::Key_Space);
        EXPECT_EQ(w->checkedTags(), (std::set<int>{428}));
        EXPECT_EQ(itemOf(w, 428)->checkState(0), Qt::Checked);
        QTest::keyClick(w->list(), Qt::Key_Space);
        EXPECT_TRUE(w->checkedTags().empty());
    }
    // A row without a check box stays without one.
    clickCell(w, 422, CompareColumn::Name);
    QTest::keyClick(w->list(), Qt::Key_Space);
    EXPECT_TRUE(w->checkedTags().empty());
    EXPECT_FALSE(itemOf(w, 422)->data(0, Qt::CheckStateRole).isValid());

    const int reasonColumn = static_cast<int>(CompareColumn::Reason);
    const QString reason = QStringLiteral("outside this model's limits (0 to 4095)");
    EXPECT_EQ(itemOf(w, 40)->toolTip(reasonColumn), reason);
    EXPECT_GE(w->list()->header()->sectionSize(reasonColumn),
              QFontMetrics(w->list()->font()).horizontalAdvance(reason));

    // Where the digits end in the tag's cell, rows 40 (no check box) and 100 (one).
    clickCell(w, 428, CompareColumn::Name);  // the highlight away from the rows measured
    const QImage shot = w->list()->viewport()->grab().toImage();
#ifdef VANTREL_SCREENSHOT_DIR
    QDir().mkpath(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    w->window()->grab().save(QStringLiteral(VANTREL_SCREENSHOT_DIR "/compare.png"));
#endif
    const qreal ratio = shot.devicePixelRatio();
    auto digitsEnd = [&](int tag) {
        const QRect row = w->list()->visualItemRect(itemOf(w, tag));
        const int left = w->list()->header()->sectionViewportPosition(0);
        const int right = left + w->list()->header()->sectionSize(0);
        int end = -1;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = left; x < right; ++x)
                if (qGray(shot.pixel(QPoint(x, y) * ratio)) < 128)
                    end = std::max(end, x);
        return end;
    };
    const int plain = digitsEnd(40);
    const int checkable = digitsEnd(100);
    ASSERT_GT(plain, 0);
    EXPECT_NEAR(plain, checkable, 1);
}

// Export offers a name of the two sources and the day, in the folder an export used last, and
// a name typed without an extension gets ".csv".
TEST_F(CompareWindowTest, ExportOffersTheSourcesAndTheDayAndAddsTheExtension)
{
    FormCompare* w = open(true);
    ASSERT_NE(w, nullptr);
    const QString offered = QStringLiteral("Program vs site %1.csv").arg(QDate::currentDate().toString(Qt::ISODate));
    struct Seen {
        QString name;
        QString folder;
    };
    auto exportAs = [&](const QString& typed) {
        Seen seen;
        whenOpened([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
            if (!name || !buttons) {
                ADD_FAILURE() << "not the export dialog: " << modal->metaObject()->className();
                modal->close();
                return;
            }
            seen = {name->text(), dialog->directory().absolutePath()};
            name->selectAll();
            QTest::keyClicks(name, typed);
            // The name's completion list goes with Escape; then the dialog's Save button.
            if (QWidget* popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the export dialog stayed open with " << name->text().toStdString();
                dialog->reject();
            }
        });
        QTest::mouseClick(child<QPushButton>(w, "CommandExport"), Qt::LeftButton);
        return seen;
    };

    const Seen first = exportAs(dir.filePath(QStringLiteral("diff")));
    EXPECT_EQ(first.name, offered);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("diff.csv"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("diff"))));
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("diff.csv"))).startsWith("Tag,Name,Program,site.prm,Reason\r\n"));

    // The next export opens where this one went; a name with an extension of its own keeps it.
    const Seen second = exportAs(QStringLiteral("again.txt"));
    EXPECT_EQ(second.folder, QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_EQ(second.name, offered);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("again.txt"))));
}

// The printout names both sources and the count on every page, numbers its pages "N of M" and
// gives the PDF its title.
TEST_F(CompareWindowTest, ThePrintoutNamesItsSourcesTheCountAndItsPages)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);  // every row: pages
    ScriptedPrinterDialog printer;
    printer.answer = PrinterChoice{};
    PdfDocuments documents;
    PrintCommand(model, w).mnuFilePrint_Click(printer, documents);
    ASSERT_EQ(documents.documents.size(), 1u);
    const QString pdf = documents.file(0);
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    for (int page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE(page + 1);
        const QString text = pages[page];
        EXPECT_TRUE(text.contains(QStringLiteral("First: Program (unnamed, not saved to a file)")));
        EXPECT_TRUE(text.contains(QStringLiteral("Second: ") + QDir::toNativeSeparators(siteFile)));
        EXPECT_TRUE(text.contains(QStringLiteral("4 differ of 434")));
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
    }
    // What the listing printed before stays: the title block and the notes on the first page.
    EXPECT_TRUE(pages[0].contains(kListingTitle));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Notes:")));
    EXPECT_EQ(pdfTitle(pdf), QStringLiteral("Compare Program with site.prm"));
}


// A page's printed rows, from pdftotext's word boxes: each word goes to the column whose heading
// starts at or before it, the lines of a wrapped text are joined, and the note under a row is
// kept apart.
struct LaidOutRow {
    QStringList cells;
    QString note;
};

std::vector<LaidOutRow> laidOutRows(PdfPage page, const QStringList& headings, const QStringList& notes)
{
    // The word boxes come as HTML.
    for (PdfWord& w : page.words)
        w.text.replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    // The page's lines, top down, each its words left to right.
    std::map<int, std::vector<const PdfWord*>> lines;
    for (const PdfWord& w : page.words)
        lines[qRound(w.box.top())].push_back(&w);
    std::vector<double> starts;
    std::vector<LaidOutRow> rows;
    for (auto& [top, words] : lines) {
        std::sort(words.begin(), words.end(), [](const PdfWord* a, const PdfWord* b) { return a->box.left() < b->box.left(); });
        if (starts.empty()) {
            QStringList texts;
            for (const PdfWord* w : words)
                texts << w->text;
            if (texts.value(0) != headings[0] || !texts.contains(headings.back()))
                continue;
            for (const QString& heading : headings) {
                const QString firstWord = heading.section(QLatin1Char(' '), 0, 0);
                for (const PdfWord* w : words)
                    if (w->text == firstWord && (starts.empty() || w->box.left() > starts.back())) {
                        starts.push_back(w->box.left());
                        break;
                    }
            }
            if (starts.size() != static_cast<std::size_t>(headings.size()))
                return {};
            continue;
        }
        QStringList cells(headings.size(), QString());
        QStringList all;
        for (const PdfWord* w : words) {
            std::size_t k = 0;
            while (k + 1 < starts.size() && starts[k + 1] <= w->box.left() + 1)
                ++k;
            QString& cell = cells[static_cast<qsizetype>(k)];
            cell += (cell.isEmpty() ? QString() : QStringLiteral(" ")) + w->text;
            all << w->text;
        }
        if (!cells[0].isEmpty()) {
            rows.push_back({QStringList(headings.size(), QString()), QString()});
        } else if (!rows.empty() && notes.contains(all.join(QLatin1Char(' ')))) {
            rows.back().note = all.join(QLatin1Char(' '));
            continue;
        }
        if (rows.empty())
            continue;
        for (qsizetype k = 0; k < headings.size(); ++k) {
            QString& cell = rows.back().cells[k];
            if (!cells[k].isEmpty())
                cell += (cell.isEmpty() ? QString() : QStringLiteral(" ")) + cells[k];
        }
    }
    return rows;
}

// The table's longest value texts on both sides, every row shown: on paper each text stands
// in its own column, wrapped within it where the page has no room for it on one line, and the
// rows that differ carry a mark.
TEST_F(CompareWindowTest, ThePrintoutKeepsEveryTextInItsColumnAndMarksTheRowsThatDiffer)
{
    // Each tag's longest value text in the program and its next longest in the file; a number's
    // texts are as long at either end of its range.
    std::vector<ParamRecord> rows = shippedPresets();
    qsizetype longest = 0;
    for (std::size_t tag = 0; tag < rows.size(); ++tag) {
        ParamRecord& r = rows[tag];
        if (static_cast<std::int64_t>(r.Max) - r.Min > 1000) {
            r.Value = r.Min;
            at(static_cast<int>(tag)).Value = r.Max;
            continue;
        }
        const auto text = [&](std::int32_t v) { return compare::ShownValueText(model, static_cast<int>(tag), v); };
        std::int32_t best = r.Min;
        std::int32_t next = r.Min;
        for (std::int32_t v = r.Min; v <= r.Max; ++v) {
            const qsizetype size = text(v).size();
            if (size > text(best).size()) {
                next = best;
                best = v;
            } else if (v != best && size > text(next).size()) {
                next = v;
            }
        }
        at(static_cast<int>(tag)).Value = best;
        r.Value = next;
        longest = std::max(longest, text(best).size());
    }
    ASSERT_GE(longest, 20);  // "222 Reference Invert" and its kind
    ParameterFileContent content;
    content.Settings = rows;
    content.Channels = VirtualSettingArray{};
    const QString longFile = dir.filePath(QStringLiteral("longest.prm"));
    ASSERT_FALSE(writeParameterFile(longFile, content));
    nextFile = longFile;

    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QCheckBox>(w, "CheckAllRows"), Qt::LeftButton);
    const QStringList headings = w->shownHeadings();
    ASSERT_EQ(headings.back(), QStringLiteral("Differs"));
    const std::optional<ListingRowList> expected = w->shownParameterRows();
    ASSERT_TRUE(expected);
    QStringList notes;
    for (const QStringList& row : *expected)
        if (!row.back().isEmpty())
            notes << row.back();

    ScriptedPrinterDialog printer;
    printer.answer = PrinterChoice{};
    PdfDocuments documents;
    PrintCommand(model, w).mnuFilePrint_Click(printer, documents);
    ASSERT_EQ(documents.documents.size(), 1u);
    const QString pdf = documents.file(0);
#ifdef VANTREL_SCREENSHOT_DIR
    QDir().mkpath(QStringLiteral(VANTREL_SCREENSHOT_DIR));
    QFile::remove(QStringLiteral(VANTREL_SCREENSHOT_DIR "/compare-longest.pdf"));
    QFile::copy(pdf, QStringLiteral(VANTREL_SCREENSHOT_DIR "/compare-longest.pdf"));
#endif
    std::vector<LaidOutRow> printed;
    for (const PdfPage& page : pdfWordBoxes(pdf)) {
        const std::vector<LaidOutRow> rowsOnPage = laidOutRows(page, headings, notes);
        printed.insert(printed.end(), rowsOnPage.begin(), rowsOnPage.end());
    }
    ASSERT_EQ(printed.size(), expected->size());
    int marked = 0;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const QStringList& want = (*expected)[i];
        SCOPED_TRACE(want.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(printed[i].cells.join(QStringLiteral(" | ")).toStdString(),
                  want.mid(0, headings.size()).join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(printed[i].note.toStdString(), want.back().toStdString());
        marked += printed[i].cells.back() == QStringLiteral("Yes");
    }
    EXPECT_EQ(QStringLiteral("%1 differ of %2").arg(marked).arg(expected->size()), differCountText(w->session().rows()));
    EXPECT_GT(marked, 300);
}

// ---------------------------------------------------------------------------------------------
// Online: the fake drive on the manual clock behind Tools > Online.

class CompareWindowOnline : public OnlineFixture {
protected:
    RecordingHelp help;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();

    void SetUp() override
    {
        OnlineFixture::SetUp();
        std::vector<ParamRecord> rows = shippedPresets();
        rows[100].Value = -10000;
        rows[428].Value = 125;
        ParameterFileContent content;
        content.Settings = rows;
        content.Channels = VirtualSettingArray{};
        const QString site = dir.filePath(QStringLiteral("site.prm"));
        ASSERT_FALSE(writeParameterFile(site, content));
        // The drive holds other values than the program's presets.
        drive->model().setValue(100, -12345);
        drive->model().setValue(232, 2);

        window->attachModel(model);
        window->setCommand(QStringLiteral("mnuToolsOnline"), [this] { online->ToggleComStatus(); });
        window->resize(1100, 760);
        window->show();
        compare::CompareWindowHooks hooks;
        hooks.pickFile = [site] { return std::optional<QString>(site); };
        hooks.pickExportFile = [] { return std::optional<QString>(); };
        registerCompareWindow(*window, model, online.get(), help, hooks);
        window->applyComStatus();
    }
    void TearDown() override
    {
        window.reset();
        OnlineFixture::TearDown();
    }
    FormCompare* open()
    {
        window->action("mnuToolsCompare")->trigger();
        QApplication::processEvents();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<FormCompare*>(sub->widget()) : nullptr;
    }
    // Tools > Online, answering No to writing the table: the drive is read instead.
    void toolsOnline()
    {
        fakes.messages.answer(MessageResult::No);
        fileQuestionAnswers.push_back(false);
        window->action("mnuToolsOnline")->trigger();
    }
    static QString countOf(FormCompare* w) { return w->findChild<QLabel*>(QStringLiteral("LabelCount"))->text(); }
    static QLabel* notesOf(FormCompare* w) { return w->findChild<QLabel*>(QStringLiteral("LabelNotes")); }
    static bool shows(FormCompare* w, int tag)
    {
        for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
            if (w->list()->topLevelItem(i)->text(0).toInt() == tag)
                return true;
        return false;
    }
};

// Opened offline, the rows compare the table; online they say they are out of date until
// Refresh reads the drive; offline again they follow the table without a read.
TEST_F(CompareWindowOnline, GoingOnlineMarksTheRowsOutOfDateUntilRefreshAndOfflineTheyFollow)
{
    FormCompare* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(online->isOnline());
    EXPECT_EQ(countOf(w), QStringLiteral("2 differ of 434"));

    toolsOnline();
    ASSERT_TRUE(online->isOnline());
    const std::size_t reads = progress.shown.size();
    window->emulationTick();
    EXPECT_TRUE(notesOf(w)->isVisibleTo(w));
    EXPECT_TRUE(notesOf(w)->text().startsWith(QStringLiteral("Out of date:"))) << notesOf(w)->text().toStdString();
    EXPECT_EQ(countOf(w), QStringLiteral("2 differ of 434"));  // nothing read yet
    EXPECT_EQ(progress.shown.size(), reads);

    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CommandRefresh")), Qt::LeftButton);
    ASSERT_EQ(progress.shown.size(), reads + 1);
    EXPECT_EQ(progress.shown.back().mode, TransferMode::ReadAll);
    EXPECT_FALSE(notesOf(w)->isVisibleTo(w));
    EXPECT_TRUE(shows(w, 232));
    EXPECT_TRUE(shows(w, 100));
    const QString onlineCount = countOf(w);
    EXPECT_NE(onlineCount, QStringLiteral("2 differ of 434"));

    // Values only the drive sets change under the scan all the time: they leave the rows current.
    window->emulationTick();
    EXPECT_FALSE(notesOf(w)->isVisibleTo(w));

    // Tools > Online again: offline, the rows compare the table as it stands, with no read.
    window->action("mnuToolsOnline")->trigger();
    ASSERT_FALSE(online->isOnline());
    fakes.messages.clear();
    mut(232).Value = 0;  // a value edited offline
    window->emulationTick();
    EXPECT_EQ(progress.shown.size(), reads + 1);
    EXPECT_FALSE(notesOf(w)->isVisibleTo(w));
    EXPECT_FALSE(shows(w, 232));
}

}  // namespace
}  // namespace vantrel::test
