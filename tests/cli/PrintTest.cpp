// print: the PDF holds the pages File > Print prints for the same file; and vantrel-cli run as
// a script runs it, in a process of its own with no display.
#include "cli/CliFiles.h"
#include "cli/CliFixture.h"

#include "model/ui/PrintCommand.h"
#include "support/PdfDocuments.h"
#include "tools/drive-sim/PtyDriveSimulator.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include "Version.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using cli::ExitCode::Differences;
using cli::ExitCode::Success;
using cli::ExitCode::UsageOrFile;

// The pages without the date and time of the title block, which tell when each was printed.
QStringList withoutPrintTime(QStringList pages)
{
    static const QRegularExpression dateOrTime(QStringLiteral(R"(^\d[\d ./:\-]*\d( ?[AaPp][Mm])?$)"));
    if (!pages.isEmpty()) {
        QStringList lines = pages[0].split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return dateOrTime.match(line).hasMatch(); });
        pages[0] = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

// The page's "Source: " line.
QString sourceLine(const QString& page)
{
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Source: ")))
            return line;
    return {};
}
// Every text of a listing once, without its source (a wrapped path included) and page numbers.
QStringList listingTexts(const QStringList& pages)
{
    QStringList texts;
    for (const QString& page : pages) {
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("Source: ")) && !line.contains(QLatin1String("Presets.fil")) &&
                !line.startsWith(QLatin1String("Page ")))
                texts << line;
        }
    }
    texts.sort();
    texts.removeDuplicates();
    return texts;
}

// What File > Print prints on Letter paper for the file, opened in the program as it starts;
// without a file, the program's table as it starts.
QStringList programListing(const QString& file)
{
    FileFixture program;
    FilePresetSource presets(QCoreApplication::applicationDirPath());
    EXPECT_TRUE(program.model.InitGlobals(presets));
    if (!file.isEmpty()) {
        EXPECT_TRUE(program.commands.LoadSettingsFromFile(file));
    }
    PrintCommand print(program.model, nullptr);
    PdfDocuments docs;
    EXPECT_TRUE(print.PrintData(docs, std::nullopt));
    return docs.pages(0);
}

// The page size of each page in points, from pdftotext's word boxes.
QStringList pageSizes(const QString& pdf)
{
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    QStringList sizes;
    for (auto it = page.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        sizes << QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

class CliPrintTest : public ::testing::Test {
protected:
    CliFiles files;
    QString pdf = files.path(QStringLiteral("listing.pdf"));
};

TEST_F(CliPrintTest, ThePdfHoldsThePagesFileOpenAndFilePrintGive)
{
    const CliRun run = runCliInProcess({QStringLiteral("print"), files.different, QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList pages = pdfPages(pdf);
    const QStringList expected = programListing(files.different);
    ASSERT_GT(expected.size(), 1);
    EXPECT_EQ(withoutPrintTime(pages), withoutPrintTime(expected));
    // The file's own notes and values, and the presets' tags the file does not reach.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Line 4, drive 2")));
    EXPECT_TRUE(pages.join(QString()).contains(QStringLiteral("-100.00 %")));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Winder Speed")));
    EXPECT_EQ(pageSizes(pdf), QStringList(pages.size(), QStringLiteral("612x792")));  // Letter
}

TEST_F(CliPrintTest, A4PagesAndAnOldPdfReplacedWhole)
{
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("%PDF-1.4 last week's listing\n" + QByteArray(200000, 'x'));  // longer than the new listing
    old.close();
    const CliRun run = runCliInProcess(
        {QStringLiteral("print"), files.reference, QStringLiteral("--pdf"), pdf, QStringLiteral("--paper"), QStringLiteral("A4")});
    EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
    const QByteArray bytes = fileBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    const QStringList pages = pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Reference set")));
    EXPECT_EQ(pageSizes(pdf), QStringList(pages.size(), QStringLiteral("595x842")));
}

TEST_F(CliPrintTest, ThePresetsAndADriveArePrintedAsTheOtherCommandsTakeThem)
{
    const CliRun presets = runCliInProcess({QStringLiteral("print"), QStringLiteral("presets"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(presets.exitCode, Success) << presets.err.toStdString();
    const QStringList startListing = programListing({});
    // The program's table as it starts, named by the file it comes from.
    const QStringList presetPages = pdfPages(pdf);
    // The same texts; where the presets file's path makes the source line wrap, the pages break at
    // other rows, so the lines are compared as a set.
    EXPECT_EQ(listingTexts(withoutPrintTime(presetPages)), listingTexts(withoutPrintTime(startListing)));
    ASSERT_FALSE(presetPages.isEmpty());
    EXPECT_EQ(sourceLine(presetPages[0]),
              QStringLiteral("Source: the presets in ") + QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Presets.fil")));
    EXPECT_EQ(pdfTitle(pdf), kListingTitle + QStringLiteral(" - presets"));

    // The drive: its own values, a value the link rules would change as the drive holds it.
    PtyDriveSimulator drive(shippedPresets());
    drive.withModel([](DriveModel& m) {
        m.setValue(100, -12345);
        m.setValue(28, 1);
        m.setValue(43, 4095);
    });
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    const QString fromDrive = files.path(QStringLiteral("drive.pdf"));
    const CliRun port = runCliInProcess(
        {QStringLiteral("print"), QStringLiteral("port:") + drive.devicePath(), QStringLiteral("--pdf"), fromDrive});
    EXPECT_EQ(port.exitCode, Success) << port.err.toStdString();
    EXPECT_TRUE(port.err.startsWith(QStringLiteral("vantrel-cli: %1: (43) Analog Input 1 100% Calibration: the drive holds 4095")
                                        .arg(drive.devicePath())))
        << port.err.toStdString();
    const QString text = pdfPages(fromDrive).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("-123.45 %"))) << "the drive's value of tag 100";
    // Tag 43 as the drive holds it, 4095 as its preset: not the 2047 the rule gives.
    EXPECT_EQ(text.count(QStringLiteral("4095")), startListing.join(QLatin1Char('\n')).count(QStringLiteral("4095")));
    EXPECT_FALSE(text.contains(QStringLiteral("2047")));
    drive.withModel([](DriveModel& m) { EXPECT_TRUE(m.writes().empty()); });

    // Two drives of one model on one line: each printout names its port and the model.
    PtyDriveSimulator other(shippedPresets());
    drive.withModel([](DriveModel& m) { m.setValue(TagDriveModel, 2); });
    other.withModel([](DriveModel& m) { m.setValue(TagDriveModel, 2); });
    ASSERT_TRUE(other.start(&error)) << error.toStdString();
    for (PtyDriveSimulator* sim : {&drive, &other}) {
        const CliRun run = runCliInProcess(
            {QStringLiteral("print"), QStringLiteral("port:") + sim->devicePath(), QStringLiteral("--pdf"), fromDrive});
        EXPECT_EQ(run.exitCode, Success) << run.err.toStdString();
        const QStringList pages = pdfPages(fromDrive);
        ASSERT_FALSE(pages.isEmpty());
        for (const QString& page : pages)
            EXPECT_EQ(sourceLine(page), QStringLiteral("Source: drive QZR040-000 on ") + sim->devicePath());
        EXPECT_EQ(pdfTitle(fromDrive), kListingTitle + QStringLiteral(" - drive QZR040-000 on ") + sim->devicePath());
    }
    // A drive whose model code names no model: the code, not "Undefined".
    other.withModel([](DriveModel& m) { m.setValue(TagDriveModel, 0); });
    const CliRun unknown = runCliInProcess(
        {QStringLiteral("print"), QStringLiteral("port:") + other.devicePath(), QStringLiteral("--pdf"), fromDrive});
    EXPECT_EQ(unknown.exitCode, Success) << unknown.err.toStdString();
    EXPECT_EQ(sourceLine(pdfPages(fromDrive).value(0)),
              QStringLiteral("Source: drive on ") + other.devicePath() + QStringLiteral(", model code 0 (not a known model)"));

    // A text that names no source is a usage error, as for show.
    const CliRun none = runCliInProcess({QStringLiteral("print"), QStringLiteral("port:"), QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(none.exitCode, UsageOrFile);
    EXPECT_TRUE(none.err.startsWith(QStringLiteral("vantrel-cli: 'port:' names no port"))) << none.err.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The executable, as a script starts it on a machine without a display

TEST_F(CliPrintTest, TheExecutableRunsWithoutADisplay)
{
    // Both paths as a script in the files' folder names them.
    const CliRun print = runCliProcess({QStringLiteral("print"), QFileInfo(files.different).fileName(),
                                            QStringLiteral("--pdf"), QFileInfo(pdf).fileName()},
                                           files.dir.path());
    EXPECT_EQ(print.exitCode, Success) << print.err.toStdString();
    EXPECT_TRUE(print.err.isEmpty()) << print.err.toStdString();  // not even Qt's own notes
    EXPECT_EQ(withoutPrintTime(pdfPages(pdf)), withoutPrintTime(programListing(files.different)));

    const CliRun compare = runCliProcess(
        {QStringLiteral("compare"), files.reference, files.different, QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(compare.exitCode, Differences) << compare.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(compare.out.toUtf8()).array().size(), 9);

    const CliRun same = runCliProcess({QStringLiteral("--quiet"), QStringLiteral("compare"), QStringLiteral("presets"), files.reference});
    EXPECT_EQ(same.exitCode, Success) << same.err.toStdString();

    const CliRun show = runCliProcess({QStringLiteral("show"), files.damaged});
    EXPECT_EQ(show.exitCode, UsageOrFile);
    EXPECT_TRUE(show.out.isEmpty());
    EXPECT_TRUE(show.err.startsWith(QStringLiteral("vantrel-cli: Could not read '") + files.damaged + QStringLiteral("': ")))
        << show.err.toStdString();

    const CliRun version = runCliProcess({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, Success);
    // A build from a tree with local changes says so.
    EXPECT_EQ(version.out, QStringLiteral("vantrel-cli 1.0.0%1\n").arg(QLatin1String(version::kSuffix)));

    const CliRun unknown = runCliProcess({QStringLiteral("compare"), files.reference, files.different, QStringLiteral("--colour")});
    EXPECT_EQ(unknown.exitCode, UsageOrFile);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("vantrel-cli: Unknown option 'colour'.\n"))) << unknown.err.toStdString();
}

}  // namespace
}  // namespace vantrel::test
