// write PORT FILE [--tags LIST] [--save-ee]: a parameter file sent to the drive as opening it
// online does in the program, then, when asked, saved to EE as the program's command does.
#include "cli/Arguments.h"
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/DriveSession.h"
#include "cli/Interrupt.h"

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
    "tag. The drive must be stopped: while it runs nothing is written, with the program's\n"
    "message. FILE is read with the checks of File > Open before the port is opened.\n"
    "\n"
    "Prints how many values were written, skipped (and why) and refused. A value the drive\n"
    "refuses three times, or one that cannot be sent, gets the program's Write Error message.\n"
    "Without --save-ee the drive holds the values until its next power loss or reset.\n"
    "\n"
    "PORT is a serial device path or Com1 to Com16, as for read.\n"
    "\n"
    "Options:\n"
    "  --tags LIST   write only these tags of FILE: tags and ranges, e.g. 101,230-233,305.\n"
    "                Tags that FILE or the drive lacks are named and nothing is written;\n"
    "                tags the write leaves out (read only, clock, commands) are skipped.\n"
    "  --save-ee     then save the drive's parameters to EE, as Tools > Save Drive Parameters\n"
    "                to EE does, and wait until the drive reports it done. Not done when a\n"
    "                value was refused or the write did not finish.\n"
    "  --quiet       no progress on standard error\n"
    "\n"
    "Ctrl+C stops the write after the value in flight. A write that does not finish lists\n"
    "the tags the drive took and those it did not confirm (when the link fails, the value in\n"
    "flight may have reached the drive unconfirmed).\n"
    "\n"
    "Exit codes: 0 success; 2 usage error, a file that cannot be read, or tags that FILE or\n"
    "the drive lacks; 3 link error: the port cannot open, the drive does not answer, runs,\n"
    "refuses a value or does not save to EE, or the write was interrupted.\n";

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

QString skippedLine(const ModelState& s, const std::vector<int>& asked)
{
    std::map<WriteAllSkip, int> counts;
    int total = 0;
    for (int tag : asked) {
        const WriteAllSkip why = WriteAllSkipOf(s, tag);
        if (why != WriteAllSkip::None) {
            ++counts[why];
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
    return line + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QStringLiteral(")\n");
}

// The link's bulk transfers as the online file load uses them, narrowed to the tags of --tags
// when given; notes the tags the write-all queued.
class WriteSelection : public BulkTransfer {
public:
    // asked: the tags the write is to send, those it leaves out included.
    WriteSelection(OnlineController& online, const std::optional<std::vector<int>>& only, std::vector<int> asked)
        : online_(online), only_(only), asked_(std::move(asked))
    {
    }

    void SetAllWriteFlags(std::uint8_t newState) override
    {
        if (newState != WriteFlagQueued || !only_) {
            online_.SetAllWriteFlags(newState);
            return;
        }
        ModelState& s = online_.model().state();
        for (int tag : *only_) {
            if (IsWriteAllTag(s, tag))
                s.Params[static_cast<std::size_t>(tag)].WriteFlag = WriteFlagQueued;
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
        skipped = skippedLine(s, asked_);
        started = true;
        online_.writeAll();
    }

    std::int16_t driveHighestTag() const override { return online_.driveHighestTag(); }

    std::vector<int> queued;
    QString skipped;  // the summary's line
    bool started = false;

private:
    OnlineController& online_;
    const std::optional<std::vector<int>>& only_;
    std::vector<int> asked_;
};

// What the drive made of the queued writes.
struct WriteOutcome {
    std::vector<int> written;
    std::vector<int> refused;
    bool counting = false;  // the file's write-all, not the save to EE

    // The queued tags the drive neither took nor refused: never sent, or sent and unanswered.
    std::vector<int> unconfirmed(const std::vector<int>& queued) const
    {
        std::set<int> settled(written.begin(), written.end());
        settled.insert(refused.begin(), refused.end());
        std::vector<int> rest;
        std::copy_if(queued.begin(), queued.end(), std::back_inserter(rest), [&](int tag) { return !settled.count(tag); });
        return rest;
    }

    // The counts, each on its line; the tags written are listed when the write did not finish.
    QString summary(const QString& skippedLine, const std::vector<int>& unconfirmed, bool finished) const
    {
        QString text = QStringLiteral("written %1").arg(written.size());
        if (!finished && !written.empty())
            text += QStringLiteral(" (%1)").arg(formatTagList(written));
        text += QLatin1Char('\n') + skippedLine + QStringLiteral("refused %1").arg(refused.size());
        if (!refused.empty())
            text += QStringLiteral(" (%1)").arg(formatTagList(refused));
        text += QLatin1Char('\n');
        if (!unconfirmed.empty())
            text += QStringLiteral("not confirmed %1 (%2)\n").arg(unconfirmed.size()).arg(formatTagList(unconfirmed));
        return text;
    }
};

}  // namespace

int runWrite(const QStringList& args, CliContext& cx)
{
    const Command& self = *findCommand(QStringLiteral("write"));
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(kTagsOption, QStringLiteral("the tags to write"), QStringLiteral("LIST")));
    parser.addOption(QCommandLineOption(kSaveEeOption));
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
    hooks.statusNote = [&savedNote](const QString& text) { savedNote = text; };
    drive.setHooks(std::move(hooks));

    if (const int code = drive.open(portText); code != ExitCode::Success)
        return code;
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

    // Without --tags, the write-all sends the whole table: the file's tags, and the drive's own
    // values of the tags a shorter file lacks, as the program sends them.
    std::vector<int> asked = only.value_or(std::vector<int>{});
    if (!only) {
        for (int tag = 0; tag < std::max(fileRows, drive.state().ParamsUB + 1); ++tag)
            asked.push_back(tag);
    }
    // File > Open while online: the program's load, its checks and its write-all.
    WriteSelection selection(drive.online(), only, std::move(asked));
    FileSeam seam;
    seam.link = &selection;
    ParameterFiles files(drive.model(), seam, cx.programDir);
    const bool stopped = drive.model().IsDriveStopped();
    outcome.counting = true;
    files.LoadAndAssignSettingsFromFile(path);
    if (!selection.started)  // the drive runs, or the file could no longer be read: said why
        return stopped ? ExitCode::UsageOrFile : ExitCode::Link;
    // A write in flight when the transfer stopped still gets its answer: whether the drive took
    // it is known before the line closes.
    drive.waiter().waitUntil(
        [&] { return !drive.isOnline() || drive.link().requestInFlight() == DriveLink::RequestKind::None; },
        4 * ReplyTimeoutMs);
    outcome.counting = false;

    const std::vector<int> unconfirmed = outcome.unconfirmed(selection.queued);
    const bool finished = unconfirmed.empty() && drive.isOnline();
    if (drive.interrupted())
        printError(cx, QStringLiteral("%1: interrupted: stopped after the value in flight").arg(drive.portText()));
    cx.io.out(outcome.summary(selection.skipped, unconfirmed, finished));

    const bool complete = finished && outcome.refused.empty();
    if (saveEe) {
        if (!complete) {
            printError(cx, QStringLiteral("%1: not saved to EE: %2")
                               .arg(drive.portText(), finished ? QStringLiteral("the drive refused a value")
                                                               : QStringLiteral("the write did not finish")));
            return ExitCode::Link;
        }
        // Tools > Save Drive Parameters to EE: its note when saved, its message when not.
        drive.online().mnuToolsSaveDrive();
        if (savedNote.isEmpty())
            return ExitCode::Link;
        cx.io.out(savedNote + QLatin1Char('\n'));
    } else if (!outcome.written.empty()) {
        cx.io.out(QStringLiteral("Not saved to EE: changes not saved will be lost on next power loss or processor reset "
                                 "(--save-ee saves them).\n"));
    }
    drive.close();
    return complete ? ExitCode::Success : ExitCode::Link;
}

}  // namespace vantrel::cli
