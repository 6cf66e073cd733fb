// The print command with a scripted printer dialog and PDF documents, and the listing end to
// end: rendered into a PDF on Letter, A4 and other papers and read back with pdftotext and
// pdffonts (poppler-utils).
#include "model/ui/ListingRenderer.h"
#include "model/ui/PrintCommand.h"

#include "jet/AtomicWrite.h"
#include "model/DateTimeText.h"
#include "model/ModelFixture.h"
#include "support/PdfDocuments.h"
#include "support/presets_fixture.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantrel::test {
namespace {

const QDateTime kPrintTime(QDate(2024, 2, 3), QTime(16, 5, 6));

struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;  // points
};

std::vector<Word> pdfWords(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const char* const pattern =
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re";
    static const QRegularExpression word(QString::fromLatin1(pattern));
    std::vector<Word> words;
    int page = 0;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

// ---------------------------------------------------------------------------------------------
// Fakes

class FixedListWindow : public ShownParameterRows {
public:
    std::optional<ListingRowList> shownParameterRows() const override { return rows; }
    std::optional<ListingRowList> rows;
};

class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PresetTableBuilder b;
        b.number(0, QStringLiteral("Unassigned"));
        b.row(1, QStringLiteral("Speed Limit"), Attr().type(DisplayTypePercent).decimals(1), 0, 1000, 500);
        b.row(2, QStringLiteral("Stop Mode"), Attr().type(DisplayTypeStopMode), 0, 2, 2);
        f.start(b.build());
        f.state.Notes = QStringLiteral("Line 4 drive");
        command.setClock([] { return kPrintTime; });
    }

    ModelFixture f;
    FixedListWindow listWindow;
    PrintCommand command{f.model, &listWindow};
    ScriptedPrinterDialog dialog;
    PdfDocuments docs;
};

// ---------------------------------------------------------------------------------------------
// The command

TEST_F(PrintCommandTest, CancelledDialogPrintsAndShowsNothing)
{
    command.mnuFilePrint_Click(dialog, docs);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_TRUE(docs.documents.empty());
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

// Each page of a PDF as pdftotext finds it: its size, then every word with its place, in points.
QStringList pageContents(const QString& path)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    QStringList pages;
    for (const QString& line : html.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = page.match(line); m.hasMatch())
            pages << m.captured(1) + QLatin1Char('x') + m.captured(2);
        else if (line.contains(QStringLiteral("<word ")) && !pages.isEmpty())
            pages.back() += QLatin1Char('\n') + line.trimmed();
    }
    return pages;
}

// A file holds what the printer gets, on the printer's sheet: every copy from its page 1, page
// for page, every word where the printer puts it. The printer itself paints nothing for it.
TEST_F(PrintCommandTest, PrintToFileHoldsWhatThePrinterGetsPageForPage)
{
    f.start(shippedPresets());
    const Paper landscape{"A4 landscape", QPageSize::A4, QPageLayout::Landscape, {0.5, 0.4, 0.3, 0.2}};
    for (const Paper& paper : {kLetter, kA4, landscape}) {
        SCOPED_TRACE(paper.name);
        PdfDocuments printer;
        printer.paper = paper;
        dialog.answer = PrinterChoice{2, false, {}};
        command.mnuFilePrint_Click(dialog, printer);
        ASSERT_EQ(printer.documents.size(), 2u);
        const QStringList printed = pageContents(printer.file(0)) + pageContents(printer.file(1));
        ASSERT_GT(pageContents(printer.file(0)).size(), 1);

        const QString path = docs.dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(paper.name)));
        PdfDocuments unused;
        dialog.answer = PrinterChoice{2, true, path,
                                      QPageLayout(QPageSize(paper.size), paper.orientation, paper.margins, QPageLayout::Inch),
                                      600};
        command.mnuFilePrint_Click(dialog, unused);
        EXPECT_TRUE(unused.documents.empty());
        EXPECT_EQ(pageContents(path), printed);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f.fakes.messages.shown().empty());
    }
}

// A file that cannot be written is named with the reason, and a file already at that path is
// left whole: the listing replaces it in one step or not at all.
TEST_F(PrintCommandTest, AFileThatCannotBeWrittenIsNamedWithTheReasonAndTheOldFileKept)
{
    struct Case {
        const char* what;
        QString path;
        std::optional<jet::AtomicWriteStep> failing;
        const char* reason;
    };
    const QByteArray old = "%PDF-1.4 the listing of last week";
    const QString kept = docs.dir.filePath(QStringLiteral("kept.pdf"));
    const Case cases[] = {
        {"no such folder", QStringLiteral("/nonexistent-folder/listing.pdf"), std::nullopt,
         "cannot create a temporary file: No such file or directory"},
        {"a folder of that name", docs.dir.filePath(QStringLiteral("folder.pdf")), std::nullopt,
         "cannot replace the file: Is a directory"},
        {"the disk refuses the data", kept, jet::AtomicWriteStep::Write, "cannot write: Input/output error"},
        {"the disk refuses the new name", kept, jet::AtomicWriteStep::Rename,
         "cannot replace the file: Input/output error"},
    };
    ASSERT_TRUE(QDir(docs.dir.path()).mkdir(QStringLiteral("folder.pdf")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.fakes.messages.clear();
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        jet::testing::setAtomicWriteFailure([&c](jet::AtomicWriteStep step) { return c.failing == step; });
        dialog.answer = PrinterChoice{1, true, c.path};
        command.mnuFilePrint_Click(dialog, docs);
        jet::testing::setAtomicWriteFailure({});

        EXPECT_TRUE(docs.documents.empty());
        ASSERT_EQ(f.fakes.messages.shown().size(), 1u);
        const RecordedMessage& m = f.fakes.messages.shown()[0];
        EXPECT_EQ(m.text,
                  QStringLiteral("The listing could not be written to %1: %2.").arg(c.path, QString::fromLatin1(c.reason)));
        EXPECT_EQ(m.title, QStringLiteral("Vantrel"));
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        file.close();
        EXPECT_EQ(QDir(docs.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.pdf")})
            << "a temporary file is left";
    }
}

TEST_F(PrintCommandTest, EveryCopyIsADocumentFromPageOneUnderTheWaitCursor)
{
    dialog.answer = PrinterChoice{2, false, {}};
    command.mnuFilePrint_Click(dialog, docs);
    ASSERT_EQ(docs.documents.size(), 2u);
    const QString date = DateTimeText::system().shortDate(kPrintTime.date());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_FALSE(docs.documents[i].discarded) << i;
        EXPECT_TRUE(docs.documents[i].waitCursor) << i;
        const QStringList pages = docs.pages(i);
        ASSERT_EQ(pages.size(), 1) << i;
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1"))) << i;
        for (const QString& text : {QStringLiteral("Zolte Qel Parameters"), QStringLiteral("Vantrel Version: 1.0.0"), date,
                                    QStringLiteral("Notes:"), QStringLiteral("Line 4 drive"), QStringLiteral("Speed Limit"),
                                    QStringLiteral("50.0 %"), QStringLiteral("Coast")})
            EXPECT_TRUE(pages[0].contains(text)) << i << " lacks " << text.toStdString();
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

TEST_F(PrintCommandTest, FailedBeginDiscardsEndsTheCommandSilentlyAndRestoresTheCursor)
{
    dialog.answer = PrinterChoice{3, false, {}};
    docs.failBegin = true;
    command.mnuFilePrint_Click(dialog, docs);
    ASSERT_EQ(docs.documents.size(), 1u);  // no further copies
    EXPECT_TRUE(docs.documents[0].discarded);
    EXPECT_TRUE(docs.documents[0].waitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.fakes.messages.shown().empty());
}

TEST_F(PrintCommandTest, ListWindowRowsAreTakenBeforeTheDialogOpens)
{
    listWindow.rows = ListingRowList{{QStringLiteral("  2"), QStringLiteral("Stop Mode"), QStringLiteral("Ramp"),
                                      QStringLiteral("Coast")}};
    // While the printer dialog has the focus, the list window is no longer the active one.
    dialog.duringDialog = [this] { listWindow.rows.reset(); };
    dialog.answer = PrinterChoice{1, false, {}};
    command.mnuFilePrint_Click(dialog, docs);
    ASSERT_EQ(docs.documents.size(), 1u);
    const QString page = docs.pages(0).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Ramp")));
    EXPECT_FALSE(page.contains(QStringLiteral("Speed Limit")));  // not the table
}

TEST_F(PrintCommandTest, WithoutAListWindowTheTablePrints)
{
    PrintCommand tableOnly(f.model, nullptr);
    dialog.answer = PrinterChoice{1, false, {}};
    tableOnly.mnuFilePrint_Click(dialog, docs);
    ASSERT_EQ(docs.documents.size(), 1u);
    const QString page = docs.pages(0).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("Unassigned")));
    EXPECT_TRUE(page.contains(QStringLiteral("Speed Limit")));
}

// Every page names where the table comes from, the file or the drive on its port, and counts
// "N of M"; the document's title says the same.
TEST_F(PrintCommandTest, EveryPageNamesTheTablesSourceAndCountsItsPages)
{
    f.start(shippedPresets());  // enough rows for several pages
    struct Case {
        const char* what;
        bool online;
        QString fileName;
        QString source;
        QString title;
        int model = 3;
    };
    const Case cases[] = {
        {"a file", false, QStringLiteral("/home/site/line4.Qel"), QStringLiteral("Source: /home/site/line4.Qel"),
         QStringLiteral("Zolte Qel Parameters - line4.Qel")},
        {"no file yet", false, QStringLiteral("unnamed"), QStringLiteral("Source: unnamed, not saved to a file"),
         QStringLiteral("Zolte Qel Parameters - unnamed, not saved to a file")},
        {"the drive", true, QStringLiteral("unnamed"), QStringLiteral("Source: drive QZR060-000 on /dev/ttyUSB0"),
         QStringLiteral("Zolte Qel Parameters - drive QZR060-000 on /dev/ttyUSB0")},
        {"a drive of no known model", true, QStringLiteral("unnamed"),
         QStringLiteral("Source: drive on /dev/ttyUSB0, model code 31 (not a known model)"),
         QStringLiteral("Zolte Qel Parameters - drive on /dev/ttyUSB0, model code 31 (not a known model)"), 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.state.FileName = c.fileName;
        f.fakes.online.online = c.online;
        f.at(TagDriveModel).Value = c.model;
        PrintCommand table(f.model, nullptr);
        table.setDrivePort(QStringLiteral("/dev/ttyUSB0"));
        PdfDocuments documents;
        dialog.answer = PrinterChoice{};
        table.mnuFilePrint_Click(dialog, documents);
        ASSERT_EQ(documents.documents.size(), 1u);
        const QString file = documents.file(0);
        const QStringList pages = pdfPages(file);
        ASSERT_GE(pages.size(), 3);
        for (int page = 0; page < pages.size(); ++page) {
            EXPECT_TRUE(pages[page].contains(c.source)) << page + 1;
            EXPECT_TRUE(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size()))) << page + 1;
        }
        // What the listing printed before stays on the first page.
        EXPECT_TRUE(pages[0].contains(kListingTitle));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Notes:")));
        EXPECT_TRUE(pages[0].contains(PrintCommand::versionText()));
        EXPECT_EQ(pdfTitle(file), c.title);
    }
    f.fakes.online.online = false;
}

// ---------------------------------------------------------------------------------------------
// PDF end to end

class ListingPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.start(shippedPresets());
        f.state.Notes = QStringLiteral("Commissioned for line 4. ") + QString(60, QLatin1Char('x')) +
                        QStringLiteral(" second line of notes");
        command.setClock([] { return kPrintTime; });
        path = dir.filePath(QStringLiteral("listing.pdf"));
    }

    // Prints one copy into the file on the paper and returns the operations it drew; keeps
    // the frame they were laid out in and the printable area in points on the sheet.
    std::vector<DrawOp> printOnce(const Paper& paper)
    {
        QPdfWriter writer(path);
        setUpPaper(writer, paper);
        struct Target : DocumentTarget {
            QPagedPaintDevice* d;
            QPagedPaintDevice* device() override { return d; }
            void discardDocument() override { ADD_FAILURE() << "document discarded"; }
        } target;
        target.d = &writer;
        EXPECT_TRUE(command.PrintData(target, std::nullopt));
        ListingInput input = command.listingInput(std::nullopt);
        input.paper = listingPaper(writer);
        frame = ListingFrame::fromPaper(input.paper);
        printable = writer.pageLayout().paintRect(QPageLayout::Point);
        return layoutListing(input, DeviceListingMetrics(writer));
    }

    // Where a position of the layout (inches in the printable area) lands on the sheet, in points.
    double sheetX(double x) const { return printable.left() + x * 72; }

    ModelFixture f;
    PrintCommand command{f.model, nullptr};
    QTemporaryDir dir;
    QString path;
    ListingFrame frame{};
    QRectF printable;
};

constexpr double kTolerance = 0.02 * 72;  // points

// A paper, and where the first line of every page stands on it, in points from the sheet's
// top left: the left edge of the title, the top of the line, the right end of the page number.
struct PaperCase {
    Paper paper;
    double titleLeft;
    double top;
    double pageNumberRight;
};

void PrintTo(const PaperCase& c, std::ostream* out) { *out << c.paper.name; }

class ListingPaperTest : public ListingPdfTest, public ::testing::WithParamInterface<PaperCase> {};

INSTANTIATE_TEST_SUITE_P(
    Papers, ListingPaperTest,
    ::testing::Values(
        // Letter is the sheet the layout was drawn for: these are its positions as they always were.
        PaperCase{kLetter, 36.72, 36.72, 575.28},
        PaperCase{kA4, 36.72, 36.72, 558.72},
        // Margins in whole points (the PDF writer rounds them so), deeper at the bottom.
        PaperCase{{"A4 with a printer's uneven margins", QPageSize::A4, QPageLayout::Portrait,
                   {1 / 6.0, 1 / 6.0, 1 / 6.0, 0.5}},
                  24.72, 36.72, 558.72},
        PaperCase{{"Legal", QPageSize::Legal, QPageLayout::Portrait, {0.25, 0.25, 0.25, 0.25}}, 36.72, 36.72, 575.28},
        PaperCase{{"Letter landscape", QPageSize::Letter, QPageLayout::Landscape, {0.25, 0.25, 0.25, 0.25}}, 36.72,
                  36.72, 755.28}),
    [](const ::testing::TestParamInfo<PaperCase>& info) {
        static const QRegularExpression notAlphanumeric(QStringLiteral("[^A-Za-z0-9]"));
        return QString::fromLatin1(info.param.paper.name).remove(notAlphanumeric).toStdString();
    });

TEST_P(ListingPaperTest, EveryPageStartsWithItsFirstLineWholeInsideThePrintableArea)
{
    const PaperCase& c = GetParam();
    const std::vector<DrawOp> ops = printOnce(c.paper);
    const int pageCount = ops.back().page;
    ASSERT_GT(pageCount, 1);
    const std::vector<Word> words = pdfWords(path);
    constexpr double kPoint = 0.1;  // the positions hold to a tenth of a point

    for (int page = 1; page <= pageCount; ++page) {
        double top = 1e9;
        for (const Word& w : words) {
            if (w.page == page)
                top = std::min(top, w.yMin);
        }
        // The first line: what starts within a point of the page's topmost text.
        QStringList firstLine;
        const Word* pageNumber = nullptr;
        const Word* title = nullptr;
        for (const Word& w : words) {
            if (w.page != page || w.yMin > top + 1)
                continue;
            firstLine << w.text;
            // "Page N of M" ends with the count, the rightmost word of the line.
            if (w.text == QString::number(pageCount))
                pageNumber = &w;
            if (w.text == QStringLiteral("Zolte"))
                title = &w;
        }
        QStringList expected = {QStringLiteral("Page"), QString::number(page), QStringLiteral("of"),
                                QString::number(pageCount)};
        if (page == 1)
            expected << QStringLiteral("Zolte") << QStringLiteral("Qel") << QStringLiteral("Parameters");
        firstLine.sort();
        expected.sort();
        EXPECT_EQ(firstLine, expected) << "page " << page;
        EXPECT_NEAR(top, c.top, kPoint) << "page " << page;
        if (pageNumber) {
            EXPECT_NEAR(pageNumber->xMax, c.pageNumberRight, kPoint) << "page " << page;
        }
        if (page == 1 && title) {
            EXPECT_NEAR(title->xMin, c.titleLeft, kPoint);
        }

        // Nothing on the page, the first line included, reaches past what the printer can print.
        for (const Word& w : words) {
            if (w.page != page)
                continue;
            EXPECT_TRUE(printable.contains(QRectF(QPointF(w.xMin, w.yMin), QPointF(w.xMax, w.yMax))))
                << "page " << page << ": \"" << w.text.toStdString() << "\" at " << w.xMin << ", " << w.yMin << " to "
                << w.xMax << ", " << w.yMax;
        }
    }
}

TEST_P(ListingPaperTest, PagesHoldTheLayoutsTextsInOrderWithPageNumbers)
{
    const std::vector<DrawOp> ops = printOnce(GetParam().paper);
    const int pageCount = ops.back().page;
    ASSERT_GT(pageCount, 1);

    const QStringList pages = pdfPages(path);
    ASSERT_EQ(pages.size(), pageCount);

    const std::vector<Word> words = pdfWords(path);
    const double column0 = sheetX(frame.columns[0]);
    for (int page = 1; page <= pageCount; ++page) {
        EXPECT_TRUE(pages[page - 1].contains(QStringLiteral("Page %1 of %2").arg(page).arg(pageCount))) << page;

        // Every word the layout put on the page is there, and nothing else.
        QStringList expected;
        QStringList firstColumn;  // the layout emits top to bottom
        for (const DrawOp& op : ops) {
            if (op.kind != DrawOp::Kind::Text || op.page != page)
                continue;
            const QStringList split = op.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            expected << split;
            if (std::abs(sheetX(op.x) - column0) < kTolerance && !split.isEmpty())
                firstColumn << split.front();
        }
        QStringList actual;
        std::multimap<double, QString> actualColumn;
        for (const Word& w : words) {
            if (w.page != page)
                continue;
            actual << w.text;
            if (std::abs(w.xMin - column0) < kTolerance)
                actualColumn.emplace(w.yMin, w.text);
        }
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << "page " << page;

        // In order: the texts that start at the left edge, top to bottom.
        QStringList actualFirstColumn;
        for (const auto& [y, text] : actualColumn)
            actualFirstColumn << text;
        EXPECT_EQ(actualFirstColumn, firstColumn) << "page " << page;
    }
}

TEST_P(ListingPaperTest, ColumnsAndPageNumberSitWhereTheLayoutPutsThem)
{
    const std::vector<DrawOp> ops = printOnce(GetParam().paper);
    const std::vector<Word> words = pdfWords(path);
    const auto first = [&](int page, const QString& text) -> const Word* {
        for (const Word& w : words) {
            if (w.page == page && w.text == text)
                return &w;
        }
        return nullptr;
    };
    const int pageCount = ops.back().page;
    for (int page = 1; page <= pageCount; ++page) {
        // The headings: "Tag" starts the line, the others stand on the same line.
        const Word* tagHeading = first(page, QStringLiteral("Tag"));
        ASSERT_NE(tagHeading, nullptr) << page;
        const QString headings[] = {QStringLiteral("Tag"), QStringLiteral("Parameter"), QStringLiteral("Preset"),
                                    QStringLiteral("Value")};
        for (int k = 0; k < 4; ++k) {
            const Word* w = nullptr;
            for (const Word& candidate : words) {
                if (candidate.page == page && candidate.text == headings[k] && std::abs(candidate.yMax - tagHeading->yMax) < 1)
                    w = &candidate;
            }
            ASSERT_NE(w, nullptr) << page << " " << headings[k].toStdString();
            EXPECT_NEAR(w->xMin, sheetX(frame.columns[k]), kTolerance) << page << " " << headings[k].toStdString();
        }
        const Word* pageWord = first(page, QStringLiteral("Page"));
        ASSERT_NE(pageWord, nullptr) << page;
        // "Page N of M": the words after "Page" on its line, the count ending at the right edge.
        QStringList afterPage;
        const Word* last = nullptr;
        for (const Word& w : words) {
            if (w.page == page && &w > pageWord && std::abs(w.yMax - pageWord->yMax) < 1) {
                afterPage << w.text;
                last = &w;
            }
        }
        ASSERT_NE(last, nullptr) << page;
        EXPECT_EQ(afterPage, (QStringList{QString::number(page), QStringLiteral("of"), QString::number(pageCount)}));
        EXPECT_NEAR(last->xMax, sheetX(frame.rightEdge), kTolerance) << page;
    }
    // A row's tag, name, preset and value start at the four columns.
    const Word* tag = nullptr;
    for (const Word& w : words) {
        if (w.page == 1 && w.text == QStringLiteral("Unassigned"))
            tag = &w;
    }
    ASSERT_NE(tag, nullptr);
    EXPECT_NEAR(tag->xMin, sheetX(frame.columns[1]), kTolerance);
}

TEST_F(ListingPdfTest, TextUsesTheMonospacedListingFace)
{
    printOnce(kLetter);
    const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(lines.isEmpty()) << fonts.toStdString();
    for (const QString& line : lines) {
        const bool listingFace = line.contains(QStringLiteral("LiberationMono")) || line.contains(QStringLiteral("CourierNew"));
        EXPECT_TRUE(listingFace) << line.toStdString();
    }
}

}  // namespace
}  // namespace vantrel::test
