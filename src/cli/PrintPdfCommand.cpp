// print SOURCE --pdf OUT.pdf: the printed listing of a parameter file, the presets or a drive as a
// PDF file, the pages File > Print prints for that set.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/OutputTarget.h"
#include "cli/DriveSession.h"
#include "cli/Sources.h"

#include "model/ParameterFiles.h"
#include "model/ui/PrintCommand.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel::cli {

const char* const kPrintHelp =
    "Writes the printed listing of a parameter set to a PDF file: the same pages as File >\n"
    "Print in the program once the set is open (title block with the date and time, the\n"
    "notes, then every tag with its name, preset and value).\n"
    "\n"
    "SOURCE is a parameter file, read with the checks of File > Open (the presets the program\n"
    "ships, Presets.fil beside the program, supply what the file does not hold, as in the\n"
    "program); the word presets, the program's table as it starts; or port:PORT, the drive on\n"
    "PORT (below), read as going online reads it, each value as the drive sent it (a\n"
    "warning on standard error names a value the program's link rules would change).\n"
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
    "Exit codes: 0 success, 2 usage error, or a file that cannot be read or written, 3 link\n"
    "error (port:PORT).\n";

namespace {

// Compared without regard to case, so "a4" and "LETTER" are accepted; any other text gives nullopt
// and a usage error.
std::optional<QPageSize::PageSizeId> paperOf(const QString& text)
{
    if (text.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        return QPageSize::A4;
    if (text.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        return QPageSize::Letter;
    return std::nullopt;
}

// canonicalFilePath() resolves symbolic links and needs each file to exist, so an OUT that does
// not exist yet, or an empty path (a presets or port source), never matches.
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
    // Exactly one positional argument: SOURCE.
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const SourceParse source = parseSource(parser.positionalArguments().at(0));
    if (!source.spec) {
        usageError(cx, self, source.error);
        return ExitCode::UsageOrFile;
    }
    // Empty for the presets and port sources; SourceTable and sameFile() then get an empty path.
    const QString file = source.spec->kind == SourceSpec::Kind::File ? source.spec->path : QString();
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
    // The parameter file named by SOURCE gets its own message here, ahead of the general checks of
    // refuseOutput().
    if (sameFile(out, file)) {
        printError(cx, QStringLiteral("Could not write '%1': it is the parameter file being printed. Choose another name.").arg(out));
        return ExitCode::UsageOrFile;
    }
    // The name's length is checked with room for the atomic writer's temporary name beside OUT.
    if (refuseOutput(out, OutputKind::Pdf, kAtomicTemporaryNameExtra, cx))
        return ExitCode::UsageOrFile;
    FilePresetSource presets(cx.programDir);
    // The globals come from Presets.fil before the file or the drive is read; a failure ends the
    // command with exit code 2.
    if (!program.model().InitGlobals(presets))
        return ExitCode::UsageOrFile;
    // For the presets source this stays the program's model as InitGlobals left it.
    ParameterModel* printed = &program.model();
    // The drive as the program reads it going online; closed once the pages are made.
    std::optional<DriveSession> drive;
    if (source.spec->kind == SourceSpec::Kind::Port) {
        drive.emplace(cx);
        // Link failures return the session's own code (3, link error) rather than 2.
        if (const int code = drive->open(source.spec->path); code != ExitCode::Success)
            return code;
        if (const int code = drive->readAll(); code != ExitCode::Success)
            return code;
        // Taken before the model is printed, so the pages show each value as the drive sent it.
        drive->keepDriveValues();
        printed = &drive->model();
    } else if (source.spec->kind == SourceSpec::Kind::File && !files.LoadSettingsFromFile(file)) {
        return ExitCode::UsageOrFile;
    }

    PrintCommand print(*printed, nullptr);
    // The listing names what it was printed from: the drive by its port, the presets by their file.
    if (drive)
        print.setDrivePort(source.spec->path);
    else if (source.spec->kind == SourceSpec::Kind::Presets)
        print.setSource(QStringLiteral("the presets in ") + QDir::toNativeSeparators(QFileInfo(presets.path()).absoluteFilePath()),
                        QStringLiteral("presets"));
    // writePdf gives a reason on failure and nullopt on success; the reason is wrapped in the
    // command's usual "Could not write" message.
    if (const auto reason = print.writePdf(out, std::nullopt, 1, listingPageLayout(*paper), 600)) {
        printError(cx, QStringLiteral("Could not write '%1': %2.").arg(out, *reason));
        return ExitCode::UsageOrFile;
    }
    return ExitCode::Success;
}

}  // namespace vantrel::cli
