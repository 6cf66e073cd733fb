#include "model/ui/SystemPrinter.h"

#include <QGroupBox>
#include <QPrintDialog>

namespace vantrel {
namespace {

// The listing always prints whole. Qt's dialog on a CUPS system shows its print range group
// whatever the options say (CUPS could pick the pages on the server) and sets it up again
// each time it is shown, so the group goes once that is done, before the window appears.
class ListingPrintDialog : public QPrintDialog {
public:
    using QPrintDialog::QPrintDialog;

protected:
    void showEvent(QShowEvent* event) override
    {
        QPrintDialog::showEvent(event);
        if (auto* range = findChild<QGroupBox*>(QStringLiteral("gbPrintRange"))) {
            range->setEnabled(false);
            range->hide();
        }
    }
};

// The printer the user chose last, a file included: every printer dialog of the program starts
// from it until the program ends.
struct LastChoice {
    bool made = false;
    QString printerName;
    bool toFile = false;
    QString fileName;
};

LastChoice& lastChoice()
{
    static LastChoice choice;
    return choice;
}

}  // namespace

SystemPrinter::SystemPrinter(QWidget* dialogParent, QPageLayout::Orientation orientation) : dialogParent_(dialogParent)
{
    printer_.setFullPage(false);
    printer_.setPageOrientation(orientation);
}

std::optional<PrinterChoice> SystemPrinter::choosePrinter()
{
    if (const LastChoice& last = lastChoice(); last.made) {
        if (last.toFile) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(last.fileName);
        } else {
            printer_.setOutputFileName(QString());
            printer_.setOutputFormat(QPrinter::NativeFormat);
            printer_.setPrinterName(last.printerName);
        }
    }
    ListingPrintDialog dialog(&printer_, dialogParent_);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    PrinterChoice choice;
    // Every copy is a document of its own, numbered from page 1; the printer gets no count.
    choice.copies = printer_.copyCount();
    printer_.setCopyCount(1);
    choice.toFile = printer_.outputFormat() == QPrinter::PdfFormat || !printer_.outputFileName().isEmpty();
    choice.fileName = printer_.outputFileName();
    lastChoice() = {true, printer_.printerName(), choice.toFile, choice.fileName};
    // A file gets the pages this printer would paint; the printer itself writes nothing.
    choice.pageLayout = printer_.pageLayout();
    choice.resolution = printer_.resolution();
    return choice;
}

}  // namespace vantrel
