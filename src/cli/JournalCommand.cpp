// journal [--journal FILE] [filters] [--format F]: the change journal's entries, oldest first.
#include "cli/Arguments.h"
#include "cli/BrokerOptions.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"

#include "cli/Sources.h"
#include "journal/JournalFields.h"
#include "journal/JournalStore.h"
#include "journal/TakeBack.h"
#include "model/ParameterFileFormat.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

namespace vantrel::cli {

// Help text for the journal command. Its options and exit codes describe what runJournal and
// runTakeBack below accept and return, so a change to either must be made in both.
const char* const kJournalHelp =
    "Lists the change journal: every value the program and vantrel-cli sent to a drive,\n"
    "oldest first. Each entry is written before its request goes out and gets its result\n"
    "when the drive answers: confirmed (the drive took it), refused (the drive refused it),\n"
    "unconfirmed (sent, result unknown: no answer came, the link or the program went away;\n"
    "the drive may hold the value) or not_sent.\n"
    "\n"
    "Options:\n"
    "  --journal FILE    the journal to list instead of $XDG_DATA_HOME/Vantrel/journal.sqlite\n"
    "  --since TIME      entries at or after TIME\n"
    "  --until TIME      entries at or before TIME\n"
    "                    TIME: 2026-12-16T10:15:00Z, 2026-12-16T10:15:00.250+01:00, or local\n"
    "                    time as 2026-12-16 10:15[:00] or 2026-12-16\n"
    "  --port PORT       entries of the drive on PORT, as it was typed\n"
    "  --tags LIST       entries of these tags: tags and ranges, e.g. 101,230-233\n"
    "  --source TEXT     entries whose source holds TEXT (case ignored), e.g. Apply\n"
    "  --format FORMAT   text (aligned columns, the default), csv or json. Each entry has the\n"
    "                    fields id, action, time, port, drive_name, model, user, host, source,\n"
    "                    tag, name, raw_before, before, raw_sent, sent and result; empty (CSV)\n"
    "                    or null (JSON) where unknown\n"
    "\n"
    "\n"
    "vantrel-cli journal take-back ACTION|entry:ID... PORT [--dry-run]\n"
    "vantrel-cli journal back-to TIME PORT [--dry-run]\n"
    "  Take changes back: each tag the chosen actions or entries changed (a bare number is\n"
    "  an action, entry:ID one entry), or every change to the drive on PORT after TIME, is\n"
    "  set to the value the drive held before the first of them. The plan is printed, one\n"
    "  line a tag; a tag whose value before is unknown, or that someone changed again later\n"
    "  (named), is left out with the reason. The rest is sent as write --tags sends it\n"
    "  (the value editor's rules, a running drive, read-only tags), journaled as an action\n"
    "  of its own that names the entries it takes back, and write's counts and lists follow.\n"
    "  A drive of another model than the entries name gets nothing. --dry-run prints the\n"
    "  plan and sends nothing. --drive-name, --no-journal and --quiet as for write.\n"
    "\n"
    "vantrel-cli journal --follow --mqtt URL [--journal FILE] [the broker options of record]\n"
    "  Publishes every entry of the journal to PREFIX/journal (one JSON object an entry, the\n"
    "  fields above, QoS 1), from where it last left off (its place is kept in the journal,\n"
    "  per broker and prefix), then waits for new entries until Ctrl+C or SIGTERM. An entry\n"
    "  is published once the drive has answered, or 5 s after it was sent. While the broker\n"
    "  is away the entries wait in the journal; PREFIX/journal/status is online while it\n"
    "  runs, offline at its end and as its last will. URL, login, TLS and password as for\n"
    "  record --mqtt: --mqtt-client-id, --mqtt-user, --mqtt-password-file, --mqtt-ca.\n"
    "\n"
    "Exit codes: 0 success, 2 usage error, a time that does not parse, a journal that\n"
    "cannot be read, ids the journal lacks, a drive of another model; take-back and\n"
    "back-to: 3 as write.\n";

namespace {

// Shared by the option's registration and its two lookups in runJournal, so the name is spelled
// only once.
const QString kJournalOption = QStringLiteral("journal");

}  // namespace

// Prints every problem itself, so callers only test the result for null. With Refuse, a missing
// file is reported and JournalStore::open is never reached. Otherwise the path goes straight to
// open.
std::unique_ptr<journal::JournalStore> openJournal(const QString& path, MissingJournal missing, CliContext& cx)
{
    if (missing == MissingJournal::Refuse && !QFileInfo::exists(path)) {
        printError(cx, QStringLiteral("The change journal %1 does not exist: nothing has been written with it.").arg(path));
        return nullptr;
    }
    QString error;
    QString renamed;
    // open fills error when it fails and renamed with a message to show. Either or both may be
    // set, so renamed is printed even when the store opened.
    auto store = journal::JournalStore::open(path, &error, &renamed);
    if (!renamed.isEmpty())
        printError(cx, renamed);
    if (!store)
        printError(cx, error);
    return store;
}

// Columns and each row's cells pass the same inText test over journalFields(), so cell i always
// lands under column i. This relies on journalValues giving one value per field, in the same
// order.
OutputTable journalOutput(const std::vector<journal::JournalEntry>& entries, OutputFormat format)
{
    // The fields are the journal's own, shared with the window's export; the text listing
    // leaves out the raw values, the model and the host, and shows an unknown value before as ?.
    OutputTable table;
    const bool text = format == OutputFormat::Text;
    const std::vector<journal::JournalField>& fields = journal::journalFields();
    for (const journal::JournalField& f : fields) {
        // Text keeps only the fields marked inText; any other format keeps them all.
        if (f.inText || !text)
            table.columns.push_back({f.key, f.title, f.number});
    }
    for (const journal::JournalEntry& e : entries) {
        const std::vector<QJsonValue> values = journal::journalValues(e);
        std::vector<QJsonValue> cells;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (text && !fields[i].inText)
                continue;
            // The test is on rawBefore, not on the before value, so an entry without a raw value
            // prints ? whatever journalValues holds for before.
            if (text && fields[i].key == QStringLiteral("before") && !e.rawBefore)
                cells.push_back(QStringLiteral("?"));
            else
                cells.push_back(values[i]);
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

namespace {

// The plan as printed before anything is sent.
QString planText(const journal::TakeBackPlan& plan)
{
    // Counts plan.entries, the entries taken back, while the lines below come from plan.rows, one
    // a tag. For example: take back 3 change(s) to the drive on /dev/ttyUSB0:
    QString text = QStringLiteral("take back %1 change(s) to the drive on %2:\n").arg(plan.entries.size()).arg(plan.port);
    for (const journal::TakeBackRow& row : plan.rows) {
        text += QStringLiteral("  %1 %2: ").arg(row.tag).arg(row.name);
        // A row with an empty blocked text is one that will be sent. Any other row prints its
        // reason here and is left out of the tags below.
        text += row.blocked.isEmpty() ? QStringLiteral("back to %1 (before entry %2)\n").arg(row.targetText).arg(row.firstEntry)
                                      : QStringLiteral("left as it is: %1\n").arg(row.blocked);
    }
    return text;
}

// Parses take-back or back-to, prints the plan, then turns the rows that are not blocked into a
// parameter file that runWriteFor sends as write --tags does. The port, the journal path and the
// flags are passed on unchanged.
int runTakeBack(const QCommandLineParser& parser, const QString& path, const Command& self, CliContext& cx)
{
    QStringList positional = parser.positionalArguments();
    // runJournal only comes here when the first positional is take-back or back-to. What follows
    // it is the ids or a TIME, and then the PORT.
    const QString verb = positional.takeFirst();
    // take-back needs at least one id and a PORT; back-to needs exactly a TIME and a PORT. For
    // example, back-to 2026-12-16 /dev/ttyUSB0 leaves 2 and passes, while back-to /dev/ttyUSB0
    // leaves 1 and fails.
    if (positional.size() < 2 || (verb == QStringLiteral("back-to") && positional.size() != 2)) {
        usageError(cx, self, QStringLiteral("%1 needs %2 and a PORT")
                                 .arg(verb, verb == QStringLiteral("back-to") ? QStringLiteral("a TIME")
                                                                             : QStringLiteral("actions or entries")));
        return ExitCode::UsageOrFile;
    }
    // PORT is always last, so everything between the verb and PORT is ids or the TIME.
    const QString port = positional.takeLast();
    std::vector<qint64> actions;
    std::vector<qint64> entries;
    std::optional<qint64> time;
    if (verb == QStringLiteral("back-to")) {
        time = parseJournalTime(positional.front());
        if (!time) {
            usageError(cx, self, QStringLiteral("%1 is not a time (2026-12-16T10:15:00Z or 2026-12-16 10:15)").arg(positional.front()));
            return ExitCode::UsageOrFile;
        }
    } else {
        for (const QString& id : positional) {
            // entry:345 parses the text after the six-character prefix into entries, and a bare 12
            // goes into actions. Zero, negative or non-numeric ids are refused, and so is entry:
            // with nothing after it.
            const bool entry = id.startsWith(QStringLiteral("entry:"));
            bool ok = false;
            const qint64 n = (entry ? id.mid(6) : id).toLongLong(&ok);
            if (!ok || n <= 0) {
                usageError(cx, self, QStringLiteral("%1 names no action or entry (12, or entry:345)").arg(id));
                return ExitCode::UsageOrFile;
            }
            (entry ? entries : actions).push_back(n);
        }
    }
    // A take-back against a journal that does not exist is a usage error, not a new empty file.
    auto store = openJournal(path, MissingJournal::Refuse, cx);
    if (!store)
        return ExitCode::UsageOrFile;
    // planBackTo works from the port and time, planTakeBack from the ids. A non-empty plan.error
    // ends with exit 2 before any plan is printed.
    const journal::TakeBackPlan plan = time ? journal::planBackTo(*store, port, *time)
                                            : journal::planTakeBack(*store, actions, entries);
    if (!plan.error.isEmpty()) {
        printError(cx, plan.error);
        return ExitCode::UsageOrFile;
    }
    // The plan is printed before the --dry-run test, so a dry run shows exactly what a real run
    // would send or leave.
    cx.io.out(planText(plan));
    std::vector<int> tags;
    for (const journal::TakeBackRow& row : plan.rows) {
        if (row.blocked.isEmpty())
            tags.push_back(row.tag);
    }
    // --dry-run succeeds even when every row is blocked. Only a real run treats an empty tag list
    // as an error.
    if (parser.isSet(QStringLiteral("dry-run")))
        return ExitCode::Success;
    if (tags.empty()) {
        printError(cx, QStringLiteral("Nothing can be taken back: nothing was written."));
        return ExitCode::UsageOrFile;
    }
    // The store is closed before the presets load and the write, which is handed the same path
    // through --journal.
    store.reset();

    // The plan as a parameter file for write --tags: the presets with each target in place.
    const SourceLoad presets = loadSource({SourceSpec::Kind::Presets, {}}, cx);
    // When the presets cannot be loaded, loadSource's own exit code is returned.
    if (!presets.table)
        return presets.exitCode;
    // The rows are indexed by tag, and the presets fill every tag not taken back. tags is not
    // empty here, so dereferencing max_element is defined.
    std::vector<ParamRecord> rows = presets.table->state().Params;
    const int highest = *std::max_element(tags.begin(), tags.end());
    // The table grows when a planned tag lies past its end. With 300 rows and highest tag 310 it
    // becomes 311 rows, the new ones default-constructed.
    if (static_cast<int>(rows.size()) <= highest)
        rows.resize(static_cast<std::size_t>(highest) + 1);
    for (const journal::TakeBackRow& row : plan.rows) {
        if (row.blocked.isEmpty())
            rows[static_cast<std::size_t>(row.tag)].Value = row.target;
    }
    // The folder and the file in it are removed when dir goes out of scope at return, after
    // runWriteFor has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("take-back.Qel"));
    ParameterFileContent content;
    content.Settings = rows;
    content.Notes = QStringLiteral("take-back");
    content.Channels = VirtualSettingArray{};
    // writeParameterFile returns a message only on failure.
    if (const auto failure = writeParameterFile(file, content)) {
        printError(cx, *failure);
        return ExitCode::UsageOrFile;
    }
    QStringList tagTexts;
    for (const int tag : tags)
        tagTexts << QString::number(tag);
    // For example, --tags 101,230 sends just the planned tags. The journal path goes with it, so
    // the take-back is recorded in the journal the plan came from unless --no-journal is added
    // below.
    QStringList args = {port, file, QStringLiteral("--tags"), tagTexts.join(QLatin1Char(',')), QStringLiteral("--journal"), path};
    for (const QString& flag : {QStringLiteral("no-journal"), QStringLiteral("quiet")}) {
        if (parser.isSet(flag))
            args << QStringLiteral("--") + flag;
    }
    if (parser.isSet(QStringLiteral("drive-name")))
        args << QStringLiteral("--drive-name") << parser.value(QStringLiteral("drive-name"));
    // The source names the verb. plan.entries and plan.model go with it to runWriteFor, as the
    // help describes, to name the entries taken back and the model the drive must be.
    const QString source = time ? QStringLiteral("vantrel-cli journal back-to") : QStringLiteral("vantrel-cli journal take-back");
    return runWriteFor(args, cx, {source, plan.entries, plan.model});
}

}  // namespace

// Registers every option any journal form uses on one parser, then dispatches. --follow goes to
// runJournalFollow and take-back or back-to to runTakeBack; anything else lists entries through a
// filter. An option meant for another form is accepted and ignored, e.g. --format with take-back.
int runJournal(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("journal"));
    QCommandLineParser parser;
    const QString since = QStringLiteral("since");
    const QString until = QStringLiteral("until");
    const QString port = QStringLiteral("port");
    const QString tags = QStringLiteral("tags");
    const QString source = QStringLiteral("source");
    parser.addOption(QCommandLineOption(kJournalOption, QStringLiteral("the journal"), QStringLiteral("FILE")));
    for (const QString& name : {since, until, port, tags, source})
        parser.addOption(QCommandLineOption(name, name, QStringLiteral("VALUE")));
    parser.addOption(formatOption());
    for (const char* flag : {"dry-run", "no-journal", "quiet"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    parser.addOption(QCommandLineOption(QStringLiteral("drive-name"), QStringLiteral("the drive's name"), QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(QStringLiteral("follow")));
    addBrokerOptions(parser);
    if (!parseCommandLine(parser, args, self, 0, 1000, cx))
        return ExitCode::UsageOrFile;
    // The same path rule serves all three forms, so --journal FILE reaches the follower and
    // take-back as well.
    const QString path = parser.isSet(kJournalOption) ? parser.value(kJournalOption) : journal::JournalStore::defaultPath();
    const QStringList positional = parser.positionalArguments();
    // --follow is checked first and refuses any positional, so --follow take-back is a usage error
    // rather than a take-back.
    if (parser.isSet(QStringLiteral("follow"))) {
        if (!positional.isEmpty()) {
            usageError(cx, self, QStringLiteral("--follow takes no %1").arg(positional.front()));
            return ExitCode::UsageOrFile;
        }
        return runJournalFollow(parser, path, self, cx);
    }
    // A positional here must be a verb; the listing itself takes none.
    if (!positional.isEmpty()) {
        if (positional.front() == QStringLiteral("take-back") || positional.front() == QStringLiteral("back-to"))
            return runTakeBack(parser, path, self, cx);
        usageError(cx, self, QStringLiteral("unknown argument %1 (take-back, back-to or none)").arg(positional.front()));
        return ExitCode::UsageOrFile;
    }
    const auto format = formatFrom(parser, self, cx);
    if (!format)
        return ExitCode::UsageOrFile;
    journal::JournalFilter filter;
    // --since and --until share one loop: each is parsed into its own filter member, and a bad
    // value names its own option, e.g. --until yesterday is not a time.
    for (const auto& [name, member] : {std::pair{since, &filter.sinceMs}, std::pair{until, &filter.untilMs}}) {
        if (!parser.isSet(name))
            continue;
        *member = parseJournalTime(parser.value(name));
        if (!*member) {
            usageError(cx, self,
                       QStringLiteral("--%1 %2 is not a time (2026-12-16T10:15:00Z or 2026-12-16 10:15)")
                           .arg(name, parser.value(name)));
            return ExitCode::UsageOrFile;
        }
    }
    if (parser.isSet(tags)) {
        TagListParse list = parseTagList(parser.value(tags));
        if (!list.ok()) {
            usageError(cx, self, list.error);
            return ExitCode::UsageOrFile;
        }
        // The parsed tags replace the filter's; without --tags it is left as the filter starts.
        filter.tags = std::move(list.tags);
    }
    filter.port = parser.value(port);
    filter.source = parser.value(source);

    // Listing a journal that does not exist is an error, not an empty listing.
    const auto store = openJournal(path, MissingJournal::Refuse, cx);
    if (!store)
        return ExitCode::UsageOrFile;
    const std::vector<journal::JournalEntry> entries = store->entries(filter);
    // entries() reports failure through lastError, not through its result, so an empty list alone
    // is not an error. The error is checked before anything is printed.
    if (!store->lastError().isEmpty()) {
        printError(cx, store->lastError());
        return ExitCode::UsageOrFile;
    }
    // CSV is the journal's own, the same as the Change Journal window exports.
    cx.io.out(*format == OutputFormat::Csv ? journal::journalCsv(entries)
                                           : formatTable(journalOutput(entries, *format), *format));
    return ExitCode::Success;
}

}  // namespace vantrel::cli
