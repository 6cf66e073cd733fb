// Printing into PDF documents in memory for tests, with a scripted printer dialog, and reading
// a document back with pdftotext and pdftoppm (poppler-utils; the test fails when a tool is
// missing).
#pragma once

#include "model/ui/PrintCommand.h"

#include <QBuffer>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel::test {

// A sheet and the margins its printer reports, which leave the printable area.
struct Paper {
    const char* name;
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    QMarginsF margins;  // inches: left, top, right, bottom
};

// Letter paper with quarter-inch margins: an 8 by 10.5 inch printable area.
inline const Paper kLetter{"Letter", QPageSize::Letter, QPageLayout::Portrait, {0.25, 0.25, 0.25, 0.25}};
inline const Paper kA4{"A4", QPageSize::A4, QPageLayout::Portrait, {0.25, 0.25, 0.25, 0.25}};

inline void setUpPaper(QPdfWriter& writer, const Paper& paper)
{
    writer.setPageLayout(QPageLayout(QPageSize(paper.size), paper.orientation, paper.margins, QPageLayout::Inch));
    writer.setResolution(600);
}

// A tool of poppler-utils on a PDF file; the test fails when the tool is missing.
inline QString runTool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.errorString().toStdString()
                      << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page texts of a PDF, each page's words in reading order.
inline QStringList pdfPages(const QString& path)
{
    QStringList pages = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The title a PDF's properties give (pdfinfo, poppler-utils).
inline QString pdfTitle(const QString& path)
{
    for (const QString& line : runTool(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    }
    return {};
}

// A page of a PDF as pdftotext finds it: its size and every word with its box, in points from
// the page's top-left corner.
struct PdfWord {
    QString text;
    QRectF box;
};
struct PdfPage {
    QSizeF size;
    std::vector<PdfWord> words;
};

inline std::vector<PdfPage> pdfWordBoxes(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfPage> pages;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch())
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        else if (const QRegularExpressionMatch w = word.match(line); w.hasMatch() && !pages.empty())
            pages.back().words.push_back({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                                                QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
    }
    return pages;
}

// The PDF's first page as a picture at the given dots per inch.
inline QImage pdfPicture(const QString& path, int dpi)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-singlefile"), path, base});
    return QImage(base + QStringLiteral(".png"));
}

class ScriptedPrinterDialog : public PrinterDialog {
public:
    std::optional<PrinterChoice> choosePrinter() override
    {
        ++shown;
        if (duringDialog)
            duringDialog();
        return answer;
    }
    std::optional<PrinterChoice> answer;
    std::function<void()> duringDialog;
    int shown = 0;
};

// Each document a PDF in memory; a document can be made to refuse its painter.
class PdfDocuments : public DocumentTarget {
public:
    struct Document {
        std::unique_ptr<QBuffer> buffer;
        std::unique_ptr<QPdfWriter> writer;
        bool discarded = false;
        bool waitCursor = false;
    };

    QPagedPaintDevice* device() override
    {
        Document doc;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        doc.waitCursor = cursor && cursor->shape() == Qt::WaitCursor;
        if (failBegin) {
            // A file in a folder that does not exist: the painter cannot begin.
            doc.writer = std::make_unique<QPdfWriter>(QStringLiteral("/nonexistent-folder/listing.pdf"));
        } else {
            doc.buffer = std::make_unique<QBuffer>();
            doc.buffer->open(QIODevice::WriteOnly);
            doc.writer = std::make_unique<QPdfWriter>(doc.buffer.get());
        }
        setUpPaper(*doc.writer, paper);
        documents.push_back(std::move(doc));
        return documents.back().writer.get();
    }

    void discardDocument() override { documents.back().discarded = true; }

    // The document as a file, for the poppler tools.
    QString file(std::size_t i)
    {
        documents[i].writer.reset();  // flushes nothing further: the painter has ended
        QFile file(dir.filePath(QStringLiteral("doc%1.pdf").arg(i)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(documents[i].buffer->data());
        file.close();
        return file.fileName();
    }

    // The document's text.
    QStringList pages(std::size_t i) { return pdfPages(file(i)); }

    Paper paper = kLetter;  // the printer's sheet and margins
    bool failBegin = false;
    std::vector<Document> documents;
    QTemporaryDir dir;
};

}  // namespace vantrel::test
