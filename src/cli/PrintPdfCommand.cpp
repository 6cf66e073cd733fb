// print FILE --pdf OUT.pdf: the printed listing of a parameter file as a PDF file, the pages
// File > Print prints for that file.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/OutputTarget.h"
#include "cli/Sources.h"

#include "model/ParameterFiles.h"
#include "model/ui/PrintCommand.h"

#include <QFileInfo>

namespace vantrel::cli {

const char* const kPrintHelp =
    "Writes the printed listing of a parameter file to a PDF file: the same pages as File >\n"
    "Print in the program once the file is open (title block with the date and time, the\n"
    "notes, then every tag with its name, preset and value). FILE is read with the checks of\n"
    "File > Open; the presets the program ships (Presets.fil beside the program) supply what\n"
    "the file does not hold, as in the program.\n"
    "\n"
    "OUT.pdf is replaced whole or not at all: when it cannot be written, an existing file is\n"
    "left as it was. Refused, naming the file: the parameter file itself, Presets.fil, an\n"
    "existing file that is not a PDF file, a read-only file, a folder that does not exist or\n"
    "cannot be written, and a name too long for the file system. No display is needed.\n"
    "\n"
    "Options:\n"
    "  --pdf OUT.pdf     the PDF file to write (required)\n"
    "  --paper PAPER     A4 or Letter (the default), with a quarter-inch margin on each side\n"
    "\n"
    "Exit codes: 0 success, 2 usage error, or a file that cannot be read or written.\n";

namespace {

std::optional<QPageSize::PageSizeId> paperOf(const QString& text)
{
    if (text.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize::A4;
    if (text.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize::Letter;
    return std::nullopt;
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo ia(a);
    const QFileInfo ib(b);
    return ia.exists() && ib.exists() && ia.canonicalFilePath() == ib.canonicalFilePath();
}

}  // namespace

int runPrint(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("print"));
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("pdf"), QStringLiteral("the PDF file"), QStringLiteral("OUT.pdf")));
    parser.addOption(QCommandLineOption(QStringLiteral("paper"), QStringLiteral("A4 or Letter"), QStringLiteral("PAPER"),
                                        QStringLiteral("Letter")));
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const QString file = parser.positionalArguments().at(0);
    const QString out = parser.value(QStringLiteral("pdf"));
    if (out.isEmpty()) {
        usageError(cx, self, QStringLiteral("print: --pdf OUT.pdf is required"));
        return ExitCode::UsageOrFile;
    }
    const auto paper = paperOf(parser.value(QStringLiteral("paper")));
    if (!paper) {
        usageError(cx, self, QStringLiteral("unknown paper '%1': use A4 or Letter").arg(parser.value(QStringLiteral("paper"))));
        return ExitCode::UsageOrFile;
    }

    // The program as it starts offline, then File > Open of the file.
    SourceTable program(file, cx);
    FileSeam noWindows;
    ParameterFiles files(program.model(), noWindows, cx.programDir);
    if (sameFile(out, file)) {
        printError(cx, QStringLiteral("Could not write '%1': it is the parameter file being printed. Choose another name.").arg(out));
        return ExitCode::UsageOrFile;
    }
    if (refuseOutput(out, OutputKind::Pdf, kAtomicTemporaryNameExtra, cx))
        return ExitCode::UsageOrFile;
    FilePresetSource presets(cx.programDir);
    if (!program.model().InitGlobals(presets))
        return ExitCode::UsageOrFile;
    if (!files.LoadSettingsFromFile(file))
        return ExitCode::UsageOrFile;

    PrintCommand print(program.model(), nullptr);
    if (const auto reason = print.writePdf(out, std::nullopt, 1, listingPageLayout(*paper), 600)) {
        printError(cx, QStringLiteral("Could not write '%1': %2.").arg(out, *reason));
        return ExitCode::UsageOrFile;
    }
    return ExitCode::Success;
}

}  // namespace vantrel::cli
