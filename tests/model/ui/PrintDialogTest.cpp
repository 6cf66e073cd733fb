// The print command's printer dialog as a user meets it: the listing always prints whole, so
// the dialog offers no page range, no selection and no current page; the copies stay.
#include "model/ui/SystemPrinter.h"

#include "model/ModelFixture.h"
#include "support/PdfDocuments.h"
#include "support/presets_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel::test {
namespace {

QString caption(const QWidget& w)
{
    const auto* button = qobject_cast<const QAbstractButton*>(&w);
    return button ? button->text().remove(QLatin1Char('&')) : QString();
}

// A control that would print part of the listing, by the name Qt's dialog gives it or by the
// caption a user reads.
bool choosesPages(const QWidget& w)
{
    static const QStringList names = {QStringLiteral("printRange"),       QStringLiteral("from"),
                                      QStringLiteral("to"),               QStringLiteral("pagesRadioButton"),
                                      QStringLiteral("pagesLineEdit"),    QStringLiteral("printSelection"),
                                      QStringLiteral("printCurrentPage")};
    static const QStringList captions = {QStringLiteral("Pages from"), QStringLiteral("Pages"),
                                         QStringLiteral("Selection"), QStringLiteral("Current Page")};
    return names.contains(w.objectName()) || captions.contains(caption(w));
}

QAbstractButton* buttonCaptioned(QWidget& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (caption(*b) == text)
            return b;
    }
    return nullptr;
}

// Opens the options as a user does, looks for page choices, asks for the copies and prints; a
// PDF file when there is no print queue or when pdfPath is named.
void useDialog(QPrintDialog& dialog, const QString& pdfPath, int copyCount = 2, bool toFile = false)
{
    QAbstractButton* options = buttonCaptioned(dialog, QStringLiteral("Options >>"));
    ASSERT_NE(options, nullptr);
    QTest::mouseClick(options, Qt::LeftButton);
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_NE(copies, nullptr);
    ASSERT_TRUE(copies->isVisible());  // the options are open

    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        EXPECT_FALSE(choosesPages(*w) && w->isVisible() && w->isEnabled())
            << "offered: " << w->objectName().toStdString() << " \"" << caption(*w).toStdString() << '"';
    }

    QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(copies, QString::number(copyCount));
    if (toFile) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int pdf = printers->findText(QStringLiteral("Print to File (PDF)"));
        ASSERT_GE(pdf, 0);
        printers->setFocus();
        while (printers->currentIndex() != pdf)
            QTest::keyClick(printers, printers->currentIndex() < pdf ? Qt::Key_Down : Qt::Key_Up);
    }
    // Without a printer queue the dialog offers only a PDF file, which needs a name.
    auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (fileName && fileName->isEnabled()) {
        fileName->selectAll();
        QTest::keyClicks(fileName, pdfPath);
    }
    QAbstractButton* print = buttonCaptioned(dialog, QStringLiteral("Print"));
    ASSERT_NE(print, nullptr);
    QTest::mouseClick(print, Qt::LeftButton);
}

// Uses the printer dialog once it is up: exec() has shown it before its event loop runs this.
void whenTheDialogIsUp(const std::function<void(QPrintDialog&)>& use)
{
    QTimer::singleShot(0, [use] {
        QPrintDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QPrintDialog*>(w); d && d->isVisible())
                dialog = d;
        }
        if (!dialog) {
            ADD_FAILURE() << "no printer dialog";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        use(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

TEST(PrintDialogTest, OffersNoPageRangeNoSelectionAndKeepsTheCopies)
{
    SystemPrinter printer(nullptr);
    QTemporaryDir dir;
    whenTheDialogIsUp([&](QPrintDialog& dialog) { useDialog(dialog, dir.filePath(QStringLiteral("listing.pdf"))); });
    const std::optional<PrinterChoice> choice = printer.choosePrinter();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->copies, 2);
    const auto* device = dynamic_cast<QPrinter*>(printer.device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->printRange(), QPrinter::AllPages);
    EXPECT_TRUE(device->pageRanges().isEmpty());
}

// Each File > Print makes its printer anew; the dialog starts from the user's last choice, a
// PDF file and its name included, for as long as the program runs.
TEST(PrintDialogTest, TheNextDialogStartsFromTheLastChoice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line4 listing.pdf"));
    {
        SystemPrinter first(nullptr);
        whenTheDialogIsUp([&](QPrintDialog& dialog) { useDialog(dialog, path, 1, true); });
        const std::optional<PrinterChoice> choice = first.choosePrinter();
        ASSERT_TRUE(choice.has_value());
        ASSERT_TRUE(choice->toFile);
        ASSERT_EQ(choice->fileName, path);
    }
    SystemPrinter next(nullptr);
    QString shownPrinter;
    QString shownFile;
    whenTheDialogIsUp([&](QPrintDialog& dialog) {
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
            shownPrinter = printers->currentText();
        if (auto* fileName = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
            shownFile = fileName->text();
        if (shownFile != path)
            return;  // cancelled: a Print now could ask about another file
        QAbstractButton* print = buttonCaptioned(dialog, QStringLiteral("Print"));
        ASSERT_NE(print, nullptr);
        QTest::mouseClick(print, Qt::LeftButton);  // as it stands
    });
    const std::optional<PrinterChoice> again = next.choosePrinter();
    EXPECT_EQ(shownPrinter, QStringLiteral("Print to File (PDF)"));
    EXPECT_EQ(shownFile, path);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->toFile);
    EXPECT_EQ(again->fileName, path);
}

// The whole command with Qt's dialog and printer: Print to File (PDF) writes the listing, page for
// page as the printer it set up paints it.
TEST(PrintDialogTest, PrintToFileWritesTheListingAsThePrinterPrintsIt)
{
    ModelFixture f;
    f.start(shippedPresets());
    f.state.Notes = QStringLiteral("Line 4 drive");
    PrintCommand command(f.model, nullptr);
    const QDateTime printTime(QDate(2024, 2, 3), QTime(16, 5, 6));
    command.setClock([printTime] { return printTime; });
    SystemPrinter printer(nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listing.pdf"));
    whenTheDialogIsUp([&](QPrintDialog& dialog) { useDialog(dialog, path, 1, true); });

    command.mnuFilePrint_Click(printer, printer);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
    ASSERT_TRUE(QFileInfo::exists(path));
    const QStringList pages = pdfPages(path);
    ASSERT_GT(pages.size(), 1);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1))) << i;

    // The same listing painted on a PDF device with the printer's sheet, margins and resolution.
    const auto* device = dynamic_cast<QPrinter*>(printer.device());
    ASSERT_NE(device, nullptr);
    const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
    {
        QPdfWriter writer(reference);
        writer.setPageLayout(device->pageLayout());
        writer.setResolution(device->resolution());
        struct Target : DocumentTarget {
            QPagedPaintDevice* d = nullptr;
            QPagedPaintDevice* device() override { return d; }
            void discardDocument() override { ADD_FAILURE() << "document discarded"; }
        } target;
        target.d = &writer;
        ASSERT_TRUE(command.PrintData(target, std::nullopt));
    }
    EXPECT_EQ(pages, pdfPages(reference));
}

}  // namespace
}  // namespace vantrel::test
