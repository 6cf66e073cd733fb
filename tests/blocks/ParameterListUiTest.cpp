// The parameter list offscreen, opened from its menu entries in the main window.
#include "blocks/ui/FormViewParameters.h"
#include "blocks/ui/RegisterBlockWindows.h"
#include "model/ModelFixture.h"
#include "model/ValueText.h"
#include "shell/MainWindow.h"
#include "support/PdfDocuments.h"
#include "support/RecordingHelp.h"
#include "support/presets_fixture.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using blocks::FormViewParameters;

// Same setup as the block window tests, except that File > Print is replaced by a counter, so the
// Print button can be checked to run that command.
struct ParameterListUiTest : ::testing::Test, ModelFixture {
    RecordingHelp help;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
    int prints = 0;

    ParameterListUiTest()
    {
        start(shippedPresets());
        window->attachModel(model);
        window->resize(1000, 760);
        window->show();
        registerBlockWindows(*window, model, help);
        window->setCommand(QStringLiteral("mnuFilePrint"), [this] { ++prints; });
    }
    ~ParameterListUiTest() override
    {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Returns the active subwindow's parameter form after the entry fires, or null when the active
    // widget is not one.
    FormViewParameters* open(const char* entry)
    {
        window->action(entry)->trigger();
        QMdiSubWindow* sub = window->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<FormViewParameters*>(sub->widget()) : nullptr;
    }
    // findChild searches all descendants for the object name, so the control can be nested below
    // the form.
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }
    // Texts of column c in displayed order, top to bottom.
    static QStringList column(FormViewParameters* w, int c)
    {
        QStringList texts;
        for (int i = 0; i < w->list()->topLevelItemCount(); ++i)
            texts << w->list()->topLevelItem(i)->text(c);
        return texts;
    }
};

TEST_F(ParameterListUiTest, TheMenuOpensTheViewItAskedForAndTheOtherEntryOnlyBringsItForward)
{
    // Changed before the form opens, so the Changed view has exactly one row.
    at(100).Value = at(100).Preset + 1;
    FormViewParameters* w = open("mnuListParameters(1)");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "View Parameters");
    EXPECT_TRUE(child<QRadioButton>(w, "OptionView(1)")->isChecked());
    EXPECT_EQ(child<QLabel>(w, "LabelTotal")->text(), "Total: 1");
    EXPECT_EQ(column(w, 0), QStringList{"100"});
    // 7680 × 6000 twips at 15 twips per pixel is 512 × 400 pixels.
    EXPECT_EQ(w->size(), QSize(qRound(7680 / 15.0), qRound(6000 / 15.0)));

    // The other entry brings the existing form forward: one subwindow, and the view it was opened
    // with stays checked.
    EXPECT_EQ(open("mnuListParameters(0)"), w);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(child<QRadioButton>(w, "OptionView(1)")->isChecked());

    QTest::mouseClick(child<QRadioButton>(w, "OptionView(0)"), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(w, "LabelTotal")->text(), "Total: 434");
    EXPECT_EQ(w->list()->topLevelItemCount(), 434);
}

TEST_F(ParameterListUiTest, ValuesStayUntilRefreshAndHeaderClicksSortWhatPrints)
{
    FormViewParameters* w = open("mnuListParameters(0)");
    ASSERT_NE(w, nullptr);
    const QString before = w->list()->topLevelItem(100)->text(3);
    at(100).Value = at(100).Preset + 1;
    // The list is a snapshot; a new value shows only after Refresh refills it.
    EXPECT_EQ(w->list()->topLevelItem(100)->text(3), before);
    QTest::mouseClick(child<QPushButton>(w, "CommandRefresh"), Qt::LeftButton);
    EXPECT_EQ(w->list()->topLevelItem(100)->text(3), FormatParameterValue(at(100).Value, at(100).Attributes));

    QHeaderView* header = w->list()->header();
    // Signals are emitted directly on the header, the way a header click would deliver them;
    // clicking section 1 twice sorts by Name descending.
    emit header->sectionClicked(1);
    emit header->sectionClicked(1);  // Name, descending
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    const QStringList names = column(w, 1);
    for (int i = 1; i < names.size(); ++i)
        ASSERT_GE(QString::compare(names[i - 1], names[i], Qt::CaseInsensitive), 0) << i;
    QTest::mouseClick(child<QPushButton>(w, "CommandRefresh"), Qt::LeftButton);
    EXPECT_EQ(column(w, 1), names);  // a refill keeps the sort

    // The rows the form hands out for printing follow the list's display order row by row, sort
    // included.
    const std::optional<ListingRowList> shown = w->shownParameterRows();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 434u);
    for (int i = 0; i < 434; ++i)
        ASSERT_EQ((*shown)[static_cast<std::size_t>(i)][0], w->list()->topLevelItem(i)->text(0)) << i;

    QTest::mouseClick(child<QPushButton>(w, "CommandPrint"), Qt::LeftButton);
    EXPECT_EQ(prints, 1);  // the File > Print command itself
}

TEST_F(ParameterListUiTest, ResizingMovesTheControlsAndNothingOverlapsAtTheMinimumSize)
{
    FormViewParameters* w = open("mnuListParameters(0)");
    ASSERT_NE(w, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The frame is the difference between the subwindow and its widget, so resizing the subwindow
    // to inner + frame gives the widget exactly the inner size.
    const QSize frame = sub->size() - w->size();
    // Minimum size equals the hint, so the last case below is the smallest size allowed.
    EXPECT_EQ(w->minimumSize(), w->minimumSizeHint());
    for (const QSize inner : {QSize(600, 500), QSize(800, 120), w->minimumSizeHint()}) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(inner.width()).arg(inner.height()).toStdString());
        sub->resize(inner + frame);
        EXPECT_EQ(w->size(), inner);
        // Back to twips for the layout rules: at 600 × 500 pixels, W = 9000, so Close sits at
        // (504, 468), Print at x 312 and the list is 584 wide.
        const int W = inner.width() * 15;
        const int H = inner.height() * 15;
        EXPECT_EQ(child<QPushButton>(w, "CommandClose")->geometry().topLeft(), QPoint(qRound((W - 1440) / 15.0), qRound((H - 480) / 15.0)));
        EXPECT_EQ(child<QPushButton>(w, "CommandPrint")->x(), qRound((W - 4320) / 15.0));
        EXPECT_EQ(w->list()->width(), qRound((W - 240) / 15.0));
        std::vector<QWidget*> controls = {w->list(), child<QPushButton>(w, "CommandPrint"), child<QPushButton>(w, "CommandRefresh"),
                                          child<QPushButton>(w, "CommandClose"), child<QLabel>(w, "LabelTotal"),
                                          child<QRadioButton>(w, "OptionView(0)"), child<QRadioButton>(w, "OptionView(1)")};
        // Every pair of the seven controls is checked, so any overlap names both controls.
        for (std::size_t i = 0; i < controls.size(); ++i)
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->geometry().intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " " << controls[j]->objectName().toStdString();
    }
}

TEST_F(ParameterListUiTest, APrintedListHoldsExactlyTheListedRowsInDisplayOrder)
{
    for (int tag : {100, 99, 20})
        at(tag).Value = at(tag).Preset + 1;
    FormViewParameters* w = open("mnuListParameters(1)");
    ASSERT_NE(w, nullptr);
    emit w->list()->header()->sectionClicked(0);
    // Clicking the tag column twice sorts descending; the padded texts " 99" and " 20" still sort
    // in numeric order.
    emit w->list()->header()->sectionClicked(0);  // tags descending
    EXPECT_EQ(column(w, 0), (QStringList{"100", " 99", " 20"}));

    ScriptedPrinterDialog dialog;
    dialog.answer = PrinterChoice{1, false, {}};
    PdfDocuments docs;
    // The print goes through the command with a scripted printer dialog, and the output is
    // collected in PdfDocuments, so the first page's text can be searched.
    PrintCommand(model, w).mnuFilePrint_Click(dialog, docs);
    ASSERT_EQ(docs.documents.size(), 1u);
    const QString page = docs.pages(0).value(0);
    qsizetype previous = -1;
    // Each name must come after the previous one, so the page keeps the list's descending order.
    for (int tag : {100, 99, 20}) {
        const qsizetype found = page.indexOf(at(tag).Name);
        ASSERT_GE(found, 0) << tag;
        EXPECT_GT(found, previous) << tag;
        previous = found;
    }
    // Tags 0 and 433 are the ends of the table and unchanged, so their names must not be printed.
    EXPECT_FALSE(page.contains(at(0).Name));  // not the table
    EXPECT_FALSE(page.contains(at(433).Name));
}

}  // namespace
}  // namespace vantrel::test
