/*
 * Links the parameter model to a drive over a serial port through a DriveLink it owns, routing the
 * link's events (failure, properties, write outcomes) back into its own handlers. Going online
 * opens the port, starts the link and waits for tag 1's properties to learn the drive's highest
 * tag. Going offline may prompt to save, then closes the port and stops the link. Menu actions
 * build on these: whole transfers go online, flag every tag and show a progress window. Saving to
 * EE writes a command tag and waits until its write settles and a read shows it done.
 */
#include "link/OnlineController.h"

#include "link/ProgressWindow.h"
#include "link/Waiter.h"
#include "link/WriteAll.h"

#include <algorithm>

namespace vantrel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kCommunicationsError = QStringLiteral("Communications Error");
const QString kNotSavedText = QStringLiteral("Changes in Drive not saved!");

}  // namespace

// Each link event calls a member of this controller, and hooks_ is stored before the link exists
// so the writeSent forward can reach it.
OnlineController::OnlineController(ParameterModel& model, SerialPort& port, DriveLinkTimers timers, Waiter& waiter,
                                   OnlineHooks hooks)
    : model_(model), serial_(port), waiter_(waiter), hooks_(std::move(hooks))
{
    DriveLinkEvents events;
    // A link failure goes offline with OffLineLinkFailed, which reports the line fault and turns
    // the save question into a warning.
    events.goOffline = [this] { GoOffLine(OffLineLinkFailed); };
    events.propertiesReceived = [this](const ReadProperties&) { onPropertiesReceived(); };
    events.writeSettled = [this](int tag, bool accepted) { onWriteSettled(tag, accepted); };
    events.writeSent = [this](int tag) {
        if (hooks_.writeSent)
            hooks_.writeSent(tag);
    };
    link_ = std::make_unique<DriveLink>(model_, serial_, timers, std::move(events));
}

OnlineController::~OnlineController() = default;

// The port can change only while offline; otherwise false is returned and port_ is kept.
bool OnlineController::setCommPort(const CommPort& port)
{
    if (isOnline())
        return false;
    port_ = port;
    return true;
}

bool OnlineController::isOnline() const { return serial_.isOpen(); }

bool OnlineController::GoOnLine()
{
    // Already online counts as success without reopening the port.
    if (isOnline())
        return true;
    // Connecting to a device server may take up to its time limit.
    const bool waits = port_.isNetwork() && hooks_.waitCursor;
    if (waits)
        hooks_.waitCursor(true);
    const SerialOpenResult opened = serial_.open(port_.devicePath());
    if (waits)
        hooks_.waitCursor(false);
    if (!opened.ok) {
        QString text = opened.errorText;
        // A permission error gets a hint after a blank line, below the port's own error text.
        if (opened.permissionError)
            text += kCrLf + kCrLf +
                    QStringLiteral("If no other program is using the port, your user may lack access to serial "
                                   "ports: add it to the dialout group and log in again.");
        message(kAppTitle, text, MessageIcon::None);
        return false;
    }
    OnComStatusChange();

    // The properties of tag 1 carry the drive's highest tag. The wait ends on their arrival, not
    // on their value: a drive that reports 0 would otherwise keep it waiting for ever.
    propertiesReceived_ = false;
    awaitingProperties_ = true;
    link_->setReadPropsTag(1);
    // No limit: the wait also ends when the port closes, as when a link failure calls GoOffLine
    // during it.
    waiter_.waitUntil([this] { return propertiesReceived_ || !isOnline(); }, std::nullopt);
    awaitingProperties_ = false;
    if (!isOnline() || !propertiesReceived_) {
        link_->setReadPropsTag(0);
        return isOnline();
    }

    const std::int32_t max = link_->readProperties().Max;
    if (max < 1) {
        message(kCommunicationsError,
                QStringLiteral("The drive reported no valid highest parameter number (%1). Switching OffLine.").arg(max),
                MessageIcon::Exclamation);
        GoOffLine(OffLineLinkFailed);
        return isOnline();
    }
    ModelState& s = model_.state();
    // The drive's highest tag is capped to fit int16 (40000 gives 32767), and ParamsUB to the
    // presets' bound (max 150 with PresetsUB 200 gives 150).
    driveHighestTag_ = static_cast<std::int16_t>(std::min<std::int32_t>(max, 32767));
    s.ParamsUB = static_cast<std::int16_t>(std::min<std::int32_t>(max, s.PresetsUB));
    return true;
}

void OnlineController::GoOffLine(std::uint8_t errorCode)
{
    // goingOffline_ stops re-entry: a prompt or close below can raise another goOffline event,
    // which then returns at once.
    if (goingOffline_)
        return;
    goingOffline_ = true;
    // The link says the drive is silent; a connection the far side closed is why.
    if (const QString fault = serial_.lineFault(); errorCode == OffLineLinkFailed && !fault.isEmpty())
        message(kCommunicationsError, fault + QLatin1Char('.'), MessageIcon::Exclamation);
    // A drive that fails the handshake may be answering a program that reads the same device: a
    // terminal or a forgotten cat takes no lock, so the port opened as if it were free.
    if (errorCode == OffLineLinkFailed && awaitingProperties_) {
        if (const QString holders = serial_.otherHolders(); !holders.isEmpty())
            message(kCommunicationsError,
                    QStringLiteral("The port is also open in another program: %1. A program that reads the port "
                                   "takes the drive's replies: close it, then go online again.")
                        .arg(holders),
                    MessageIcon::Exclamation);
    }
    // The save prompt comes before the port closes, so a Yes can still send the save command.
    PromptSaveChangesInDrive(errorCode);
    serial_.close();
    OnComStatusChange();
    goingOffline_ = false;
}

void OnlineController::OnComStatusChange()
{
    const bool online = isOnline();
    if (online) {
        link_->start();
    } else {
        link_->stop();
        // Offline, the upper bound goes back to PresetsUB, undoing the limit GoOnLine took from
        // the drive.
        model_.state().ParamsUB = model_.state().PresetsUB;
    }
    if (hooks_.comStatusChanged)
        hooks_.comStatusChanged(online);
}

void OnlineController::ToggleComStatus()
{
    if (isOnline()) {
        GoOffLine(OffLineByUser);
        return;
    }
    // Yes writes the program's settings to the drive, No reads the drive's settings instead, and
    // Cancel stays offline.
    const MessageResult answer = ask(QStringLiteral("Write Parameters"),
                                     QStringLiteral("Write current parameter settings to drive?"),
                                     MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == MessageResult::Yes) {
        // The drive must be stopped before everything is written; this is checked before the port
        // opens.
        if (!model_.IsDriveStopped()) {
            model_.ShowStopModeMessage();
            return;
        }
        if (GoOnLine()) {
            WriteActionScope action(model_.state(), QStringLiteral("Online: Write Parameters"));
            SetAllWriteFlags(WriteFlagQueued);
            showProgress(TransferMode::WriteAll);
        }
    } else if (answer == MessageResult::No) {
        // A true return from promptSaveChanges stops the read.
        if (hooks_.promptSaveChanges && hooks_.promptSaveChanges())
            return;
        // Queued writes are discarded before going online, so none goes out once the link starts.
        DropQueuedWrites();
        if (GoOnLine()) {
            SetAllReadFlags(1);
            showProgress(TransferMode::ReadAll);
            ModelState& s = model_.state();
            // Read after a No, the settings count as unchanged; mnuFileRead marks them changed
            // instead.
            s.FileChanged = false;
            s.FileName = QStringLiteral("unnamed");
            model_.UpdateTitle();
        }
    }
}

void OnlineController::PromptSaveChangesInDrive(std::uint8_t errorCode)
{
    // Going offline during a save to EE: that save reports its own outcome and keeps the changes
    // unsaved when it cannot finish.
    if (!model_.state().DriveChanged || awaitingSave_)
        return;
    // After a link failure the drive can't be reached to save, so only a warning is shown.
    if (errorCode == OffLineLinkFailed) {
        message(kAppTitle,
                QStringLiteral("Drive parameters have not been saved!") + kCrLf + kCrLf +
                    QStringLiteral("Changes not saved will be lost on next power loss or processor reset."),
                MessageIcon::Exclamation);
        return;
    }
    const MessageResult answer =
        ask(kAppTitle,
            QStringLiteral("Save Changes in Drive?") + kCrLf + kCrLf +
                QStringLiteral("Parameter changes not saved will be lost on next power loss or processor reset."),
            MessageIcon::Question, MessageButtons::YesNo);
    if (answer != MessageResult::Yes)
        return;
    // A failed save only warns; the port still closes after this returns.
    if (!SaveToEe())
        message(kAppTitle, kNotSavedText, MessageIcon::Exclamation);
}

bool OnlineController::SaveToEe()
{
    if (hooks_.waitCursor)
        hooks_.waitCursor(true);

    // Saved means: the drive took the 406 write during this wait, and a read since shows it done.
    // A refused write leaves 406 polled at the drive's idle 0, which proves nothing.
    saveAccepted_ = false;
    // Outcomes are reset before the write so an earlier save's results can't count, and
    // awaitingSave_ lets onWriteSettled record new ones.
    saveRefused_ = false;
    writtenAfterSave_ = false;
    awaitingSave_ = true;
    {
        // The menu's save is an action of its own; a command that saves after its write keeps
        // its own source and action.
        WriteActionScope action(model_.state(), QStringLiteral("Save Drive Parameters to EE"),
                                WriteActionScope::Nesting::Joined);
        model_.SetParameterValue(TagSaveParameters, 1, true, false);
    }
    // The save tag is kept polled so done() can see its value leave 1.
    model_.raiseReadFlag(TagSaveParameters);
    // Both are needed: write accepted, then a read no longer 1. Accepted with a read of 1 keeps
    // waiting; a later read of 0 ends it.
    auto done = [this] { return saveAccepted_ && model_.record(TagSaveParameters).Value != 1; };
    waiter_.waitUntil([&] { return done() || saveRefused_ || !isOnline(); }, SaveToEeLimitMs);
    // A timeout or a closed port leaves this false even if the write was accepted.
    const bool saved = done() && !saveRefused_;
    awaitingSave_ = false;
    if (saved) {
        // Writes go out in tag order, so a change queued with the command (or made during the
        // wait) can reach the drive after its save.
        if (!writtenAfterSave_ && !link_->anyWriteQueued())
            model_.state().DriveChanged = false;
    } else if (ParamRecord* r = model_.writableRecord(TagSaveParameters)) {
        // The command must not go out the next time the link is online.
        r->Value = 0;
        r->WriteFlag = WriteFlagNone;
    }
    // Pairs with the raise before the wait, on every path.
    model_.lowerReadFlag(TagSaveParameters);
    if (hooks_.waitCursor)
        hooks_.waitCursor(false);
    return saved;
}

void OnlineController::SetAllWriteFlags(std::uint8_t newState) { MarkForWriteAll(model_.state(), newState); }

bool OnlineController::SetAllReadFlags(std::int16_t newState)
{
    // Only -1, 0 and 1 pass; any other value shows an error and changes no flag.
    if (newState < -1 || newState > 1) {
        message(QStringLiteral("Error"), QStringLiteral("Invalid value of NewState in Sub SetAllReadFlags."),
                MessageIcon::Critical);
        return false;
    }
    // Tags 0 through ParamsUB inclusive, so when online only up to the drive's highest tag.
    for (int tag = 0; tag <= model_.state().ParamsUB; ++tag)
        model_.raiseReadFlag(tag, newState);
    return true;
}

void OnlineController::DropQueuedWrites()
{
    ModelState& s = model_.state();
    for (ParamRecord& r : s.Params)
        r.WriteFlag = WriteFlagNone;
    // The pending marker is cleared with the flags so nothing still counts as queued.
    s.WritesPending = false;
}

void OnlineController::mnuFileRead()
{
    // Only from offline: reads everything, then goes offline again after the transfer.
    if (isOnline())
        return;
    if (hooks_.promptSaveChanges && hooks_.promptSaveChanges())
        return;
    DropQueuedWrites();
    if (!GoOnLine())
        return;
    SetAllReadFlags(1);
    showProgress(TransferMode::ReadAll);
    ModelState& s = model_.state();
    // Unlike the toggle's read, the result counts as an unsaved file.
    s.FileChanged = true;
    s.FileName = QStringLiteral("unnamed");
    model_.UpdateTitle();
    GoOffLine(OffLineAfterTransfer);
}

void OnlineController::mnuFileWrite()
{
    if (isOnline())
        return;
    if (!model_.IsDriveStopped()) {
        model_.ShowStopModeMessage();
        return;
    }
    if (!GoOnLine())
        return;
    WriteActionScope action(model_.state(), QStringLiteral("File: Write to Drive"));
    SetAllWriteFlags(WriteFlagQueued);
    // Marking the drive changed makes the following GoOffLine ask whether to save to EE.
    model_.state().DriveChanged = true;
    showProgress(TransferMode::WriteAll);
    GoOffLine(OffLineAfterTransfer);
}

void OnlineController::mnuToolsSaveDrive()
{
    // Ignored while offline or while a save is already waiting, as when the menu fires again from
    // the nested loop.
    if (!isOnline() || awaitingSave_)
        return;
    if (SaveToEe()) {
        if (hooks_.statusNote)
            hooks_.statusNote(QStringLiteral("Drive parameters saved to EE."));
    } else {
        message(kAppTitle, kNotSavedText, MessageIcon::Exclamation);
    }
}

void OnlineController::mnuToolsLoadDrive()
{
    if (!isOnline())
        return;
    WriteActionScope action(model_.state(), QStringLiteral("Load Drive Parameters from EE"));
    model_.SetParameterValue(TagLoadParameters, 1, true, false);
    // With DriveChanged cleared, going offline won't prompt to save.
    model_.state().DriveChanged = false;
}

void OnlineController::mnuToolsReInitDrive(int index)
{
    // Only indexes 1 and 2 pass: 1 is journaled as re-initialize, 2 as reset.
    if (!isOnline() || index < 1 || index > 2)
        return;
    // The command goes out on the next scan tick: the journal names it by the menu's item.
    WriteActionScope action(model_.state(),
                            index == 1 ? QStringLiteral("Re-Initialize Drive") : QStringLiteral("Reset Drive"));
    // The drive command's origin is stamped now, under the scope's action name, though the command
    // goes out later.
    model_.state().Origins.stamp(TagDriveCommand);
    link_->setPendingDriveCommand(static_cast<std::uint8_t>(index));
}

bool OnlineController::showProgress(TransferMode mode)
{
    // Without a progress hook nothing is shown; the monitor is still closed and its completion
    // returned.
    TransferMonitor monitor(*this, mode);
    if (hooks_.progress)
        hooks_.progress->showTransfer(monitor);
    monitor.close();
    return monitor.completed();
}

void OnlineController::onPropertiesReceived()
{
    // Properties arriving outside GoOnLine's wait are ignored.
    if (awaitingProperties_)
        propertiesReceived_ = true;
}

void OnlineController::onWriteSettled(int tag, bool accepted)
{
    if (hooks_.writeSettled)
        hooks_.writeSettled(tag, accepted);
    if (!awaitingSave_)
        return;
    // The save tag's outcome sets accepted or refused; another tag accepted after the save was
    // accepted (tag 12, say) sets writtenAfterSave_, which keeps DriveChanged set.
    if (tag == TagSaveParameters)
        (accepted ? saveAccepted_ : saveRefused_) = true;
    else if (accepted && saveAccepted_)
        writtenAfterSave_ = true;
}

void OnlineController::message(const QString& title, const QString& text, MessageIcon icon)
{
    ask(title, text, icon, MessageButtons::Ok);
}

MessageResult OnlineController::ask(const QString& title, const QString& text, MessageIcon icon,
                                    MessageButtons buttons)
{
    // Without a prompt, Ok-only messages return Ok and questions return Cancel, so the toggle does
    // nothing and the save question is declined.
    if (MessagePrompt* prompt = model_.seam().messages)
        return prompt->message(title, text, icon, buttons);
    return buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
}

}  // namespace vantrel
