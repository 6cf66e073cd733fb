/*
 * Runs the command line: it strips --quiet, answers --help and --version, looks the command up in
 * a fixed table and passes the remaining arguments to that row's run function. Each row carries
 * the texts for the usage listing and for its own --help. programHelp builds the full listing from
 * every row plus the shared texts on sources, ports and exit codes, while commandHelp joins one
 * row's synopsis and help with the ports text. commandOfArguments finds the command before runCli
 * runs, so the caller can choose the kind of application first.
 */
#include "cli/CommandTable.h"

#include "cli/Commands.h"

#include "Version.h"

#include <algorithm>

namespace vantrel::cli {
namespace {

// Shared by runCli and commandOfArguments, so both skip exactly the same spelling of the option.
const QString kQuiet = QStringLiteral("--quiet");

// Row order sets the order of the command list in programHelp and of findCommand's search. Only
// the print row sets the sixth field, needsGui, to true; every other row keeps the default false.
const Command kCommands[] = {
    {"read", "read PORT -o FILE", "read every tag of a drive into a parameter file", kReadHelp, runRead},
    {"write", "write PORT FILE [--tags LIST] [--save-ee] [--journal FILE | --no-journal] [--drive-name NAME]",
     "write a parameter file to a drive", kWriteHelp, runWrite},
    {"compare", "compare A B [--all] [--writable] [--format text|csv|json]",
     "compare two parameter sets tag by tag", kCompareHelp, runCompare},
    {"show", "show SOURCE [--format text|csv|json]",
     "list every tag of a parameter set", kShowHelp, runShow},
    {"record", "record PORT --tags LIST [--seconds N] [-o FILE.csv] [--mqtt URL] [--sparkplug URL]",
     "record tags of a drive round after round into a CSV file", kRecordHelp, runRecord},
    {"journal",
     "journal [--journal FILE] [--since TIME] [--until TIME] [--port PORT] [--tags LIST] [--source TEXT] "
     "[--format text|csv|json]\n"
     "       vantrel-cli journal take-back ACTION|entry:ID... PORT [--dry-run]\n"
     "       vantrel-cli journal back-to TIME PORT [--dry-run]\n"
     "       vantrel-cli journal --follow --mqtt URL [--journal FILE]",
     "list the change journal: every value written to a drive", kJournalHelp, runJournal},
    {"print", "print SOURCE --pdf OUT.pdf [--paper A4|Letter]",
     "write the printed listing of a parameter set to a PDF file", kPrintHelp, runPrint, true},
};

// Appears only in the program's help. commandHelp appends only kPortsHelp, so each command's own
// help text must describe its sources itself.
const char* const kSourcesHelp =
    "Sources (A, B, SOURCE):\n"
    "  FILE        a parameter file (.Qel); write ./presets for a file named presets\n"
    "  presets     the presets the program ships (Presets.fil beside the program)\n"
    "  port:PORT   the drive on PORT, read first\n";

// Every command reaches a drive through a PORT: its own, or a source port:PORT.
const char* const kPortsHelp =
    "Ports (PORT, port:PORT):\n"
    "  /dev/ttyUSB0          a serial device path (a USB adapter, a pseudo-terminal); a path\n"
    "                        relative to the current folder\n"
    "  ttyUSB0               a bare name: the device of that name under /dev\n"
    "  Com1 to Com16         /dev/ttyS0 to /dev/ttyS15, as in the program's port setting\n"
    "  socket://HOST:PORT    a serial device server on the network, raw TCP\n"
    "  rfc2217://HOST:PORT   a serial device server, Telnet with the COM port option (RFC 2217)\n"
    "HOST is a name, an IPv4 address or an IPv6 address in brackets ([fe80::1]). The network\n"
    "forms carry the drive's traffic in the clear and without a login. Opening a serial device\n"
    "needs the user in the dialout group.\n";

// Also appears only in the program's help; each command's help states its own exit codes.
const char* const kExitCodesHelp =
    "Exit codes:\n"
    "  0  success (compare: no differences; record: also when ended by Ctrl+C)\n"
    "  1  compare found differences\n"
    "  2  usage error, or a file that cannot be read or written; write and record: tags the\n"
    "     file or the drive lacks\n"
    "  3  link error: the port cannot open, the drive does not answer or refuses a value;\n"
    "     Ctrl+C stopped a read or write; write: the drive runs, a value of --tags was\n"
    "     refused, the save to EE is not done; record: the link was lost during the recording\n"
    "     (the rows so far are kept)\n";

QString programHelp()
{
    QString text = QStringLiteral("Usage: vantrel-cli [--quiet] COMMAND [ARGUMENTS]\n"
                                  "       vantrel-cli --help | --version | COMMAND --help\n\n"
                                  "Reads, writes, compares, shows, records and prints the parameters of Zolte Qel\n"
                                  "drives without a window.\n\nCommands:\n");
    // Width is the longest command name, so the summaries line up. Here "compare" and "journal"
    // have 7 characters, so "read" gets three spaces of padding.
    int width = 0;
    for (const Command& c : commands())
        width = std::max(width, static_cast<int>(qstrlen(c.name)));
    for (const Command& c : commands())
        text += QStringLiteral("  %1  %2\n").arg(QString::fromUtf8(c.name).leftJustified(width), QString::fromUtf8(c.summary));
    text += QStringLiteral("\nOptions:\n"
                           "  --quiet     no progress on standard error\n"
                           "  --help      this text; COMMAND --help for a command's\n"
                           "  --version   the program's version\n\n");
    text += QString::fromUtf8(kSourcesHelp) + QLatin1Char('\n') + QString::fromUtf8(kPortsHelp) + QLatin1Char('\n') +
            QString::fromUtf8(kExitCodesHelp);
    return text;
}

QString commandHelp(const Command& c)
{
    // Every command's help ends with the ports text, because every command reaches a drive through
    // a PORT.
    return QStringLiteral("Usage: vantrel-cli %1\n\n%2\n%3")
        .arg(QString::fromUtf8(c.synopsis), QString::fromUtf8(c.help), QString::fromUtf8(kPortsHelp));
}

// Prints only a pointer to --help, not the whole listing, so an error stays short.
void programUsageError(CliContext& cx, const QString& reason)
{
    printError(cx, reason);
    cx.io.err(QStringLiteral("Usage: vantrel-cli [--quiet] COMMAND [ARGUMENTS]\nTry 'vantrel-cli --help'.\n"));
}

// Checks both the program level and the command level, so -h works in either place.
bool isHelp(const QString& arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

}  // namespace

std::span<const Command> commands() { return kCommands; }

// A linear, case-sensitive exact match against each row's name. The result is null for an unknown
// name; the pointer refers into the static table and stays valid for the whole run.
const Command* findCommand(const QString& name)
{
    for (const Command& c : commands()) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

const Command* commandOfArguments(const QStringList& args)
{
    // Only --quiet is skipped. The first other argument decides, so "--help" or "--version" in
    // first place gives null, as does an unknown word.
    for (const QString& arg : args) {
        if (arg == kQuiet)
            continue;
        return findCommand(arg);
    }
    return nullptr;
}

int runCli(const QStringList& allArgs, CliContext& cx)
{
    // --quiet may stand anywhere before a "--" that ends the options.
    QStringList args;
    // Arguments after a "--" are passed through untouched. The "--" itself stays in args, because
    // the flag is cleared before the --quiet test. For example, "read -- --quiet" gives args
    // "read", "--", "--quiet", and quiet stays false.
    bool options = true;
    for (const QString& arg : allArgs) {
        if (options && arg == QLatin1String("--"))
            options = false;
        if (options && arg == kQuiet)
            cx.quiet = true;
        else
            args << arg;
    }
    // Reached, for example, when the only argument is --quiet.
    if (args.isEmpty()) {
        programUsageError(cx, QStringLiteral("no command given"));
        return ExitCode::UsageOrFile;
    }
    const QString& first = args.front();
    // --help and --version count only as the first word; "read --version" goes to the read
    // command.
    if (isHelp(first)) {
        cx.io.out(programHelp());
        return ExitCode::Success;
    }
    if (first == QLatin1String("--version")) {
        cx.io.out(QStringLiteral("vantrel-cli %1.%2.%3%4\n")
                      .arg(version::kMajor)
                      .arg(version::kMinor)
                      .arg(version::kRevision)
                      .arg(QLatin1String(version::kSuffix)));
        return ExitCode::Success;
    }
    const Command* command = findCommand(first);
    if (!command) {
        // A leading dash decides whether the message calls the word an option or a command.
        programUsageError(cx, first.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'").arg(first)
                                                                  : QStringLiteral("unknown command '%1'").arg(first));
        return ExitCode::UsageOrFile;
    }
    const QStringList rest = args.mid(1);
    const qsizetype end = rest.indexOf(QStringLiteral("--"));
    // --help anywhere before a "--" shows the command's help and returns Success without running
    // it. For example, "write PORT FILE --help" never touches the drive. After a "--", --help
    // reaches the run function as a plain argument.
    if (std::any_of(rest.begin(), end < 0 ? rest.end() : rest.begin() + end, isHelp)) {
        cx.io.out(commandHelp(*command));
        return ExitCode::Success;
    }
    // rest no longer holds the command's name, which matches what RunFunction expects.
    return command->run(rest, cx);
}

}  // namespace vantrel::cli
