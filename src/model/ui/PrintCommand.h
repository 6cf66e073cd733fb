// The File menu's print command: the printer dialog, then one listing document per copy, or
// one PDF file that holds them all. The printer dialog and the documents are interfaces, so the
// command runs against a real printer in the program and against PDF files in the tests.
#pragma once

#include "model/ListingLayout.h"
#include "model/ListingRows.h"
#include "model/ParameterModel.h"

#include <QDateTime>
#include <QPageLayout>

#include <functional>
#include <optional>

class QPagedPaintDevice;

namespace vantrel {

// A sheet of the given size with a quarter-inch margin on each side.
QPageLayout listingPageLayout(QPageSize::PageSizeId paper);

struct PrinterChoice {
    int copies = 1;
    bool toFile = false;  // the user asked to print into a file
    QString fileName;     // that file
    // The sheet, margins and resolution of the printer the file stands for: its pages are the
    // printer's.
    QPageLayout pageLayout = listingPageLayout(QPageSize::Letter);
    int resolution = 600;
};

class PrinterDialog {
public:
    virtual ~PrinterDialog() = default;
    // Shows the printer dialog; nothing when the user cancels it.
    virtual std::optional<PrinterChoice> choosePrinter() = 0;
};

// Where the documents go. Each document is painted with its own painter on device().
class DocumentTarget {
public:
    virtual ~DocumentTarget() = default;
    virtual QPagedPaintDevice* device() = 0;
    // Names the document before it is begun: the printer's queue shows it, a PDF keeps it as its
    // title. The default names a PDF writer; a printer names its job itself.
    virtual void setDocumentTitle(QPagedPaintDevice& device, const QString& title);
    // Throws away the document begun on device(), so nothing half printed comes out.
    virtual void discardDocument() = 0;
};

class PrintCommand {
public:
    // listWindow answers for the parameter list window; null while there is none.
    PrintCommand(ParameterModel& model, const ShownParameterRows* listWindow);

    // The clock the title block's date and time come from.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    // The port the drive is on, named as the listing's source while online.
    void setDrivePort(const QString& port) { drivePort_ = port; }
    // What the table comes from where neither the file name nor the link tells (the presets a
    // command prints), and the short name the document's title gives it.
    void setSource(const QString& text, const QString& shortName)
    {
        source_ = text;
        sourceName_ = shortName;
    }

    // The whole command: choose the rows, ask for the printer, then one document per copy under
    // the wait cursor; a printer's errors end it without a message. Print to file writes one PDF
    // that holds what the printer would get, every copy from its page 1 (writePdf), and names
    // the file and the reason when it cannot be written.
    void mnuFilePrint_Click(PrinterDialog& dialog, DocumentTarget& target);

    // Prints complete copies, one after the other, as one document; false when the document was
    // discarded.
    bool PrintData(DocumentTarget& target, const std::optional<ListingRowList>& listRows, int copies = 1);

    // The copies as PrintData prints them, as a PDF file on the given sheet at the given
    // resolution. The document is made in memory and replaces the file whole: when it cannot be
    // drawn or written, a file already there stays as it was. The reason when it was not
    // written, nothing when it was.
    std::optional<QString> writePdf(const QString& fileName, const std::optional<ListingRowList>& listRows, int copies,
                                    const QPageLayout& pageLayout, int resolution);

    // The texts of the title block, the date and time in the desktop's formats.
    static QString versionText();
    ListingInput listingInput(const std::optional<ListingRowList>& listRows) const;

private:
    void reportFileNotWritten(const QString& fileName, const QString& reason);

    ParameterModel& model_;
    const ShownParameterRows* listWindow_;
    std::function<QDateTime()> clock_;
    QString drivePort_;
    QString source_;
    QString sourceName_;
};

}  // namespace vantrel
