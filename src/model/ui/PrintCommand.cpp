/*
 * Runs the print command. The printer dialog picks a printer or a file, and PrintData then lays
 * out and paints complete copies through a DocumentTarget, with one begun painter per document.
 * For a printer, mnuFilePrint_Click asks PrintData for one document per copy. For a file, writePdf
 * has PrintData paint every copy into one PDF held in memory and writes it to disk in one atomic
 * step. listingInput gathers the rows, headings, source line, title, notes, version and date texts
 * that each layout starts from.
 */
#include "model/ui/PrintCommand.h"

#include "model/DateTimeText.h"
#include "model/ParameterFileFormat.h"
#include "model/ui/ListingRenderer.h"

#include "Version.h"
#include "jet/AtomicWrite.h"
#include "widgets/WaitCursor.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace vantrel {
namespace {

// The PDF document in memory: it reaches the disk only once it is complete.
class PdfInMemory : public DocumentTarget {
public:
    // The buffer is opened for writing before anything is painted, so the writer's output lands in
    // it from the first page.
    PdfInMemory(const QPageLayout& pageLayout, int resolution)
    {
        buffer_.open(QIODevice::WriteOnly);
        writer_.setPageLayout(pageLayout);
        writer_.setResolution(resolution);
        writer_.setCreator(QStringLiteral("Vantrel"));
    }
    QPagedPaintDevice* device() override { return &writer_; }
    void discardDocument() override { discarded_ = true; }
    bool discarded() const { return discarded_; }
    const QByteArray& bytes() const { return buffer_.data(); }

private:
    QBuffer buffer_;
    // Declared after buffer_, so the writer is built on a buffer that already exists and is
    // destroyed before it.
    QPdfWriter writer_{&buffer_};
    bool discarded_ = false;
};

}  // namespace

void DocumentTarget::setDocumentTitle(QPagedPaintDevice& device, const QString& title)
{
    // Only a PDF writer takes the title here; any other paged device is left untouched, and
    // SystemPrinter overrides this to name its printer job.
    if (auto* pdf = dynamic_cast<QPdfWriter*>(&device))
        pdf->setTitle(title);
}

QPageLayout listingPageLayout(QPageSize::PageSizeId paper)
{
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

PrintCommand::PrintCommand(ParameterModel& model, const ShownParameterRows* listWindow)
    : model_(model), listWindow_(listWindow), clock_([] { return QDateTime::currentDateTime(); })
{
}

void PrintCommand::mnuFilePrint_Click(PrinterDialog& dialog, DocumentTarget& target)
{
    // Decided before the dialog opens: while it has the focus no child window is active.
    std::optional<ListingRowList> listRows;
    // Without a list window the rows stay empty and listingInput falls back to the table.
    if (listWindow_)
        listRows = listWindow_->shownParameterRows();

    const std::optional<PrinterChoice> choice = dialog.choosePrinter();
    if (!choice)
        return;
    if (choice->toFile) {
        // The wait cursor covers the whole PDF, every copy and the write to disk.
        const WaitCursor wait;
        if (const auto reason =
                writePdf(choice->fileName, listRows, choice->copies, choice->pageLayout, choice->resolution))
            reportFileNotWritten(choice->fileName, *reason);
        return;
    }
    // Each copy is its own document, so each starts at page 1; the first copy that fails ends the
    // command without a message, and later copies are not tried.
    for (int copy = 1; copy <= choice->copies; ++copy) {
        const WaitCursor wait;  // for as long as one copy prints, whichever way it ends
        if (!PrintData(target, listRows))
            return;
    }
}

bool PrintCommand::PrintData(DocumentTarget& target, const std::optional<ListingRowList>& listRows, int copies)
{
    // Built only for the title, which must be set before the painter begins; each copy below
    // builds its input again and so reads the clock again.
    const ListingInput first = listingInput(listRows);
    QPagedPaintDevice* device = target.device();
    if (device)
        target.setDocumentTitle(*device, first.documentTitle);
    QPainter painter;
    // A null device and a painter that will not begin both end in discardDocument, so no
    // half-started document is kept.
    if (!device || !painter.begin(device)) {
        target.discardDocument();
        return false;
    }
    for (int copy = 1; copy <= copies; ++copy) {
        ListingInput input = listingInput(listRows);
        // The paper comes from the device, so the layout's pages are the device's pages.
        input.paper = listingPaper(*device);
        const std::vector<DrawOp> ops = layoutListing(input, DeviceListingMetrics(*device));
        // From the second copy on, a new page separates the copies inside the one document: copy 2
        // starts on the page after copy 1's last. A refused page or render discards everything
        // already painted.
        if ((copy > 1 && !device->newPage()) || !renderListing(painter, *device, ops)) {
            target.discardDocument();
            painter.end();
            return false;
        }
    }
    // The command's result is whether the device finished the document.
    return painter.end();
}

std::optional<QString> PrintCommand::writePdf(const QString& fileName, const std::optional<ListingRowList>& listRows,
                                              int copies, const QPageLayout& pageLayout, int resolution)
{
    PdfInMemory pdf(pageLayout, resolution);
    // Nothing reaches the disk unless every copy was drawn, so a file already there stays as it
    // was.
    if (!PrintData(pdf, listRows, copies) || pdf.discarded())
        return QStringLiteral("the listing could not be drawn");
    const QByteArray& bytes = pdf.bytes();
    // The name is converted with QFile::encodeName, the local file-name encoding, before it
    // becomes a path.
    const auto written = jet::writeFileAtomically(
        std::filesystem::path(QFile::encodeName(fileName).toStdString()),
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    if (!written)
        return reasonOf(written.error(), fileName);
    return std::nullopt;
}

void PrintCommand::reportFileNotWritten(const QString& fileName, const QString& reason)
{
    model_.seam().messages->message(
        kAppTitle, QStringLiteral("The listing could not be written to %1: %2.").arg(QDir::toNativeSeparators(fileName), reason),
        MessageIcon::Exclamation, MessageButtons::Ok);
}

QString PrintCommand::versionText()
{
    // Major 3, minor 1, revision 4 and suffix "b" give "Vantrel Version: 3.1.4b".
    return QStringLiteral("Vantrel Version: %1.%2.%3%4")
        .arg(version::kMajor)
        .arg(version::kMinor)
        .arg(version::kRevision)
        .arg(QLatin1String(version::kSuffix));
}

ListingInput PrintCommand::listingInput(const std::optional<ListingRowList>& listRows) const
{
    ListingInput input;
    // The list window's shown rows win; otherwise the whole table is listed.
    input.rows = listRows ? *listRows : tableListingRows(model_);
    if (listRows && listWindow_) {
        input.headings = listWindow_->shownHeadings();
        input.sourceLines = listWindow_->shownSources();
        input.documentTitle = listWindow_->shownTitle();
    }
    // Source lines are chosen in order: first the list window's own, then a source set with
    // setSource, and last the table's source.
    if (input.sourceLines.isEmpty() && !source_.isEmpty()) {
        input.sourceLines = {QStringLiteral("Source: ") + source_};
        input.documentTitle = kListingTitle + QStringLiteral(" - ") + sourceName_;
    }
    if (input.sourceLines.isEmpty()) {
        const QString source = tableSourceText(model_, drivePort_);
        input.sourceLines = {QStringLiteral("Source: ") + source};
        const bool online = model_.seam().online && model_.seam().online->isOnline();
        // While offline, a table from a named file has its title built through
        // GetFileNameFromPath; when online or unnamed, the whole source text is used.
        const bool file = !online && model_.state().FileName != QLatin1String("unnamed");
        input.documentTitle = kListingTitle + QStringLiteral(" - ") + (file ? GetFileNameFromPath(source) : source);
    }
    // When every source above left the title empty, the bare listing title is used.
    if (input.documentTitle.isEmpty())
        input.documentTitle = kListingTitle;
    input.notes = model_.state().Notes;
    input.versionText = versionText();
    const QDateTime now = clock_();
    const DateTimeText texts = DateTimeText::system();
    input.dateText = texts.shortDate(now.date());
    input.timeText = texts.longTime(now.time());
    return input;
}

}  // namespace vantrel
