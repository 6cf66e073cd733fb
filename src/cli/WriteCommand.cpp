// write PORT FILE [--tags LIST] [--save-ee]: a parameter file sent to the drive as opening it
// online does in the program, then, when asked, saved to EE as the program's command does.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/DriveSession.h"
#include "cli/Interrupt.h"
#include "cli/JournalOptions.h"

#include "compare/CompareSession.h"
#include "link/WriteAll.h"
#include "model/ParameterFileFormat.h"
#include "model/ParameterFiles.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

namespace vantrel::cli {

const char* const kWriteHelp =
    "Writes a parameter file to the drive on PORT as opening the file online does in the\n"
    "program: the handshake and read-all of going online first, then the file loaded under the\n"
    "online rules (the drive keeps its model and its read-only tags; the motor current takes the\n"
    "file's value), the link rules applied, and every tag sent except the read-only tags, the\n"
    "drive clock (256-262), the drive commands (406-408, 420) and tags above the drive's highest\n"
    "tag. The whole file needs the drive stopped: while it runs nothing is written, with the\n"
    "program's message. FILE is read with the checks of File > Open before the port is opened.\n"
    "\n"
    "Prints how many values were written, skipped (and why) and refused. A value the drive\n"
    "refuses three times, or one that cannot be sent, gets the program's Write Error message.\n"
    "Without --save-ee the drive holds the values until its next power loss or reset.\n"
    "compare FILE port:PORT --writable then compares exactly the tags written.\n"
    "\n"
    "Options:\n"
    "  --tags LIST   write only these tags of FILE: tags and ranges, e.g. 101,230-233,305.\n"
    "                Each goes through the value editor's rules against the drive as read,\n"
    "                as Compare's Apply sends it: a value that may change while the drive\n"
    "                runs is written to a running drive too; one that needs the drive\n"
    "                stopped, lies outside the drive's limits or is set by a link is refused\n"
    "                and named. Tags the drive holds already are skipped as unchanged, and\n"
    "                so are those a write leaves out (read only, clock, commands). Tags that\n"
    "                FILE or the drive lacks are named and nothing is written.\n"
    "  --save-ee     then save the drive's parameters to EE, as Tools > Save Drive Parameters\n"
    "                to EE does, and wait until the drive reports it done. Not done when a\n"
    "                value was refused or the write did not finish.\n"
    "  --quiet       no progress on standard error\n"
    "  --journal FILE  keep the change journal in FILE (an SQLite database) instead of\n"
    "                $XDG_DATA_HOME/Vantrel/journal.sqlite\n"
    "  --no-journal  write without the change journal\n"
    "  --drive-name NAME  the drive's name in the journal's entries\n"
    "\n"
    "Every value sent is first recorded in the change journal (vantrel-cli journal lists\n"
    "it), with the drive's value before, and its result once the drive answers. A journal\n"
    "that cannot record (locked, read-only, a full disk, a newer version's) stops the write\n"
    "before the next value goes out, with exit 2.\n"
    "\n"
    "Ctrl+C stops the write after the value in flight. A write that does not finish lists\n"
    "the tags the drive took (written), those sent without an answer (sent but not confirmed:\n"
    "the drive may hold the value) and those never sent (not sent).\n"
    "\n"
    "Exit codes: 0 success; 2 usage error, a file that cannot be read, or tags that FILE or\n"
    "the drive lacks; 3 link error: the port cannot open, the drive does not answer, runs\n"
    "(the whole file), refuses a value or does not save to EE, a value of --tags was refused,\n"
    "or the write was interrupted.\n";

namespace {

const QString kTagsOption = QStringLiteral("tags");
const QString kSaveEeOption = QStringLiteral("save-ee");

// The tags of the list above the last one a file or a drive has.
std::vector<int> tagsAbove(const std::vector<int>& tags, int last)
{
    std::vector<int> above;
    std::copy_if(tags.begin(), tags.end(), std::back_inserter(above), [last](int tag) { return tag > last; });
    return above;
}

// The summary's line of the tags left out: those a write-all never sends, and (--tags) those
// the drive holds already.
QString skippedLine(const ModelState& s, const std::vector<int>& asked, const std::set<int>& unchanged = {})
{
    std::map<WriteAllSkip, int> counts;
    int same = 0;
    int total = 0;
    for (int tag : asked) {
        const WriteAllSkip why = WriteAllSkipOf(s, tag);
        if (why != WriteAllSkip::None) {
            ++counts[why];
            ++total;
        } else if (unchanged.count(tag)) {
            ++same;
            ++total;
        }
    }
    QString line = QStringLiteral("skipped %1").arg(total);
    if (total == 0)
        return line + QLatin1Char('\n');
    const std::pair<WriteAllSkip, QString> reasons[] = {
        {WriteAllSkip::ReadOnly, QStringLiteral("read only")},
        {WriteAllSkip::DriveClock, QStringLiteral("drive clock")},
        {WriteAllSkip::DriveCommand, QStringLiteral("drive command")},
        {WriteAllSkip::NotInTable, QStringLiteral("above the drive's highest tag %1").arg(s.ParamsUB)},
    };
    QStringList parts;
    for (const auto& [why, text] : reasons) {
        if (counts[why] > 0)
            parts << QStringLiteral("%1 %2").arg(counts[why]).arg(text);
    }
    if (same > 0)
        parts << QStringLiteral("%1 unchanged").arg(same);
    return line + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")\n");
}

// The link's bulk transfers as the online file load uses them: the write-all queues the tags
// tagsAWriteSends names, and the tags it queued are noted.
class WriteSelection : public BulkTransfer {
public:
    WriteSelection(OnlineController& online, int fileRows) : online_(online), fileRows_(fileRows) {}

    void SetAllWriteFlags(std::uint8_t newState) override
    {
        if (newState != WriteFlagQueued) {
            online_.SetAllWriteFlags(newState);
            return;
        }
        ModelState& s = online_.model().state();
        for (const int tag : tagsAWriteSends(s, fileRows_)) {
            s.Params[static_cast<std::size_t>(tag)].WriteFlag = WriteFlagQueued;
            s.Origins.stamp(tag);
        }
        s.WritesPending = true;
    }

    void writeAll() override
    {
        // Taken now, while the table is bounded by the drive's highest tag: a link that fails
        // during the write puts the bound back to the presets'.
        const ModelState& s = online_.model().state();
        for (int tag = 0; tag <= s.ParamsUB; ++tag) {
            if (s.Params[static_cast<std::size_t>(tag)].WriteFlag == WriteFlagQueued)
                queued.push_back(tag);
        }
        std::vector<int> asked;
        for (int tag = 0; tag < std::max(fileRows_, s.ParamsUB + 1); ++tag)
            asked.push_back(tag);
        skipped = skippedLine(s, asked);
        started = true;
        online_.writeAll();
    }

    std::int16_t driveHighestTag() const override { return online_.driveHighestTag(); }

    std::vector<int> queued;
    QString skipped;  // the summary's line
    bool started = false;

private:
    OnlineController& online_;
    int fileRows_;
};

// What the drive made of the queued writes.
struct WriteOutcome {
    std::vector<int> written;
    std::vector<int> refused;  // by the drive, or (--tags) by the value editor's rules
    std::set<int> sent;        // gone out to the drive, answered or not
    bool counting = false;     // the file's writes, not the save to EE

    // The queued tags the drive neither took nor refused, in two lists: sent without an answer
    // (the drive may hold the value) and never sent.
    std::pair<std::vector<int>, std::vector<int>> unconfirmed(const std::vector<int>& queued) const
    {
        std::set<int> settled(written.begin(), written.end());
        settled.insert(refused.begin(), refused.end());
        std::pair<std::vector<int>, std::vector<int>> rest;
        for (const int tag : queued) {
            if (!settled.count(tag))
                (sent.count(tag) ? rest.first : rest.second).push_back(tag);
        }
        return rest;
    }

    // The counts, each on its line; the tags written are listed when the write did not finish.
    QString summary(const QString& skippedLine, const std::vector<int>& queued, bool finished) const
    {
        QString text = QStringLiteral("written %1").arg(written.size());
        if (!finished && !written.empty())
            text += QStringLiteral(" (%1)").arg(formatTagList(written));
        text += QLatin1Char('\n') + skippedLine + QStringLiteral("refused %1").arg(refused.size());
        if (!refused.empty())
            text += QStringLiteral(" (%1)").arg(formatTagList(refused));
        text += QLatin1Char('\n');
        const auto [unanswered, unsent] = unconfirmed(queued);
        if (!unanswered.empty())
            text += QStringLiteral("sent but not confirmed %1 (%2)\n").arg(unanswered.size()).arg(formatTagList(unanswered));
        if (!unsent.empty())
            text += QStringLiteral("not sent %1 (%2)\n").arg(unsent.size()).arg(formatTagList(unsent));
        return text;
    }
};

// What a write queued and what it left out, for the summary.
struct WritePlan {
    std::vector<int> queued;
    QString skipped;  // the summary's line
    bool started = false;
    bool refusedByRules = false;  // --tags: a value the value editor's rules do not let through
};

// --tags: each tag as Compare's Apply sends it, through the value editor's rules: a value the
// drive may take while it runs is written, one that needs the drive stopped (or is outside its
// limits, or set by a link) is refused and named. Tags the drive holds already are not sent.
WritePlan applyTags(DriveSession& drive, const QString& path, const std::vector<ParamRecord>& fileRecords,
                    const std::vector<int>& tags, WriteOutcome& outcome, CliContext& cx)
{
    WritePlan plan;
    compare::CompareSession session(drive.model(), &drive.online(), {});
    // Read again for Apply: its message names the file, not the port.
    drive.messages().setSubject({});
    const bool read = session.useFile(1, path);
    drive.messages().setSubject(drive.portText());
    if (!read)
        return plan;
    // The rows as the Compare window judges them.
    const compare::SourceTable fileTable(fileRecords);
    std::vector<compare::CompareRow> rows = compare::compareTables(drive.model(), fileTable.model(), compare::CompareRows::All);
    compare::judgeRows(rows, drive.model());
    const ModelState& s = drive.state();
    std::vector<int> sorted = tags;
    std::sort(sorted.begin(), sorted.end());
    std::set<int> unchanged;
    std::vector<int> toApply;
    std::map<int, QString> blocked;
    for (const int tag : sorted) {
        const auto row = std::find_if(rows.begin(), rows.end(), [tag](const compare::CompareRow& r) { return r.tag == tag; });
        if (WriteAllSkipOf(s, tag) != WriteAllSkip::None)
            continue;
        if (row == rows.end() || !row->differs)
            unchanged.insert(tag);
        else if (!row->applicable)
            blocked[tag] = row->reason;
        else
            toApply.push_back(tag);
    }
    plan.skipped = skippedLine(s, sorted, unchanged);
    plan.started = true;
    outcome.counting = true;
    // Apply reads the drive again after its writes: not worth a read when nothing goes out.
    const compare::CompareSession::ApplyOutcome applied = toApply.empty() ? compare::CompareSession::ApplyOutcome{}
                                                                          : session.apply(toApply);
    // Judged again as Apply went (an earlier tag may have changed this one's limits), or a link
    // whose target another link holds: Apply asked first, and nobody said Yes.
    for (const int tag : applied.skipped) {
        const auto row = std::find_if(rows.begin(), rows.end(), [tag](const compare::CompareRow& r) { return r.tag == tag; });
        const QString reason = compare::applyBlockReason(drive.model(), *row);
        blocked[tag] = reason.isEmpty() ? QStringLiteral("its target is held by another link") : reason;
    }
    for (const int tag : toApply) {
        if (!blocked.count(tag))
            plan.queued.push_back(tag);
    }
    for (const auto& [tag, reason] : blocked) {
        printError(cx, QStringLiteral("%1: (%2) %3: %4; not written")
                           .arg(drive.portText(), QString::number(tag), drive.model().record(tag).Name, reason));
        outcome.refused.push_back(tag);
    }
    std::sort(outcome.refused.begin(), outcome.refused.end());
    plan.refusedByRules = !blocked.empty();
    return plan;
}

// The whole file, as File > Open while online loads and sends it.
WritePlan writeFile(DriveSession& drive, const QString& path, int fileRows, WriteOutcome& outcome, CliContext& cx)
{
    WriteSelection selection(drive.online(), fileRows);
    FileSeam seam;
    seam.link = &selection;
    ParameterFiles files(drive.model(), seam, cx.programDir);
    outcome.counting = true;
    files.LoadAndAssignSettingsFromFile(path);
    return {selection.queued, selection.skipped, selection.started, false};
}

}  // namespace

std::vector<int> tagsAWriteSends(const ModelState& drive, int fileRows)
{
    std::vector<int> tags;
    for (int tag = 0; tag < std::max(fileRows, drive.ParamsUB + 1); ++tag) {
        if (IsWriteAllTag(drive, tag))
            tags.push_back(tag);
    }
    return tags;
}

int runWrite(const QStringList& args, CliContext& cx) { return runWriteFor(args, cx, {}); }

int runWriteFor(const QStringList& args, CliContext& cx, const WriteOnBehalf& behalf)
{
    const Command& self = *findCommand(QStringLiteral("write"));
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(kTagsOption, QStringLiteral("the tags to write"), QStringLiteral("LIST")));
    parser.addOption(QCommandLineOption(kSaveEeOption));
    addJournalOptions(parser);
    if (!parseCommandLine(parser, args, self, 2, 2, cx))
        return ExitCode::UsageOrFile;
    const QString portText = parser.positionalArguments().at(0);
    const QString path = parser.positionalArguments().at(1);
    QString error;
    if (!DriveSession::portOf(portText, &error)) {
        printError(cx, error);
        return ExitCode::Link;
    }
    std::optional<std::vector<int>> only;
    if (parser.isSet(kTagsOption)) {
        TagListParse list = parseTagList(parser.value(kTagsOption));
        if (!list.ok()) {
            usageError(cx, self, list.error);
            return ExitCode::UsageOrFile;
        }
        only = std::move(list.tags);
    }
    const bool saveEe = parser.isSet(kSaveEeOption);

    // The file is checked before the port is opened: a bad file costs no read of the drive.
    const ParameterFileRead file = readParameterFile(path);
    if (!file.ok()) {
        printError(cx, readFailureText(path, file.Error));
        return ExitCode::UsageOrFile;
    }
    const int fileRows = static_cast<int>(file.Content->Settings.size());
    if (only) {
        if (const std::vector<int> lacking = tagsAbove(*only, fileRows - 1); !lacking.empty()) {
            printError(cx, QStringLiteral("%1 has no %2 (its last tag is %3); nothing was written")
                               .arg(path, tagsNamed(lacking))
                               .arg(fileRows - 1));
            return ExitCode::UsageOrFile;
        }
    }

    // The journal before the drive: one that cannot record costs no read of the drive.
    CliJournal journal(cx);
    if (!journal.open(parser, portText))
        return ExitCode::UsageOrFile;

    // What the hooks fill outlives the session that calls them.
    WriteOutcome outcome;
    QString savedNote;
    InterruptWatch interrupt;
    DriveSession drive(cx);
    drive.setInterruptWatch(&interrupt);
    OnlineHooks hooks;
    hooks.writeSettled = [&outcome](int tag, bool accepted) {
        if (outcome.counting)
            (accepted ? outcome.written : outcome.refused).push_back(tag);
    };
    hooks.writeSent = [&outcome](int tag) {
        if (outcome.counting)
            outcome.sent.insert(tag);
    };
    hooks.statusNote = [&savedNote](const QString& text) { savedNote = text; };
    drive.setHooks(std::move(hooks));

    if (const int code = drive.open(portText); code != ExitCode::Success)
        return code;
    journal.watch(drive);
    if (only) {
        // The drive's own highest tag: a file longer than the presets extends the table online,
        // up to it.
        const int highest = drive.online().driveHighestTag();
        if (const std::vector<int> lacking = tagsAbove(*only, highest); !lacking.empty()) {
            printError(cx, QStringLiteral("%1: the drive has no %2 (its highest tag is %3); nothing was written")
                               .arg(drive.portText(), tagsNamed(lacking))
                               .arg(highest));
            return ExitCode::UsageOrFile;
        }
    }
    const int read = drive.readAll();
    if (read != ExitCode::Success || drive.interrupted()) {
        if (drive.interrupted())
            printError(cx, QStringLiteral("%1: interrupted: nothing was written").arg(drive.portText()));
        return ExitCode::Link;
    }

    if (!behalf.model.isEmpty()) {
        const QString model = journal::JournalRecorder::identityOf(drive.model(), portText, {}).model;
        if (model != behalf.model) {
            printError(cx, QStringLiteral("%1: the drive is a %2, the changes were made to a %3: nothing was written")
                               .arg(drive.portText(), model, behalf.model));
            return ExitCode::UsageOrFile;
        }
    }

    // Without --tags, the write-all sends the whole table: the file's tags, and the drive's own
    // values of the tags a shorter file lacks, as the program sends them.
    const bool stopped = drive.model().IsDriveStopped();
    WriteActionScope action(drive.state(), !behalf.source.isEmpty() ? behalf.source
                                           : only                    ? QStringLiteral("vantrel-cli write --tags")
                                                                     : QStringLiteral("vantrel-cli write"));
    if (journal.recorder() && !behalf.takesBack.empty())
        journal.recorder()->setTakesBack(action.action(), behalf.takesBack);
    const WritePlan plan = only ? applyTags(drive, path, file.Content->Settings, *only, outcome, cx) : writeFile(drive, path, fileRows, outcome, cx);
    if (!plan.started)  // the drive runs, or the file could no longer be read: said why
        return stopped || only ? ExitCode::UsageOrFile : ExitCode::Link;
    // A write in flight when the transfer stopped still gets its answer: whether the drive took
    // it is known before the line closes.
    drive.waiter().waitUntil(
        [&] { return !drive.isOnline() || drive.link().requestInFlight() == DriveLink::RequestKind::None; },
        4 * ReplyTimeoutMs);
    outcome.counting = false;

    const auto [unanswered, unsent] = outcome.unconfirmed(plan.queued);
    const bool finished = unanswered.empty() && unsent.empty() && drive.isOnline();
    if (drive.interrupted())
        printError(cx, QStringLiteral("%1: interrupted: stopped after the value in flight").arg(drive.portText()));
    cx.io.out(outcome.summary(plan.skipped, plan.queued, finished));

    if (journal.stoppedWrites()) {
        drive.close();
        return ExitCode::UsageOrFile;
    }
    const bool complete = finished && outcome.refused.empty();
    if (saveEe) {
        if (!complete) {
            const QString why = !finished           ? QStringLiteral("the write did not finish")
                                : plan.refusedByRules ? QStringLiteral("a value was refused")
                                                      : QStringLiteral("the drive refused a value");
            printError(cx, QStringLiteral("%1: not saved to EE: %2").arg(drive.portText(), why));
            return ExitCode::Link;
        }
        // Tools > Save Drive Parameters to EE: its note when saved, its message when not.
        drive.online().mnuToolsSaveDrive();
        if (savedNote.isEmpty())
            return ExitCode::Link;
        cx.io.out(savedNote + QLatin1Char('\n'));
    } else if (!outcome.written.empty()) {
        // A warning, not a count: standard output holds only what scripts read.
        printError(cx, QStringLiteral("%1: not saved to EE: changes not saved will be lost on next power loss or "
                                      "processor reset (--save-ee saves them)")
                           .arg(drive.portText()));
    }
    drive.close();
    return complete ? ExitCode::Success : ExitCode::Link;
}

}  // namespace vantrel::cli
