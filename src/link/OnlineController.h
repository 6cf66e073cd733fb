// Going online and offline, the bulk transfers and the drive commands, over the link engine, the
// parameter model and the user-interface seam. Online means exactly that the drive's serial port
// is open; this class opens and closes it and is the program's answer to "are we online?".
//
// Every change of the port state runs OnComStatusChange, which starts or stops the engine, puts
// ParamsUB back to PresetsUB offline and reports the new state, so the main window can set its
// menus and status panel.
#pragma once

#include "link/CommPort.h"
#include "link/DriveLink.h"
#include "link/TransferMonitor.h"
#include "model/FileSeam.h"
#include "model/UiSeam.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace vantrel {

class ProgressWindow;
class Waiter;

// Codes of GoOffLine: what ends the online session.
inline constexpr std::uint8_t OffLineByUser = 0;       // the user, or the program closing
inline constexpr std::uint8_t OffLineAfterTransfer = 1; // a File-menu read or write is over
inline constexpr std::uint8_t OffLineLinkFailed = 2;   // errors, or a drive command was sent


// How long a save to EE may take before it counts as failed: from the command until the drive
// reads back 0 at tag 406.
inline constexpr int SaveToEeLimitMs = 5000;

// What the controller needs from the rest of the program besides the model's seam.
struct OnlineHooks {
    ProgressWindow* progress = nullptr;
    // The modified-file question; true when the user cancelled.
    std::function<bool()> promptSaveChanges;
    // The port has just opened (true) or closed (false).
    std::function<void(bool online)> comStatusChanged;
    // The wait pointer on (true) and off (false) around the wait for a save to EE.
    std::function<void(bool waiting)> waitCursor;
    // A short note for the status bar.
    std::function<void(const QString& text)> statusNote;
    // A queued write has left the queue: taken by the drive, or dropped after its refusals or
    // because its value cannot be sent.
    std::function<void(int tag, bool accepted)> writeSettled;
    // A queued write has gone out to the drive, whether or not an answer follows.
    std::function<void(int tag)> writeSent;
    // A read-all has read every tag: the table holds what the drive sent, just before the link
    // rules re-derive the dependents (which may change values the drive holds).
    std::function<void()> readAllRead;
};

class OnlineController : public OnlineState, public BulkTransfer {
public:
    OnlineController(ParameterModel& model, SerialPort& port, DriveLinkTimers timers, Waiter& waiter,
                     OnlineHooks hooks = {});
    ~OnlineController() override;

    ParameterModel& model() { return model_; }
    DriveLink& link() { return *link_; }
    const DriveLink& link() const { return *link_; }
    const OnlineHooks& hooks() const { return hooks_; }
    void setHooks(OnlineHooks hooks) { hooks_ = std::move(hooks); }

    // The port the next GoOnLine opens. It can change only while offline.
    const CommPort& commPort() const { return port_; }
    bool setCommPort(const CommPort& port);

    bool isOnline() const override;

    // Opens the port and learns the drive's highest tag. False when the port is closed afterwards:
    // it did not open, the drive did not answer, or it reported no usable highest tag.
    bool GoOnLine();
    // Offers to save unsaved drive changes to EE, then closes the port. Ignored while another
    // GoOffLine is running; that one closes the port.
    void GoOffLine(std::uint8_t errorCode);
    void OnComStatusChange();
    // Tools > Online and a double-click on the "ComStatus" panel.
    void ToggleComStatus();
    void PromptSaveChangesInDrive(std::uint8_t errorCode);

    // Bulk flags. A write-all never marks the drive clock (256-262), read-only tags or the command
    // tags 406, 407, 408 and 420: a table value of a command would make the drive act on it.
    void SetAllWriteFlags(std::uint8_t newState) override;
    // Adds -1, 0 or 1 to every poll count up to ParamsUB (saturating); any other value is refused.
    bool SetAllReadFlags(std::int16_t newState);
    // Forgets every queued write, the drive clock included: a stale clock write left behind would
    // be sent with a later edit and set the drive's clock back.
    void DropQueuedWrites();

    // Menu handlers.
    void mnuFileRead();
    void mnuFileWrite();
    void mnuToolsSaveDrive();
    void mnuToolsLoadDrive();
    void mnuToolsReInitDrive(int index);  // 1 re-initialise, 2 reset

    // The progress window over a read-all (the counts already raised) or a write-all (the writes
    // already queued); returns when it has closed, true when the transfer ran to its end.
    bool showProgress(TransferMode mode);

    // The online file load's side.
    void writeAll() override { showProgress(TransferMode::WriteAll); }
    std::int16_t driveHighestTag() const override { return driveHighestTag_; }

    bool isGoingOffline() const { return goingOffline_; }

private:
    // Sends the save to EE and waits until the drive has done it (406 taken and read back as 0),
    // has refused it, or the time limit has passed; true when saved. DriveChanged is cleared only
    // when nothing reached the drive after its save and nothing waits to be sent.
    bool SaveToEe();
    void onPropertiesReceived();
    void onWriteSettled(int tag, bool accepted);
    void message(const QString& title, const QString& text, MessageIcon icon);
    MessageResult ask(const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons);

    ParameterModel& model_;
    SerialPort& serial_;
    Waiter& waiter_;
    OnlineHooks hooks_;
    std::unique_ptr<DriveLink> link_;
    CommPort port_;
    std::int16_t driveHighestTag_ = 0;

    bool awaitingProperties_ = false;
    bool propertiesReceived_ = false;
    bool awaitingSave_ = false;
    bool saveAccepted_ = false;
    bool saveRefused_ = false;
    bool writtenAfterSave_ = false;
    bool goingOffline_ = false;
};

}  // namespace vantrel
