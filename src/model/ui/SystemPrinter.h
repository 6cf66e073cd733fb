// The print command's printer: Qt's printer dialog and the printer it sets up.
#pragma once

#include "model/ui/PrintCommand.h"

#include <QPrinter>

class QWidget;

namespace vantrel {

class SystemPrinter : public PrinterDialog, public DocumentTarget {
public:
    // The sheet's orientation the dialog starts with.
    explicit SystemPrinter(QWidget* dialogParent, QPageLayout::Orientation orientation = QPageLayout::Portrait);

    std::optional<PrinterChoice> choosePrinter() override;
    QPagedPaintDevice* device() override { return &printer_; }
    void discardDocument() override { printer_.abort(); }
    void setDocumentTitle(QPagedPaintDevice&, const QString& title) override { printer_.setDocName(title); }

private:
    QWidget* dialogParent_;
    QPrinter printer_{QPrinter::HighResolution};
};

}  // namespace vantrel
