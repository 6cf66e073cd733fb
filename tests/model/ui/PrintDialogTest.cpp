// The print command's printer dialog as a user meets it: the listing always prints whole, so
// the dialog offers no page range, no selection and no current page; the copies stay.
#include "model/ui/SystemPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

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

// Opens the options as a user does, looks for page choices, asks for two copies and prints.
void useDialog(QPrintDialog& dialog, const QString& pdfPath)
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
    QTest::keyClicks(copies, QStringLiteral("2"));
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

TEST(PrintDialogTest, OffersNoPageRangeNoSelectionAndKeepsTheCopies)
{
    SystemPrinter printer(nullptr);
    QTemporaryDir dir;
    QTimer::singleShot(0, [&] {
        // The dialog is up: exec() has shown it before its event loop runs this.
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
        useDialog(*dialog, dir.filePath(QStringLiteral("listing.pdf")));
        if (dialog->isVisible())
            dialog->reject();
    });
    const std::optional<PrinterChoice> choice = printer.choosePrinter();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->copies, 2);
    const auto* device = dynamic_cast<QPrinter*>(printer.device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->printRange(), QPrinter::AllPages);
    EXPECT_TRUE(device->pageRanges().isEmpty());
}

}  // namespace
}  // namespace vantrel::test
