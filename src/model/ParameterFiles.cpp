/*
 * Carries out the parameter-file commands on the shared ModelState: File New, File Open, the
 * modified-file question, Save and Save As, and loading a file into the live table either offline
 * or for a connected drive. Every load goes through readParameterFile and returns before changing
 * any state when the read fails. A save builds a ParameterFileContent copy of tags 0 to ParamsUB
 * and passes it to writeParameterFile; only after that succeeds does it copy the stored notes and
 * names back and clear FileChanged. The online load sets write flags before and after
 * LoadSettingsFromFile, so the drive link neither reads nor sends records while they change; it
 * then queues every record and calls writeAll.
 */
#include "model/ParameterFiles.h"

#include "model/ParameterFileFormat.h"
#include "model/StoredText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace vantrel {
namespace {

// The file name of a table that has not been saved yet. Save treats it as having no file and asks
// for one. GetDirectoryFromPath gives "" for it because it has no '/'.
const QString kUnnamed = QStringLiteral("unnamed");
const QString kCrLf = QStringLiteral("\r\n");

// Shows readFailureText with only an OK button. Each loader calls it just before returning false,
// so each failed read is reported here.
void showReadFailure(ParameterModel& model, const QString& path, const QString& reason)
{
    model.seam().messages->message(kAppTitle, readFailureText(path, reason), MessageIcon::None, MessageButtons::Ok);
}

// The canonical form of a path that need not exist: its folder resolved, plus its name. A
// link is followed even when it dangles, as a save through it would create its target.
QString canonicalOf(const QString& path, int linksLeft = 40)
{
    const QFileInfo info(path);
    // Follows at most 40 links, so a link loop ends; the last path in the chain is then handled as
    // an ordinary path.
    if (info.isSymLink() && linksLeft > 0)
        return canonicalOf(info.symLinkTarget(), linksLeft - 1);
    if (info.exists())
        return info.canonicalFilePath();
    // For a file that does not exist, only its folder is resolved: "/tmp/new.fil" in an existing
    // "/tmp" gives the canonical "/tmp" plus "/new.fil". If the folder is missing too, the
    // absolute path is only cleaned of "." and ".." parts.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QDir::cleanPath(info.absoluteFilePath());
    return folder + QLatin1Char('/') + info.fileName();
}

// "tag 12", "tags 12 and 40", "tags 1, 2, 3, 4, 5 and 7 more".
QString tagList(const std::vector<std::size_t>& tags)
{
    // Lists at most five tags and counts the rest: tags 1 to 12 give "tags 1, 2, 3, 4, 5 and 7
    // more". The list must hold at least one tag, because takeLast below needs an item; the only
    // caller checks this.
    constexpr std::size_t kListed = 5;
    QStringList listed;
    for (std::size_t i = 0; i < tags.size() && i < kListed; ++i)
        listed << QString::number(tags[i]);
    QString text = tags.size() == 1 ? QStringLiteral("tag ") : QStringLiteral("tags ");
    if (tags.size() > kListed)
        return text + listed.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(tags.size() - kListed);
    // With five tags or fewer, the last one is joined with " and ": {3, 8, 9} gives "tags 3, 8 and
    // 9", and {12} gives "tag 12".
    const QString last = listed.takeLast();
    return text + (listed.isEmpty() ? last : listed.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

bool isWritableFolder(const QString& dir)
{
    // A path that does not exist is not a folder, so it counts as not writable.
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

}  // namespace

QString readFailureText(const QString& path, const QString& reason)
{
    return QStringLiteral("Could not read '") + path + QStringLiteral("': ") + reason + QLatin1Char('.');
}

QString GetDirectoryFromPath(const QString& path)
{
    // Cuts the name found by GetFileNameFromPath off the end: "C:/drives/a.fil" gives
    // "C:/drives/". A bare "unnamed" gives "", which dialogSetup treats as having no folder.
    return path.left(path.size() - GetFileNameFromPath(path).size());
}

QString absolutePath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// Folder writability is checked on the real file system by default; setDirectoryWritableCheck
// replaces the check.
ParameterFiles::ParameterFiles(ParameterModel& model, FileSeam& seam, QString programDir)
    : model_(model), seam_(seam), programDir_(std::move(programDir)), isWritableDir_(isWritableFolder)
{
}

bool ParameterFiles::isOnline() const
{
    // Counts as offline when no online seam is attached.
    return model_.seam().online && model_.seam().online->isOnline();
}

// ---------------------------------------------------------------------------------------------
// Loading

bool ParameterFiles::LoadSettingsFromFile(const QString& fileName)
{
    // Online status is read once, before the file, so the same answer applies to every row of this
    // load.
    const bool online = isOnline();
    const ParameterFileRead read = readParameterFile(fileName);
    // A file that cannot be read leaves the live model untouched.
    if (!read.ok()) {
        showReadFailure(model_, fileName, read.Error);
        return false;
    }
    const ParameterFileContent& file = *read.Content;
    ModelState& s = model_.state();

    const std::size_t rows = file.Settings.size();
    // The table only grows. A file with fewer rows than the table changes only the first rows and
    // keeps the others as they were.
    if (rows > s.Params.size())
        s.Params.resize(rows);
    // Only limits, attributes, preset, value and name are copied. ReadFlag and WriteFlag keep
    // their values, and the online load depends on that.
    for (std::size_t k = 0; k < rows; ++k) {
        ParamRecord& live = s.Params[k];
        const ParamRecord& row = file.Settings[k];
        if (online) {
            // The drive keeps its model and what it does not let anyone write; the motor
            // current takes the file's value within the drive's limits.
            if (k == static_cast<std::size_t>(TagMotorCurrent)) {
                live.Value = row.Value;
                continue;
            }
            // Read-only is judged by the live record's attributes, not by the attributes in the
            // file.
            if (k == static_cast<std::size_t>(TagDriveModel) || (live.Attributes & AttrReadOnly))
                continue;
        }
        live.Min = row.Min;
        live.Max = row.Max;
        live.Attributes = row.Attributes;
        live.Preset = row.Preset;
        live.Value = row.Value;
        live.Name = row.Name;
    }

    const int lastTag = static_cast<int>(rows) - 1;
    // When the file describes tags beyond the presets, preset rows are added for them, so
    // ResetToPresets and RestoreLimitsFromPresets find a row for each tag. Example: with PresetsUB
    // 99, a 120-row file adds presets 100 to 119 and sets PresetsUB to 119.
    if (lastTag > s.PresetsUB) {
        const int oldUB = s.PresetsUB;
        s.Presets.resize(rows);
        for (int tag = oldUB + 1; tag <= lastTag; ++tag) {
            const ParamRecord& live = s.Params[static_cast<std::size_t>(tag)];
            ParamRecord& preset = s.Presets[static_cast<std::size_t>(tag)];
            // Each new preset row takes the loaded row's limits, attributes and name, passes its
            // preset value twice, and sets the last two members to zero.
            preset = ParamRecord{live.Min, live.Max, live.Attributes, live.Preset, live.Preset, live.Name, 0, 0};
        }
        s.PresetsUB = static_cast<std::int16_t>(lastTag);
        // Online the bound stays within the drive: it has no tags above its highest.
        s.ParamsUB = s.PresetsUB;
        if (online && seam_.link)
            s.ParamsUB = std::min(seam_.link->driveHighestTag(), s.PresetsUB);
    }

    // A file without notes keeps the current notes.
    if (file.Notes)
        s.Notes = *file.Notes;

    // If the channel table could not be read, the channels are cleared rather than kept from the
    // previous file.
    if (file.Channels)
        s.VirtualSettings = *file.Channels;
    else
        model_.ClearVirtualSettings();
    if (file.Channels && seam_.windows) {
        // An open virtual operator panel is refreshed from the new channels; if the refresh fails,
        // the channels are cleared.
        if (VirtualOperatorPanel* panel = seam_.windows->FindVirtualOperator(kVirtualOperatorCaption)) {
            if (!panel->RefreshControls())
                model_.ClearVirtualSettings();
        }
    }

    // Only after a successful load does the file count as unchanged and become the current file.
    // It is stored as an absolute path, so a later save reaches it whatever the working folder.
    s.FileChanged = false;
    s.FileName = absolutePath(fileName);
    model_.UpdateTitle();
    return true;
}

QString FilePresetSource::path() const
{
    // Gives the same path as ParameterFiles::presetsPath for the same program folder.
    return programDir_ + QStringLiteral("/Presets.fil");
}

bool FilePresetSource::LoadPresets(ParameterModel& model)
{
    const QString path = this->path();
    const ParameterFileRead read = readParameterFile(path);
    if (!read.ok()) {
        showReadFailure(model, path, read.Error);
        return false;
    }
    ModelState& s = model.state();
    // The presets are replaced whole, not merged. The live table is left as it is here;
    // InitGlobals copies the presets into it with ResetToPresets.
    s.Presets = read.Content->Settings;
    // An empty file gives PresetsUB -1, and ResetToPresets then builds an empty table.
    s.PresetsUB = static_cast<std::int16_t>(static_cast<int>(s.Presets.size()) - 1);
    if (read.Content->Notes)
        s.Notes = *read.Content->Notes;
    model.ClearVirtualSettings();
    // The presets never become the current file, so a later Save asks for a name.
    s.FileName = kUnnamed;
    model.UpdateTitle();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool ParameterFiles::isPresetsFile(const QString& path) const
{
    const QString presets = presetsPath();
    // An exact case-insensitive match needs no file-system access. Otherwise links and relative
    // parts are resolved on both sides, so a relative spelling or a link to Presets.fil also
    // matches.
    if (path.compare(presets, Qt::CaseInsensitive) == 0)
        return true;
    return canonicalOf(path).compare(canonicalOf(presets), Qt::CaseInsensitive) == 0;
}

FileDialogSetup ParameterFiles::dialogSetup(bool forSave) const
{
    const QString& current = model_.state().FileName;
    // An unnamed table has no folder, so it falls through to the program folder or the user's
    // documents.
    const QString dir = GetDirectoryFromPath(current);
    if (!dir.isEmpty())
        return {dir, GetFileNameFromPath(current)};
    // An installed program's folder takes no files; a new file then starts among the user's.
    if (forSave && !isWritableDir_(programDir_))
        return {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), std::nullopt};
    return {programDir_, std::nullopt};
}

std::optional<QString> ParameterFiles::unstorableTextQuestion(const QString& notes, std::size_t rows) const
{
    const ModelState& s = model_.state();
    // Checks the notes first, then each saved row's name. Each unstorable character is listed
    // once, in the order it is first found, and each tag with such a name is recorded.
    std::vector<char32_t> outside = charactersOutsideFile(notes);
    const bool inNotes = !outside.empty();
    std::vector<std::size_t> tags;
    for (std::size_t tag = 0; tag < rows; ++tag) {
        const std::vector<char32_t> inName = charactersOutsideFile(s.Params[tag].Name);
        if (inName.empty())
            continue;
        tags.push_back(tag);
        for (char32_t c : inName) {
            if (std::find(outside.begin(), outside.end(), c) == outside.end())
                outside.push_back(c);
        }
    }
    if (outside.empty())
        return std::nullopt;
    // Example: bad characters in the notes and in tags 3 and 9 give "the notes and in the names of
    // tags 3 and 9".
    QString where;
    if (inNotes)
        where = QStringLiteral("the notes");
    if (!tags.empty()) {
        if (!where.isEmpty())
            where += QStringLiteral(" and in ");
        where += (tags.size() == 1 ? QStringLiteral("the name of ") : QStringLiteral("the names of ")) + tagList(tags);
    }
    return QStringLiteral("These characters cannot be stored in a parameter file: %1. They are in %2.")
               .arg(describeCharacters(outside), where) +
           kCrLf + kCrLf + QStringLiteral("Save with \"?\" in their place?");
}

void ParameterFiles::mnuFileSave_Click(int index)
{
    ModelState& s = model_.state();
    // The file holds code page 1252 only: what it cannot hold is named before anything is
    // saved, and stored as "?" only when the user agrees.
    const std::size_t rows =
        static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(s.ParamsUB + 1, 0, static_cast<std::ptrdiff_t>(s.Params.size())));
    // The saved rows are tags 0 to ParamsUB, limited to the table's size and never negative. An
    // empty note is replaced by one blank before anything is checked or stored.
    const QString notes = s.Notes.isEmpty() ? QStringLiteral(" ") : s.Notes;
    const std::optional<QString> question = unstorableTextQuestion(notes, rows);
    // Answering No leaves the table, the notes and FileChanged as they were.
    if (question && model_.seam().messages->message(kAppTitle, *question, MessageIcon::Question,
                                                    MessageButtons::YesNo) != MessageResult::Yes)
        return;

    // Save (index 0) asks for a name only when the table has no file; Save As (index 1) always
    // asks.
    bool ask = index == 1 || s.FileName == kUnnamed;
    QString target;
    // Repeats until the target is not Presets.fil. Cancelling the dialog ends the save with
    // nothing written.
    for (;;) {
        if (ask) {
            const auto chosen = seam_.files ? seam_.files->chooseSaveFile(dialogSetup(true)) : std::nullopt;
            if (!chosen)
                return;
            target = absolutePath(*chosen);
        } else {
            target = s.FileName;
        }
        if (!isPresetsFile(target))
            break;
        model_.seam().messages->message(kAppTitle, QStringLiteral("Cannot overwrite default file. Choose another name."),
                                        MessageIcon::Exclamation, MessageButtons::Ok);
        // After a refusal the table counts as unnamed, so the dialog opens on the next round. It
        // stays unnamed if the user then cancels.
        s.FileName = kUnnamed;
        ask = true;
    }

    ParameterFileContent content;
    // Rows beyond the saved count are not written. Names and notes are converted to "?" only when
    // the question was asked and accepted.
    content.Settings.assign(s.Params.begin(), s.Params.begin() + static_cast<std::ptrdiff_t>(rows));
    // An empty note is stored as one blank, and the note becomes that blank with the file.
    content.Notes = question ? storableText(notes) : notes;
    if (question) {
        for (ParamRecord& r : content.Settings)
            r.Name = storableText(r.Name);
    }
    // The channels are always written from the live array, so a saved file always carries them.
    content.Channels = s.VirtualSettings;

    // A failed write shows the reason and leaves all state, including FileChanged, unchanged.
    if (const auto failure = writeParameterFile(target, content)) {
        model_.seam().messages->message(kAppTitle,
                                        QStringLiteral("Could not save '") + target + QStringLiteral("': ") + *failure +
                                            QLatin1Char('.'),
                                        MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The table and the notes hold what the file holds.
    s.Notes = *content.Notes;
    // Only saved rows get their stored names back; a character written as "?" becomes "?" in the
    // table too.
    for (std::size_t tag = 0; tag < rows; ++tag)
        s.Params[tag].Name = content.Settings[tag].Name;
    s.FileName = target;
    s.FileChanged = false;
    model_.UpdateTitle();
}

bool ParameterFiles::PromptSaveChanges()
{
    ModelState& s = model_.state();
    // Nothing has changed, so the caller goes on without a question.
    if (!s.FileChanged)
        return false;
    const MessageResult answer = model_.seam().messages->message(
        kAppTitle,
        GetFileNameFromPath(s.FileName) + QStringLiteral(" has been modified.") + kCrLf + kCrLf +
            QStringLiteral("Save changes?"),
        MessageIcon::Question, MessageButtons::YesNoCancel);
    switch (answer) {
    case MessageResult::Yes:
        mnuFileSave_Click(0);
        // mnuFileSave_Click clears FileChanged only on success. A cancelled dialog, a declined
        // character question or a failed write therefore returns true, and the caller stops.
        return s.FileChanged;
    case MessageResult::No:
        s.FileChanged = false;  // the title keeps its mark until its next update
        return false;
    // Cancel, or closing the question box, abandons the caller's command.
    default:
        return true;
    }
}

// ---------------------------------------------------------------------------------------------
// File commands

void ParameterFiles::mnuFileNew_Click()
{
    if (PromptSaveChanges())
        return;
    // ResetToPresets drops queued writes along with everything else. The drive model is chosen
    // again only after the title shows the new unnamed table.
    model_.ResetToPresets();
    ModelState& s = model_.state();
    s.Notes.clear();
    s.FileChanged = false;
    s.FileName = kUnnamed;
    model_.UpdateTitle();
    if (seam_.driveModel)
        seam_.driveModel->selectDriveModel();
}

void ParameterFiles::mnuFileOpen_Click()
{
    if (PromptSaveChanges())
        return;
    // Without a file seam no dialog is shown and nothing is opened.
    const auto chosen = seam_.files ? seam_.files->chooseOpenFile(dialogSetup(false)) : std::nullopt;
    if (!chosen)
        return;
    LoadAndAssignSettingsFromFile(*chosen);
}

void ParameterFiles::LoadAndAssignSettingsFromFile(const QString& fileName)
{
    // Offline, a load only changes the table; nothing is sent.
    if (!isOnline()) {
        LoadSettingsFromFile(fileName);
        return;
    }
    // A running drive refuses the load before the file is even read.
    if (!model_.IsDriveStopped()) {
        model_.ShowStopModeMessage();
        return;
    }
    ModelState& s = model_.state();
    BulkTransfer* link = seam_.link;
    // Each WriteFlag and WritesPending are saved first, so a failed load can undo the marking
    // below.
    std::vector<std::uint8_t> flagsBefore;
    flagsBefore.reserve(s.Params.size());
    for (const ParamRecord& r : s.Params)
        flagsBefore.push_back(r.WriteFlag);
    const bool pendingBefore = s.WritesPending;

    // While the file loads, the scan neither reads nor sends the records it may change.
    if (link)
        link->SetAllWriteFlags(WriteFlagBeingSet);
    if (!LoadSettingsFromFile(fileName)) {
        // Nothing was loaded, so nothing is sent: queued edits stay queued, the rest resumes.
        // Only the marked records go back: the scan ran behind the error message and may have
        // sent or queued others meanwhile.
        for (std::size_t tag = 0; tag < flagsBefore.size() && tag < s.Params.size(); ++tag) {
            if (s.Params[tag].WriteFlag == WriteFlagBeingSet)
                s.Params[tag].WriteFlag = flagsBefore[tag];
        }
        s.WritesPending = pendingBefore;
        return;
    }
    // Re-applies the link rules of every tag with a Link or Relink attribute, up to the bound this
    // load set. This runs before anything is queued.
    for (int tag = 0; tag <= s.ParamsUB; ++tag) {
        if (model_.HasAttribute(AttrLink | AttrRelink, tag))
            model_.UpdateLinkedParameters(tag);
    }
    if (link) {
        // Queueing happens inside one write action named after the file.
        WriteActionScope action(s, QStringLiteral("File Open: ") + GetFileNameFromPath(fileName),
                                WriteActionScope::Nesting::Joined);
        link->SetAllWriteFlags(WriteFlagQueued);
    }
    s.WritesPending = true;
    // Tags the file made read-only were marked but are not queued; release them for the scan.
    for (ParamRecord& r : s.Params) {
        if (r.WriteFlag == WriteFlagBeingSet)
            r.WriteFlag = WriteFlagNone;
    }
    // Starts sending the records just queued.
    if (link)
        link->writeAll();
}

}  // namespace vantrel
