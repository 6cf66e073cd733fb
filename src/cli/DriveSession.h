// A drive on a serial port, as the program talks to it, for the commands that read, write or
// record: the presets loaded as at the program's start, the port opened and the handshake of
// going online (the drive's highest tag then bounds the table), the read-all of going online, and
// offline again. It runs the program's own link engine and online switching (the same protocol,
// retries, error counters and messages) on QtCore's event loop, without a display. The core's
// messages go to standard error, led by the port; its questions get the answer that does nothing.
//
//     DriveSession drive(cx);
//     if (const int code = drive.open(portText); code != ExitCode::Success)
//         return code;              // the message, naming the port, is on standard error
//     if (const int code = drive.readAll(); code != ExitCode::Success)
//         return code;
//     ... drive.model(), drive.online(), drive.waiter() ...
//     drive.close();                // also on destruction
#pragma once

#include "cli/CliContext.h"
#include "cli/Sources.h"
#include "compare/DriveValues.h"
#include "link/CommPort.h"
#include "link/EventLoopWaiter.h"
#include "link/OnlineController.h"
#include "link/ProgressWindow.h"
#include "link/QtOneShotTimer.h"
#include "link/serial/SerialPortAdapter.h"

#include <QString>

#include <optional>
#include <vector>

namespace vantrel::cli {

class InterruptWatch;

class DriveSession {
public:
    explicit DriveSession(CliContext& cx);
    ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // PORT as a shell user types it: "Com1".."Com16", socket://HOST:PORT, rfc2217://HOST:PORT, or
    // a path, a relative one from the current folder; a bare name is the device of that name
    // under /dev, else a file in the current folder. Or the reason it names no port.
    static std::optional<CommPort> portOf(const QString& text, QString* error = nullptr);

    // Loads the presets as the program starts, opens the port and learns the drive's highest
    // tag. ExitCode::Success, or after the message: UsageOrFile (no port named, no presets) or
    // Link (the port cannot open: missing, busy or not permitted, the dialout group named; the
    // drive does not answer or reports no highest tag).
    int open(const QString& portText);

    // Reads every tag up to the drive's highest into the table, as going online does, with a
    // progress bar on standard error. Success, or Link: after the message when the drive
    // stopped answering (the link went offline), without one when interrupted (the caller says
    // what the interruption means to it).
    int readAll();

    // Stops a transfer under way (a read-all or a write-all) at the next chance when the watch
    // sees Ctrl+C; null for none.
    void setInterruptWatch(InterruptWatch* watch) { interrupt_ = watch; }
    bool interrupted() const;

    bool isOnline() const { return online_.isOnline(); }
    // Offline. Changes the drive has not saved to EE are left as they are, without a question:
    // a command that writes says so itself.
    void close();

    // The port as its messages name it: "/dev/ttyUSB0", or "Com3 (/dev/ttyS2)".
    const QString& portText() const { return portText_; }
    ParameterModel& model() { return table_.model(); }
    ModelState& state() { return table_.state(); }
    OnlineController& online() { return online_; }
    DriveLink& link() { return online_.link(); }
    Waiter& waiter() { return waiter_; }
    CliMessages& messages() { return table_.messages(); }
    // Hooks of the online switching besides the progress window; set before open().
    void setHooks(OnlineHooks hooks);

    // The rows of the drive's tags: 0 to its highest (within the presets). Online only.
    std::vector<ParamRecord> driveRecords() const;

    // The values of the last read-all that the program's link rules changed in the table.
    const std::vector<compare::RuleChange>& ruleChanges() const { return ruleChanges_; }
    // Puts back what the drive sent where the link rules changed it, naming each tag and rule
    // on standard error: a backup, a listing or a comparison holds what the drive holds.
    void keepDriveValues();

private:
    // The progress window of the online switching: a bar on standard error over the transfer,
    // ticked by the event loop.
    class TransferBar : public ProgressWindow {
    public:
        explicit TransferBar(DriveSession& session) : session_(session) {}
        void showTransfer(TransferMonitor& monitor) override;

    private:
        DriveSession& session_;
    };

    OnlineHooks withOwnHooks(OnlineHooks hooks);

    CliContext& cx_;
    std::vector<compare::RuleChange> ruleChanges_;
    QString portText_;
    SourceTable table_;
    SerialPortAdapter port_;
    QtOneShotTimer scanTimer_, replyTimer_, pauseTimer_;
    EventLoopWaiter waiter_;
    TransferBar bar_{*this};
    OnlineController online_;
    InterruptWatch* interrupt_ = nullptr;
    bool readCompleted_ = false;
};

// The reader of "port:PATH": the drive's tags, read as read does, as a table of their own.
DriveReader driveReader();

}  // namespace vantrel::cli
