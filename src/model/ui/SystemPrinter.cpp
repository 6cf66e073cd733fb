#include "model/ui/SystemPrinter.h"

#include <QPrintDialog>

namespace vantrel {

SystemPrinter::SystemPrinter(QWidget* dialogParent) : dialogParent_(dialogParent)
{
    printer_.setFullPage(false);
}

std::optional<PrinterChoice> SystemPrinter::choosePrinter()
{
    QPrintDialog dialog(&printer_, dialogParent_);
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
    return choice;
}

}  // namespace vantrel
