#include "model/ui/PrintCommand.h"

#include "model/DateTimeText.h"
#include "model/ui/ListingRenderer.h"

#include "Version.h"
#include "widgets/WaitCursor.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>

namespace vantrel {

PrintCommand::PrintCommand(ParameterModel& model, const ShownParameterRows* listWindow)
    : model_(model), listWindow_(listWindow), clock_([] { return QDateTime::currentDateTime(); })
{
}

void PrintCommand::mnuFilePrint_Click(PrinterDialog& dialog, DocumentTarget& target)
{
    // Decided before the dialog opens: while it has the focus no child window is active.
    std::optional<ListingRowList> listRows;
    if (listWindow_)
        listRows = listWindow_->shownParameterRows();

    const std::optional<PrinterChoice> choice = dialog.choosePrinter();
    if (!choice)
        return;
    if (choice->toFile) {
        const WaitCursor wait;
        if (!PrintData(target, listRows, choice->copies))
            reportFileNotWritten(choice->fileName);
        return;
    }
    for (int copy = 1; copy <= choice->copies; ++copy) {
        const WaitCursor wait;  // for as long as one copy prints, whichever way it ends
        if (!PrintData(target, listRows))
            return;
    }
}

bool PrintCommand::PrintData(DocumentTarget& target, const std::optional<ListingRowList>& listRows, int copies)
{
    QPagedPaintDevice* device = target.device();
    QPainter painter;
    if (!device || !painter.begin(device)) {
        target.discardDocument();
        return false;
    }
    for (int copy = 1; copy <= copies; ++copy) {
        ListingInput input = listingInput(listRows);
        input.paper = listingPaper(*device);
        const std::vector<DrawOp> ops = layoutListing(input, DeviceListingMetrics(*device));
        if ((copy > 1 && !device->newPage()) || !renderListing(painter, *device, ops)) {
            target.discardDocument();
            painter.end();
            return false;
        }
    }
    return painter.end();
}

void PrintCommand::reportFileNotWritten(const QString& fileName)
{
    // The PDF writer gives no reason; opening the file, without emptying it, finds the system's.
    QFile probe(fileName);
    const bool existed = probe.exists();
    QString reason = QStringLiteral("the PDF could not be written");
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
        reason = probe.errorString();
    else if (!existed)
        probe.remove();
    model_.seam().messages->message(
        kAppTitle, QStringLiteral("The listing could not be written to %1: %2.").arg(QDir::toNativeSeparators(fileName), reason),
        MessageIcon::Exclamation, MessageButtons::Ok);
}

QString PrintCommand::versionText()
{
    return QStringLiteral("Vantrel Version: %1.%2.%3").arg(version::kMajor).arg(version::kMinor).arg(version::kRevision);
}

ListingInput PrintCommand::listingInput(const std::optional<ListingRowList>& listRows) const
{
    ListingInput input;
    input.rows = listRows ? *listRows : tableListingRows(model_);
    if (listRows && listWindow_)
        input.headings = listWindow_->shownHeadings();
    input.notes = model_.state().Notes;
    input.versionText = versionText();
    const QDateTime now = clock_();
    const DateTimeText texts = DateTimeText::system();
    input.dateText = texts.shortDate(now.date());
    input.timeText = texts.longTime(now.time());
    return input;
}

}  // namespace vantrel
