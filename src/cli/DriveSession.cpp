/*
 * Drives one port with the program's own online controller, built over a serial adapter, three
 * one-shot timers and an event-loop waiter, with a SourceTable holding the model. Callers call
 * open, which parses the port text, loads the presets and goes online, and then readAll.
 * Afterwards keepDriveValues and driveRecords turn what was read into rows, and close takes the
 * drive offline; the destructor closes too. TransferBar is the progress hook: it spins the waiter
 * until a transfer ends or Ctrl+C cancels it. driveReader packages this whole sequence for port:
 * sources.
 */
#include "cli/DriveSession.h"

#include "cli/Interrupt.h"
#include "cli/Progress.h"
#include "link/TransferMonitor.h"
#include "link/UrlLogin.h"
#include "model/ParameterFiles.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel::cli {

// withOwnHooks, called in the initializer, takes bar_, table_'s model and ruleChanges_. All three
// are declared before online_, so they already exist when it is built.
DriveSession::DriveSession(CliContext& cx)
    : cx_(cx),
      table_(QString(), cx),
      online_(table_.model(), port_, DriveLinkTimers{scanTimer_, replyTimer_, pauseTimer_}, waiter_, withOwnHooks({}))
{
    // Set only here, because the table's back-link needs online_ to be constructed.
    table_.setOnline(&online_);
}

// close does nothing when the drive is offline, so destruction after an earlier close or a failed
// open is harmless.
DriveSession::~DriveSession() { close(); }

// The forms are tried in order: Com and URL forms via fromText, then empty text, network-looking
// text, a path containing a slash, /dev/NAME, and finally a file in the current folder. For
// example, "ttyUSB0" becomes /dev/ttyUSB0 when that exists. Existence is not checked for a path
// with a slash.
std::optional<CommPort> DriveSession::portOf(const QString& text, QString* error)
{
    const QString t = text.trimmed();
    if (std::optional<CommPort> port = CommPort::fromText(t))
        return port;
    const QString forms = QStringLiteral("give a device path, Com1 to Com16, socket://HOST:PORT or rfc2217://HOST:PORT");
    if (t.isEmpty()) {
        if (error)
            *error = QStringLiteral("the port is empty: ") + forms;
        return std::nullopt;
    }
    QString problem = networkPortProblem(t);
    if (problem.isEmpty()) {
        if (t.contains(u'/')) {
            // A path as the shell takes it: from the current folder.
            return CommPort::device(QDir::cleanPath(QDir::current().absoluteFilePath(t)));
        } else if (const QString device = QStringLiteral("/dev/") + t; QFileInfo::exists(device)) {
            return CommPort::device(device);
        } else if (QFileInfo::exists(t)) {
            return CommPort::device(QDir::cleanPath(QDir::current().absoluteFilePath(t)));
        } else {
            problem = QStringLiteral("there is no %1 here nor /dev/%1").arg(t);
        }
    }
    // The text is shown with its password masked, since a URL form may carry one.
    if (error)
        *error = QStringLiteral("%1 is not a port (%2): %3").arg(withPasswordMasked(t), problem, forms);
    return std::nullopt;
}

OnlineHooks DriveSession::withOwnHooks(OnlineHooks hooks)
{
    hooks.progress = &bar_;
    hooks.readAllRead = compare::ruleChangeListener(table_.model(), ruleChanges_);
    return hooks;
}

void DriveSession::setHooks(OnlineHooks hooks) { online_.setHooks(withOwnHooks(std::move(hooks))); }

int DriveSession::open(const QString& text)
{
    QString error;
    const std::optional<CommPort> port = portOf(text, &error);
    if (!port) {
        printError(cx_, error);
        return ExitCode::Link;
    }
    // As the program starts: the presets from Presets.fil beside the program, then online.
    FilePresetSource presets(cx_.programDir);
    // Presets that cannot load give UsageOrFile, not Link, before the port is touched.
    if (!model().InitGlobals(presets))
        return ExitCode::UsageOrFile;
    // Set before GoOnLine, so every message from going online is led by the port.
    portText_ = port->shownText();
    messages().setSubject(portText_);
    online_.setCommPort(*port);
    // Refused to open, no answer, no usable highest tag: the program's message has said which.
    return online_.GoOnLine() ? ExitCode::Success : ExitCode::Link;
}

int DriveSession::readAll()
{
    if (!isOnline())
        return ExitCode::Link;
    // As the Online toggle answered No: the table takes the drive's values, nothing is sent.
    online_.DropQueuedWrites();
    // ruleChanges_ is cleared so the listener collects only this read's changes. readCompleted_ is
    // set by TransferBar::showTransfer while showProgress runs. Success needs that read to have
    // completed and the link to still be online.
    online_.SetAllReadFlags(1);
    readCompleted_ = false;
    ruleChanges_.clear();
    online_.showProgress(TransferMode::ReadAll);
    return readCompleted_ && isOnline() ? ExitCode::Success : ExitCode::Link;
}

bool DriveSession::interrupted() const { return interrupt_ && interrupt_->interrupted(); }

void DriveSession::close()
{
    if (!isOnline())
        return;
    // Cleared so that going offline asks nothing about unsaved changes.
    state().DriveChanged = false;
    online_.GoOffLine(OffLineByUser);
}

std::vector<ParamRecord> DriveSession::driveRecords() const
{
    const ModelState& s = table_.state();
    // Copies rows 0 to ParamsUB, bounded by the table's size. A ParamsUB of -1 gives no rows; one
    // beyond the presets gives all of Params.
    const auto rows = static_cast<std::ptrdiff_t>(std::clamp<int>(s.ParamsUB + 1, 0, static_cast<int>(s.Params.size())));
    return {s.Params.begin(), s.Params.begin() + rows};
}

void DriveSession::keepDriveValues()
{
    // A tag is restored only while it still holds the ruled value. A value changed by a later read
    // stands.
    for (const compare::RuleChange& change : ruleChanges_) {
        ParamRecord* r = model().writableRecord(change.tag);
        if (!r || r->Value != change.ruledValue)  // read again since: the newer value stands
            continue;
        r->Value = change.driveValue;
        printError(cx_, QStringLiteral("%1: (%2) %3: %4; the drive's value is kept")
                            .arg(portText_, QString::number(change.tag), r->Name, compare::ruleChangeText(model(), change)));
    }
}

void DriveSession::TransferBar::showTransfer(TransferMonitor& monitor)
{
    DriveSession& s = session_;
    const bool reading = monitor.mode() == TransferMode::ReadAll;
    Progress bar(s.cx_, (reading ? QStringLiteral("Reading ") : QStringLiteral("Writing ")) + s.portText_,
                 monitor.maximum());
    // The waiter polls this lambda. Ctrl+C cancels the transfer and ends the wait; otherwise the
    // wait ends when tick reports the transfer is over.
    s.waiter_.waitUntil(
        [&] {
            if (s.interrupted()) {
                monitor.cancel();
                return true;
            }
            const bool over = monitor.tick();
            bar.update(monitor.position());
            return over;
        },
        std::nullopt);
    // Only a read-all sets readCompleted_; a write leaves it unchanged.
    if (reading)
        s.readCompleted_ = monitor.completed();
}

DriveReader driveReader()
{
    // Each call uses a fresh session. On failure it returns a null table with the session's exit
    // code, and the destructor goes offline. On success the rows are copied into a table labelled
    // "port:" plus the path before the drive is closed.
    return [](const QString& portPath, CliContext& cx) -> SourceLoad {
        DriveSession drive(cx);
        if (const int code = drive.open(portPath); code != ExitCode::Success)
            return {nullptr, code};
        if (const int code = drive.readAll(); code != ExitCode::Success)
            return {nullptr, code};
        drive.keepDriveValues();
        auto table = std::make_unique<SourceTable>(QStringLiteral("port:") + portPath, cx);
        table->setRecords(drive.driveRecords());
        drive.close();
        return {std::move(table), ExitCode::Success};
    };
}

}  // namespace vantrel::cli
