// read PORT -o FILE: every tag of the drive saved as a parameter file.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/DriveSession.h"
#include "cli/Interrupt.h"
#include "cli/OutputTarget.h"

#include "model/ParameterFiles.h"

namespace vantrel::cli {

const char* const kReadHelp =
    "Reads every tag of the drive on PORT and saves them as a parameter file: the handshake\n"
    "and read-all of going online in the program (the same protocol, retries, error counters\n"
    "and messages), then the same file as File > Save As. The drive's highest tag bounds the\n"
    "read: the file holds tags 0 to that tag (at most the last tag of the presets).\n"
    "\n"
    "The file holds each value as the drive sent it. Where the program's link rules would\n"
    "change a value read (a calibration outside the range a bipolar input gives, the motor\n"
    "current the drive model rates), the drive's value is kept and a warning on standard\n"
    "error names the tag, the rule and the value the rule gives.\n"
    "\n"
    "FILE is replaced whole or not at all: a drive that stops answering during the read leaves\n"
    "it untouched, and when it cannot be written an existing file is kept as it was. Refused\n"
    "before the drive is opened, naming the file: Presets.fil, an existing FILE that is not a\n"
    "parameter file, a read-only FILE, a folder that does not exist or cannot be written, and\n"
    "a name too long for the file system. Ctrl+C (or SIGTERM, SIGHUP) during the read ends it\n"
    "without a file.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE   the parameter file to write (required)\n"
    "  --quiet             no progress on standard error\n"
    "\n"
    "Exit codes: 0 success, 2 usage error or a file that cannot be written, 3 link error: the\n"
    "port cannot open (missing, busy, not permitted), the drive does not answer, or Ctrl+C.\n";

namespace {

// Save As's file dialog, answered with the file of -o once: a refused name is not asked again.
class OutputFile : public FileChooser {
public:
    explicit OutputFile(QString path) : path_(std::move(path)) {}
    // Only the save dialog is answered; an open dialog gets nothing.
    std::optional<QString> chooseOpenFile(const FileDialogSetup&) override { return std::nullopt; }
    // std::exchange hands out the path and leaves nullopt, so a second request gets no name.
    std::optional<QString> chooseSaveFile(const FileDialogSetup&) override { return std::exchange(path_, std::nullopt); }

private:
    std::optional<QString> path_;
};

}  // namespace

int runRead(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("read"));
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("the parameter file"),
                                        QStringLiteral("FILE")));
    if (!parseCommandLine(parser, args, self, 1, 1, cx))
        return ExitCode::UsageOrFile;
    const QString portText = parser.positionalArguments().at(0);
    const QString out = parser.value(QStringLiteral("output"));
    if (out.isEmpty()) {
        usageError(cx, self, QStringLiteral("read: -o FILE is required"));
        return ExitCode::UsageOrFile;
    }
    QString error;
    // An unusable port is a link error (3), and it is reported before the output is checked.
    if (!DriveSession::portOf(portText, &error)) {
        printError(cx, error);
        return ExitCode::Link;
    }

    // Refused before the drive is read.
    if (refuseOutput(out, OutputKind::ParameterFile, kAtomicTemporaryNameExtra, cx))
        return ExitCode::UsageOrFile;

    // Ctrl+C (or kill, or a closed session) ends the read without a file; once the save has
    // begun, it finishes whole.
    InterruptWatch interrupt;
    DriveSession drive(cx);
    drive.setInterruptWatch(&interrupt);
    OutputFile chooser(out);
    FileSeam seam;
    seam.files = &chooser;
    // Save As asks the seam for a file name, which OutputFile answers with -o's path.
    ParameterFiles files(drive.model(), seam, cx.programDir);
    if (const int code = drive.open(portText); code != ExitCode::Success)
        return code;
    // An interrupted read exits with 3 even when readAll() returned success; only that case gets
    // the "interrupted" message.
    if (const int code = drive.readAll(); code != ExitCode::Success || drive.interrupted()) {
        if (drive.interrupted())
            printError(cx, QStringLiteral("%1: interrupted: no file was written").arg(drive.portText()));
        return ExitCode::Link;
    }

    // Save As while online: the file holds the drive's tags, as the drive holds them. Its
    // messages name the file.
    drive.keepDriveValues();
    ModelState& s = drive.state();
    // Tags are numbered from 0, so a highest tag of 433 gives 434 tags, reported as "0-433".
    const int tags = s.ParamsUB + 1;
    // Marked changed so that Save As goes ahead; if it is still set afterwards, the save did not
    // complete and the command exits with 2.
    s.FileChanged = true;
    drive.messages().setSubject({});
    files.mnuFileSave_Click(1);
    // The port is restored as the subject of the session's messages once the save is done.
    drive.messages().setSubject(drive.portText());
    if (s.FileChanged)
        return ExitCode::UsageOrFile;
    // The drive is closed before the summary line is printed on standard output.
    drive.close();
    cx.io.out(QStringLiteral("Read %1 tags (0-%2) from %3 into %4.\n").arg(tags).arg(tags - 1).arg(drive.portText(), out));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
