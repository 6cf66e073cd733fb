// The Compare window in the main window's work area, worked by the mouse and by the keyboard
// alone, offline: the rows, filter, sort, checks, Apply into the table, Export and Print's rows.
#include "compare/ui/FormCompare.h"
#include "compare/ui/RegisterCompare.h"

#include "model/ModelFixture.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"
#include "model/ui/PrintCommand.h"
#include "shell/MainWindow.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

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
        compare::CompareWindowHooks hooks;
        hooks.pickFile = [this] { return std::exchange(nextFile, std::nullopt); };
        hooks.pickExportFile = [this] { return exportFile; };
        registerCompareWindow(*window, model, nullptr, help, hooks);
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

    FormCompare* open()
    {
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

}  // namespace
}  // namespace vantrel::test
